// The tooltip setters of TooltipDataHandler.lua and their stubs on GameTooltip.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/result.hpp"
#include "stub_gen/blizzard/api_docs.hpp"
#include "stub_gen/lua_file_walk.hpp"

namespace orvane::stub_gen {

// A setter and its documented getter; the getter belongs to the caller's ApiDocs.
struct TooltipAccessor {
  std::string method_name;
  const ApiFunction* getter = nullptr;
};
using TooltipAccessors = std::vector<TooltipAccessor>;

TooltipAccessors read_tooltip_data_handler(const std::filesystem::path& retail_checkout, const ApiDocs& docs);
// Writes the accessors into the widget stub file that declares GameTooltip.
platform::Result<void> generate_tooltip_accessors(const std::filesystem::path& widget_dir,
                                                  const TooltipAccessors& accessors, const NameSet& enum_names);

}  // namespace orvane::stub_gen
