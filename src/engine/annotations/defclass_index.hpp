// The class-defining function index: what the per-file class discovery needs to know of
// functions and classes, gathered once from the stub index and the workspace.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/annotations/annotation_type.hpp"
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

struct DefclassIndex {
  std::unordered_map<std::string, DefclassFunction> defclass_functions;
  std::unordered_set<std::string> constructor_names;
  std::unordered_map<std::string, std::vector<AnnotationType>> function_returns;
  std::unordered_map<std::string, ArgPosition> name_param_by_path;
  std::unordered_map<std::string, std::unordered_map<std::string, AnnotationType>> class_field_types;
  std::unordered_map<std::string, std::vector<std::string>> class_parents;
  EventGenerators event_generators;
  std::unordered_set<std::string> known_class_names;
};

// Stub parts first, in stored order, then the workspace's; a later key replaces an earlier
// one unless a map says otherwise.
DefclassIndex discover_defclass_classes(const DefclassInput& input);

}  // namespace orvane::engine::annotations
