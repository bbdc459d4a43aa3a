// The script-object map and the method harvest; not filled in yet, so both answer empty.
#include "stub_gen/blizzard/script_objects.hpp"

namespace orvane::stub_gen {

const std::span<const ScriptObjectClass> SCRIPT_OBJECT_CLASSES{};

std::optional<std::pair<std::string_view, std::vector<std::string_view>>> script_object_widget_methods(
    const ApiScriptObject&) {
  return std::nullopt;
}

MethodDefinitions harvest_method_definitions(const std::vector<std::filesystem::path>&) { return {}; }

}  // namespace orvane::stub_gen
