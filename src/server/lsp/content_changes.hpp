// Applying a didChange notification's content changes to a document text, with the
// summaries of what changed since the last analysis (changed lines, changed byte region).
//
// Usage: read the changes with content_changes_from_json (ignore the notification when
// they do not read, a range that ends before it starts included), then, under the
// ApplyingEdit guard, apply_content_changes(...); a range that splits a character (or,
// called without the reading, ends before it starts) stops the unit with an
// InvariantError (never applied half-way).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/lsp/positions.hpp"

namespace orvane::server::lsp {

struct ContentChange {
  std::string text;
  std::optional<Range> range;  // absent: the whole text is replaced
};

struct ChangedLines {
  std::uint32_t min_line = UINT32_MAX;
  std::uint32_t max_line = UINT32_MAX;
  std::int32_t line_delta = 0;
  bool operator==(const ChangedLines&) const = default;
};

struct ChangedRegion {
  static constexpr std::uint64_t kContiguous = 0, kWholeText = 1, kNothing = 2;
  std::uint64_t state = kNothing;
  std::uint64_t start = 0;
  std::uint64_t old_end = 0;
  std::uint64_t growth = 0;  // wrapping: the region ends at old_end + growth now
  bool operator==(const ChangedRegion&) const = default;
};

// Capacity for an edited text of `size` bytes: some room so that typing grows it in place.
inline std::size_t text_capacity_for(std::size_t size) { return size + size / 8 + 4096; }

struct AppliedChanges {
  std::string text;
  ChangedLines lines;
  ChangedRegion region;
};

// The "contentChanges" array of didChange params; nothing when any part does not read
// (not an array, a change that is not an object or has no string "text", a "range" that
// is not a range of whole non-negative positions or whose end comes before its start), so
// the whole notification is ignored rather than applied half-way or at position 0.
std::optional<std::vector<ContentChange>> content_changes_from_json(const nlohmann::json& changes);

// Applies the changes in order. Starts from `text_slot` when it holds a text (the slot is
// emptied either way), else from `text`. `lines` is the document's summary when present;
// `region` is taken and left at kNothing. Positions use the encoding flag `utf8`.
AppliedChanges apply_content_changes(std::vector<ContentChange> changes,
                                     std::optional<std::string>& text_slot, std::string_view text,
                                     const std::optional<ChangedLines>& lines, ChangedRegion& region,
                                     bool utf8);

}  // namespace orvane::server::lsp
