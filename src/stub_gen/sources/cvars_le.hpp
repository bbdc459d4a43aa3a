// The console-variable alias of CVars.lua and the legacy LE_ constants of LuaEnum.lua.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "stub_gen/sources/git.hpp"
#include "stub_gen/sources/stub_sources.hpp"

namespace orvane::stub_gen {

using LeConstants = std::map<std::string, std::int64_t, std::less<>>;

// The text of the CVar alias stub; empty when the download failed.
std::string fetch_cvars(const StubSources& sources, const BranchCommits& resource_commits);
LeConstants harvest_le_constants(std::string_view lua_enum_text);

}  // namespace orvane::stub_gen
