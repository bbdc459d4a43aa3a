// Reading one UI-source Lua file and analysing it against the pass-1 store, with the
// capitalised global assignments at line starts turned into comments first.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/analysis/analysis_context.hpp"
#include "platform/regex.hpp"

namespace orvane::stub_gen {

// The whole file, or nothing when it cannot be read or is not UTF-8.
std::optional<std::string> read_ui_lua_source(const std::filesystem::path& path);

// The lines of `text` ("\n" or "\r\n" breaks), each that `assignment` matches given "--"
// in front, joined with "\n" and no break after the last.
std::string comment_out_assignment_lines(std::string_view text, const platform::Regex& assignment);

// The analysis with the default options (no path, flavors or extra names, switches at
// their unconfigured values). Safety limits are not consulted: what was resolved counts.
engine::analysis::FileAnalysis analyse_ui_lua(std::string_view source, engine::analysis::model::StoreRef store);

}  // namespace orvane::stub_gen
