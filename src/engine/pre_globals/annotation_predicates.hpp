// Tests and rewrites of annotations that the builds share: meaningful annotations of a
// scanned global, the deep name test, renaming names by id, and the value kind of an enum.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/annotations/annotation_type.hpp"
#include "engine/pre_globals/store_parts.hpp"

namespace orvane::engine::annotations {
struct ExternalGlobal;
}

namespace orvane::engine::pre_globals {

// True when a parameter carries a written type, or a declared type is anything but `any`
// or `nil` (a variadic judged by the type it wraps).
bool has_meaningful_annotations(const annotations::ExternalGlobal& global);

// True when the type names one of `names` anywhere in its tree (not the name of a
// parameterized type itself).
bool mentions_any_of(const annotations::AnnotationType& type, std::span<const std::string> names);

// Renames names that `first` sends to an id that `second` names: Simple names, KeyOf names
// and the name part of indexed access. Where several names of `second` share an id, the
// byte-wise smallest is used. Built once, applied to many types.
class SimpleNameRenaming {
 public:
  SimpleNameRenaming(const model::StringMap<std::uint64_t>& first, const model::StringMap<std::uint64_t>& second);
  annotations::AnnotationType apply(const annotations::AnnotationType& type) const;

 private:
  const std::string* replacement(std::string_view name) const;

  const model::StringMap<std::uint64_t>& first_;
  model::IdMap<std::uint64_t, std::string> names_by_id_;
};
annotations::AnnotationType rename_simple_names(const annotations::AnnotationType& type,
                                                const model::StringMap<std::uint64_t>& first,
                                                const model::StringMap<std::uint64_t>& second);

// Sets the table's enum kind: 2 (string) when some typed field is `string` and every other
// typed field is `string`, `any` or `nil`; else 1 (number).
void infer_enum_value_kind(Tables& tables, std::uint64_t index);

}  // namespace orvane::engine::pre_globals
