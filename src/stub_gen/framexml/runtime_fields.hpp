// Runtime-field discovery: the store's classes as known and typed field names, and the
// per-file step that finds fields UI code uses on receivers of unknown type or assigns
// to capitalised tables.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/analysis/model/pre_resolved_globals.hpp"
#include "platform/regex.hpp"
#include "stub_gen/framexml/inference_collections.hpp"

namespace orvane::stub_gen {

// A class with more typed fields than this is never matched to a receiver.
inline constexpr std::size_t MATCHABLE_CLASS_FIELD_LIMIT = 50;

// Field names as views into the store's tables (the context holds the store), sorted
// and without repeats: far smaller than owned sets over every class of the store.
class StoreFieldNames {
 public:
  void add(std::string_view name) { names_.push_back(name); }
  // Sorts and drops repeats; call once the names are all added.
  void seal();
  bool contains(std::string_view name) const;
  std::size_t size() const noexcept { return names_.size(); }
  auto begin() const noexcept { return names_.begin(); }
  auto end() const noexcept { return names_.end(); }

 private:
  std::vector<std::string_view> names_;
};

struct RuntimeFieldCandidate {
  std::string class_name;
  const StoreFieldNames* typed_fields = nullptr;
};

// Built once from the store, then shared read-only by every file.
struct RuntimeFieldContext {
  platform::Regex assignment_line{R"(^[A-Z]\w+\s*=\s)"};
  platform::Regex field_assignment{R"(^\s*([A-Z][A-Za-z0-9_]*)\.([A-Za-z_]\w*)\s*=[^=])"};
  engine::analysis::model::StoreRef store;
  // Class name to every field name of its table and of its direct parents' tables.
  std::map<std::string, StoreFieldNames, std::less<>> known_fields;
  // Class name to those of the fields that carry a declared type.
  std::map<std::string, StoreFieldNames, std::less<>> typed_fields;
  StoreFieldNames untyped_fields;
  // The untyped fields whose value is a function.
  StoreFieldNames untyped_functions;
  // Classes with at least 3 typed fields.
  std::vector<RuntimeFieldCandidate> candidates;
  // Field name to the candidates (positions in `candidates`, ascending) that type it;
  // classes over the field limit are left out.
  std::unordered_map<std::string_view, std::vector<std::size_t>> candidates_by_field;
};

RuntimeFieldContext build_runtime_field_context(engine::analysis::model::StoreRef store);

// The threshold of shared names for a receiver that uses `used` field names.
std::size_t class_match_threshold(std::size_t used);
// The class a receiver's field names match best, through the field index: the largest
// overlap at or above the threshold, ties to the bytewise smaller name. Nothing below 3 names.
std::optional<std::string_view> best_matching_class(const RuntimeFieldContext& context, const NameSet& used);
// The same answer by walking every candidate (the reference the index must agree with).
std::optional<std::string_view> best_matching_class_by_walk(const RuntimeFieldContext& context, const NameSet& used);

ClassFieldSets discover_file_runtime_fields(const RuntimeFieldContext& context, const std::filesystem::path& path);
ClassFieldSets discover_text_runtime_fields(const RuntimeFieldContext& context, std::string_view text);

}  // namespace orvane::stub_gen
