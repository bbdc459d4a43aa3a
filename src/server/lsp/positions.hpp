// Conversions between byte offsets and protocol positions (UTF-16 or UTF-8 characters),
// tolerant of stale offsets; plus the small end-keyword test of on-type formatting.
//
// Usage: LineTable lines(text); offset_to_position(text, lines, offset, utf8_positions());
// position_to_offset(text, lines, pos, utf8_positions()). No conversion fails: offsets past
// the end clamp to the text length, positions past a line's end clamp to that line's end.
// Reading positions from JSON does: a client's garbage is never taken for position 0.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/lsp/line_table.hpp"

namespace orvane::server::lsp {

struct Position {
  std::uint32_t line = 0;
  std::uint32_t character = 0;
  bool operator==(const Position&) const = default;
};

struct Range {
  Position start;
  Position end;
  bool operator==(const Range&) const = default;
};

void to_json(nlohmann::json& j, const Position& p);
void to_json(nlohmann::json& j, const Range& r);
// Nothing unless "line" and "character" are whole numbers from 0 to 4294967295.
std::optional<Position> position_from_json(const nlohmann::json& j);
// Nothing unless both "start" and "end" read as positions.
std::optional<Range> range_from_json(const nlohmann::json& j);
// A list of positions; nothing when it is not a list or any of them does not read.
std::optional<std::vector<Position>> positions_from_json(const nlohmann::json& j);

// The offset clamped to the text length and moved back to the start of its character;
// logs "clamping stale offset {} to text len {}" (debug) when it lay past the end.
std::uint32_t clamp_offset(std::string_view text, std::uint64_t offset);

LineCol offset_to_line_col(std::string_view text, const LineTable& lines, std::uint64_t offset);

Position offset_to_position(std::string_view text, const LineTable& lines, std::uint64_t offset,
                            bool utf8);

Range offsets_to_range(std::string_view text, const LineTable& lines, std::uint64_t start,
                       std::uint64_t end, bool utf8);

// The byte offset of a position; lines past the last give the text length. A position in
// the middle of a surrogate pair gives the end of its character.
std::uint32_t position_to_offset(std::string_view text, Position position, bool utf8);
// The same through the text's line table: for many positions on one text.
std::uint32_t position_to_offset(std::string_view text, const LineTable& lines, Position position, bool utf8);

// Width in position characters of the bytes [start, start + length).
std::uint32_t encoded_width_of_span(std::string_view text, std::uint64_t start, std::uint64_t length,
                                    bool utf8);

// True when the text before `offset` ends with the keyword `end`, optionally followed by
// any run of ")", "," and ";", and `end` does not continue an identifier.
bool ends_with_end_keyword(std::string_view text, std::size_t offset);

}  // namespace orvane::server::lsp
