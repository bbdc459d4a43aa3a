// Enum-builder merge of class declarations, return groups of tuple types, and declaration type names.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/overload.hpp"
#include "core/value_type.hpp"
#include "engine/annotations/declarations.hpp"

namespace orvane::engine::annotations {

struct NamePathHash {
  std::size_t operator()(const std::vector<std::string>& path) const noexcept;
};
// Name paths (such as {"Enum", "Make"}) of functions whose call builds an enum from its string arguments.
using NamePathSet = std::unordered_set<std::vector<std::string>, NamePathHash>;

// The caller's list when no declaration is built by an enum builder, else a completed copy.
class MergedDeclarations {
 public:
  static MergedDeclarations borrow(const std::vector<ClassDeclaration>& list) {
    MergedDeclarations m;
    m.borrowed_ = &list;
    return m;
  }
  static MergedDeclarations own(std::vector<ClassDeclaration> list) {
    MergedDeclarations m;
    m.owned_ = std::move(list);
    return m;
  }
  const std::vector<ClassDeclaration>& get() const { return owned_ ? *owned_ : *borrowed_; }
  bool is_copy() const { return owned_.has_value(); }

 private:
  MergedDeclarations() = default;
  const std::vector<ClassDeclaration>* borrowed_ = nullptr;
  std::optional<std::vector<ClassDeclaration>> owned_;
};

MergedDeclarations merge_declared_annotations(const std::vector<ClassDeclaration>& declarations,
                                              const NamePathSet& enum_builder_paths);

// The return groups of a tuple return type: one per Tuple (directly, or as a direct union member).
std::vector<ty::Tuple> collect_members(const AnnotationType& type);

struct ReturnGroupSummary {
  std::vector<core::ValueType> position_types;
  std::vector<AnnotationType> position_annotations;
  std::vector<std::optional<std::string>> position_names;
  // One return-only overload per group (returns, description, vararg mark; nothing else);
  // empty with fewer than two groups.
  std::vector<core::ResolvedOverload> group_overloads;
};

// Lowers one annotation type; nothing when it cannot be lowered. The analysis, the prescan and the
// stub store each pass their own lowering.
using AnnotationLowering = std::function<std::optional<core::ValueType>(const AnnotationType&)>;

ReturnGroupSummary convert_annotation_signatures(std::span<const ty::Tuple> groups, const AnnotationLowering& lower);

// Every type name a class declaration refers to, as written.
void collect_doc_type_names(const ClassDeclaration& declaration, std::unordered_set<std::string>& out);

}  // namespace orvane::engine::annotations
