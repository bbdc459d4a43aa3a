// The class-defining function index: what the per-file class discovery needs to know of
// functions and classes, gathered once from the stub index and the workspace.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/annotations/annotation_type.hpp"
#include "engine/annotations/field_value_types.hpp"
#include "engine/annotations/scan_callback.hpp"
#include "engine/annotations/scan_index.hpp"

namespace orvane::engine::annotations {

struct DefclassInput {
  GlobalRefs globals;
  ClassRefs classes;
  const StubScanIndex& stub_index;
};

// One `---@defclass` function. Positions are 0-based over the parameters not named "...".
struct DefclassFunction {
  std::optional<std::uint64_t> parent_position;
  std::optional<std::uint64_t> name_position;
  std::optional<std::uint64_t> first_name_position;
  std::vector<std::string> constraint_names;
  std::vector<std::pair<std::string, std::vector<std::string>>> parameterized_constraints;
  std::vector<std::uint64_t> name_positions;  // ascending, distinct
  std::optional<std::string> parent_generic;
  std::optional<AnnotationType> element_type;
  bool varargs_are_names = false;
  friend bool operator==(const DefclassFunction&, const DefclassFunction&) = default;
};

// What the index takes from the stub classes alone, built once per loaded stub bundle and
// shared read-only: an edit rebuilds only the workspace's part.
struct DefclassStubHalf {
  std::unordered_set<std::string> constructor_names;
  FunctionReturnsMap function_returns;
  ClassFieldTypesMap class_field_types;
  std::unordered_map<std::string, std::vector<std::string>> class_parents;
  std::unordered_set<std::string> class_names;
  // Class -> the type of its first `[string]` or `[number]` field.
  std::unordered_map<std::string, AnnotationType> index_value_types;
};
std::shared_ptr<const DefclassStubHalf> build_defclass_stub_half(const StubScanIndex& stub_index);

// The maps hold the workspace's part only and each lookup reads them over the stub half, with
// the results of one merged index; the accessors answer for both. An index built by hand may
// leave `stub` empty.
struct DefclassIndex {
  std::unordered_map<std::string, DefclassFunction> defclass_functions;
  std::unordered_set<std::string> constructor_names;
  std::unordered_map<std::string, std::vector<AnnotationType>> function_returns;
  std::unordered_map<std::string, ArgPosition> name_param_by_path;
  std::unordered_map<std::string, std::unordered_map<std::string, AnnotationType>> class_field_types;
  std::unordered_map<std::string, std::vector<std::string>> class_parents;
  EventGenerators event_generators;
  std::unordered_set<std::string> known_class_names;
  std::shared_ptr<const DefclassStubHalf> stub;

  bool has_constructor_names() const;
  bool is_constructor_name(const std::string& name) const;
  bool has_known_class_names() const;
  bool is_known_class_name(const std::string& name) const;
  bool class_declares_field(const std::string& class_name, const std::string& field) const;
  // Appends the class's parents, last first, for a walk that pops from the back.
  void push_parents_reversed(const std::string& class_name, std::vector<std::string_view>& pending) const;
  FieldTypeMaps field_type_maps(const FieldTypeMap& field_types, const FieldClassMap& field_classes) const;
};

// Stub parts first, in stored order, then the workspace's; a later key replaces an earlier
// one unless a map says otherwise. The stub half is made on the spot.
DefclassIndex discover_defclass_classes(const DefclassInput& input);
// The same index over `stub` (built from `input.stub_index`), kept per loaded stub bundle; an
// empty pointer makes one on the spot.
DefclassIndex discover_defclass_classes(const DefclassInput& input, std::shared_ptr<const DefclassStubHalf> stub);

}  // namespace orvane::engine::annotations
