// The event names of Event.lua and of the UI code's RegisterEvent calls, and BlizzardEvents.lua.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/regex.hpp"
#include "stub_gen/blizzard/api_docs.hpp"
#include "stub_gen/lua_file_walk.hpp"

namespace orvane::stub_gen {

// The FrameEvent alias names ("---| \"NAME\"" lines) of the annotations' Event.lua text.
NameSet parse_frame_event_alias_names(std::string_view event_lua_text);
// The event names of every RegisterEvent / RegisterUnitEvent call in the checkouts' UI Lua.
NameSet harvest_register_event_names(const std::vector<std::filesystem::path>& ui_source_dirs);
// Group 1 of every match of `pattern` in each readable UTF-8 file, one set per file in
// file order; the files are read on the worker pool.
std::vector<NameSet> lua_files_pattern_captures(const std::vector<std::filesystem::path>& files,
                                                const platform::Regex& pattern);

std::string write_blizzard_events_stub(const ApiDocs& docs, const NameSet& doc_enum_names, const NameSet& event_names);

}  // namespace orvane::stub_gen
