// The console-variable alias of CVars.lua and the legacy LE_ constants of LuaEnum.lua.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "stub_gen/sources/git.hpp"
#include "stub_gen/sources/http_settings.hpp"
#include "stub_gen/sources/stub_sources.hpp"

namespace orvane::stub_gen {

using LeConstants = std::map<std::string, std::int64_t, std::less<>>;

// The text of the CVar alias stub for live CVars.lua; empty when the download failed.
std::string fetch_cvars(const StubSources& sources, const BranchCommits& resource_commits,
                        const HttpSettings& settings = default_http_settings());
// The alias stub for the text of one CVars.lua: each bracketed name once, in byte order.
std::string cvar_alias_stub_text(std::string_view cvars_lua);
// "LE_{TABLE}_{MEMBER}" of every tab-indented table's numeric members, then the LE_
// assignments at the start of a line, which win.
LeConstants harvest_le_constants(std::string_view lua_enum_text);

}  // namespace orvane::stub_gen
