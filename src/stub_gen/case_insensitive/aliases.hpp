// The "(case-insensitive)" mark on the game's string aliases in the vendor stubs.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/result.hpp"
#include "stub_gen/lua_file_walk.hpp"

namespace orvane::stub_gen {

inline constexpr std::string_view STUB_GEN_CASE_INSENSITIVE_LOG_TARGET = "orvane_stub_gen::stub_gen::case_insensitive";

// The aliases whose values the game compares without regard to letter case.
inline constexpr std::array<std::string_view, 11> CASE_INSENSITIVE_ALIAS_NAMES = {
    "FramePoint", "InventorySlotName", "FrameType", "DrawLayer", "FrameStrata", "JustifyHorizontal",
    "JustifyVertical", "Orientation", "LoopType", "ClickButton", "AnimationType"};

// Edits the stub files under `core_dir` in place; the failure text goes to the data-source failures unchanged.
platform::Result<void> write_case_insensitive_aliases(const std::filesystem::path& core_dir);

// The line to write for `line`: a declaration of a listed alias gains the mark (and sets
// `changed` when it had none); a listed declaration, marked or not, goes into `found`.
std::string mark_case_insensitive_alias_line(std::string_view line, NameSet& found, bool& changed);

}  // namespace orvane::stub_gen
