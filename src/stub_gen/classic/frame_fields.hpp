// What FrameXML Lua gives the named frames of the UI XML (fields and methods, directly
// or through their mixins, each with a coarse type), and each branch's Lua constants.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/regex.hpp"
#include "stub_gen/classic/doc_constants.hpp"
#include "stub_gen/lua_file_walk.hpp"

namespace orvane::stub_gen {

// Frame (or class) name to field name to type text.
using FrameFieldMap = std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>>;
// Mixin (or base class) name to the frames (or classes) that use it.
using MixinUsers = std::map<std::string, std::vector<std::string>, std::less<>>;
// Frame name to its (field name, type text) pairs sorted by field name; never an empty list.
using FrameFieldLists = std::map<std::string, std::vector<std::pair<std::string, std::string>>, std::less<>>;

struct FrameFieldPatterns {
  platform::Regex field_assignment{R"re((?m)^\s*([A-Z]\w+)\.(\w+)\s*=\s*(.+?)\s*$)re"};
  platform::Regex colon_function{R"re((?m)^\s*function\s+([A-Z]\w+):(\w+)\s*\()re"};
  platform::Regex dot_function{R"re((?m)^\s*function\s+([A-Z]\w+)\.(\w+)\s*\()re"};
  platform::Regex tab_count{R"re((?m)^\s*PanelTemplates_SetNumTabs\s*\(\s*([A-Z]\w+)\s*,)re"};
};

// The constants a checkout's FrameXML code assigns.
ScannedConstants scan_framexml_constants(const std::filesystem::path& checkout);

// Gives `field` the type on `table` when `known` holds it, then on every frame that
// `users` lists for `table` and `known` holds; the first type of a field stays.
// An empty `known` records nothing.
void record_frame_field(FrameFieldMap& out, std::string_view table, std::string_view field, std::string_view type,
                        const NameSet& known, const MixinUsers& users);

// One Lua file's findings; nothing for a file that cannot be read or is not UTF-8.
FrameFieldMap scan_frame_fields_file(const std::filesystem::path& file, const FrameFieldPatterns& patterns,
                                     const NameSet& frame_names, const MixinUsers& mixin_users);

// The Lua files under each folder's "Interface", scanned on the worker pool and
// merged in file order (the first file to give a frame a field wins).
FrameFieldLists infer_frame_global_fields(const std::vector<std::filesystem::path>& folders, const NameSet& frame_names,
                                          const MixinUsers& mixin_users);

}  // namespace orvane::stub_gen
