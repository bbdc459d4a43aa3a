// The map from documented script objects to widget classes, and the widget methods
// that the vendor stubs already define.
#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "stub_gen/blizzard/api_docs.hpp"

namespace orvane::stub_gen {

struct ScriptObjectClass {
  std::string_view api_name;
  std::string_view widget_class;
};

// API documentation name to widget class name, one row per documented script object.
extern const std::span<const ScriptObjectClass> SCRIPT_OBJECT_CLASSES;

// (widget class, method names in order) for a script object with a row; nothing otherwise.
std::optional<std::pair<std::string_view, std::vector<std::string_view>>> script_object_widget_methods(
    const ApiScriptObject& object);

// (class, method) of every "function Class:method(" line of the .lua files under `folders`.
using MethodDefinitions = std::set<std::pair<std::string, std::string>>;
MethodDefinitions harvest_method_definitions(const std::vector<std::filesystem::path>& folders);

// True when `existing_methods` lacks (class, the method's name).
bool is_new_widget_method(const MethodDefinitions& existing_methods, std::string_view widget_class,
                          const ApiFunction& method);

}  // namespace orvane::stub_gen
