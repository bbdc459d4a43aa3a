// The tooltip setters of TooltipDataHandler.lua and their stubs on GameTooltip.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.hpp"
#include "stub_gen/blizzard/api_docs.hpp"
#include "stub_gen/lua_file_walk.hpp"

namespace orvane::stub_gen {

inline constexpr std::string_view STUB_GEN_TOOLTIP_ACCESSORS_LOG_TARGET =
    "orvane_stub_gen::stub_gen::tooltip_accessors";

// A setter and its documented getter; the getter belongs to the caller's ApiDocs.
struct TooltipAccessor {
  std::string method_name;
  const ApiFunction* getter = nullptr;
};
using TooltipAccessors = std::vector<TooltipAccessor>;

// The (setter, getter) pairs of the handler file whose getter is a documented C_TooltipInfo
// function, in file order, each setter once; empty (with a warning) when the file cannot be read.
TooltipAccessors read_tooltip_data_handler(const std::filesystem::path& retail_checkout, const ApiDocs& docs);
// Writes the accessors into the widget stub file that declares GameTooltip: setters it has
// are widened to take whatever the getter takes, the missing ones are appended.
platform::Result<void> generate_tooltip_accessors(const std::filesystem::path& widget_dir,
                                                  const TooltipAccessors& accessors, const NameSet& enum_names);

}  // namespace orvane::stub_gen
