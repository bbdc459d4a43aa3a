// Content changes: checked range edits and the changed-lines / changed-region summaries.
#include "server/lsp/content_changes.hpp"

#include <algorithm>
#include <fmt/format.h>

#include "platform/invariant.hpp"
#include "server/lsp/utf8_text.hpp"

namespace orvane::server::lsp {

namespace {

std::int64_t count_newlines(std::string_view s) { return std::count(s.begin(), s.end(), '\n'); }

// Offsets grow with positions, so a range whose end comes before its start ends before it
// starts in every text: it is refused as it reads, before any byte is changed.
bool ends_before_it_starts(const Range& r) {
  return r.end.line < r.start.line || (r.end.line == r.start.line && r.end.character < r.start.character);
}

}  // namespace

std::optional<std::vector<ContentChange>> content_changes_from_json(const nlohmann::json& changes) {
  if (!changes.is_array()) return std::nullopt;
  std::vector<ContentChange> out;
  out.reserve(changes.size());
  for (const auto& c : changes) {
    if (!c.is_object()) return std::nullopt;
    auto text = c.find("text");
    if (text == c.end() || !text->is_string()) return std::nullopt;
    ContentChange change{text->get<std::string>(), std::nullopt};
    // Only a change without the key replaces the whole text; a range that is there must read.
    if (auto range = c.find("range"); range != c.end()) {
      change.range = range_from_json(*range);
      if (!change.range || ends_before_it_starts(*change.range)) return std::nullopt;
    }
    out.push_back(std::move(change));
  }
  return out;
}

AppliedChanges apply_content_changes(std::vector<ContentChange> changes,
                                     std::optional<std::string>& text_slot, std::string_view text,
                                     const std::optional<ChangedLines>& lines, ChangedRegion& region,
                                     bool utf8) {
  AppliedChanges out;
  if (text_slot) {
    out.text = std::move(*text_slot);
  } else {
    // Room to grow, so the edits that follow do not move a large text to fresh memory.
    out.text.reserve(text_capacity_for(text.size()));
    out.text.assign(text);
  }
  text_slot.reset();
  out.lines = lines ? *lines : ChangedLines{UINT32_MAX, 0, 0};
  out.region = region;
  region = ChangedRegion{};

  for (auto& change : changes) {
    if (!change.range) {
      out.text = std::move(change.text);
      out.lines = ChangedLines{0, UINT32_MAX, 0};
      out.region = ChangedRegion{ChangedRegion::kWholeText, 0, 0, 0};
      continue;
    }
    const Range& r = *change.range;
    const std::uint32_t s = position_to_offset(out.text, r.start, utf8);
    const std::uint32_t u = position_to_offset(out.text, r.end, utf8);
    if (s > u) {
      platform::invariant_stop(fmt::format("edit range ends before it starts (byte {} > byte {})", s, u));
    }
    if (!is_char_boundary(out.text, s) || !is_char_boundary(out.text, u)) {
      platform::invariant_stop(
          fmt::format("edit range splits a character (bytes {}..{})", s, u));
    }
    const std::string_view replaced = std::string_view(out.text).substr(s, u - s);
    const std::int64_t removed_lines = count_newlines(replaced);
    const std::int64_t added_lines = count_newlines(change.text);

    auto& lc = out.lines;
    lc.min_line = std::min(lc.min_line, r.start.line);
    std::uint32_t end_line = r.end.line;
    if (r.end.character == 0 && r.end.line > r.start.line) --end_line;
    lc.max_line = std::max({lc.max_line, r.start.line, end_line});

    const std::uint64_t len = change.text.size();
    auto& rg = out.region;
    if (rg.state == ChangedRegion::kNothing) {
      rg = ChangedRegion{ChangedRegion::kContiguous, s, u, s + len - u};
    } else if (rg.state == ChangedRegion::kWholeText) {
      rg.start = std::min<std::uint64_t>(rg.start, s);
    } else {
      const std::uint64_t e = rg.old_end + rg.growth;
      if (s < rg.start || s > e) {
        rg.state = ChangedRegion::kWholeText;
        rg.start = std::min<std::uint64_t>(rg.start, s);
      } else {
        if (u > e) rg.old_end += u - e;
        const std::uint64_t new_end = s + len + (e > u ? e - u : 0);
        rg.growth = new_end - rg.old_end;
      }
    }

    out.text.replace(s, u - s, change.text);
    lc.line_delta = static_cast<std::int32_t>(lc.line_delta + added_lines - removed_lines);
  }
  return out;
}

}  // namespace orvane::server::lsp
