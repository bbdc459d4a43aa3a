// The stub doc index: one pass over the stub files' trimmed lines, doc blocks read
// upwards from each "function" line.
#include "stub_gen/framexml/stub_doc_index.hpp"

#include <algorithm>
#include <optional>

#include "platform/regex.hpp"
#include "stub_gen/framexml/ui_lua_analysis.hpp"
#include "stub_gen/line_transforms.hpp"
#include "stub_gen/lua_files.hpp"

namespace orvane::stub_gen {

namespace {

// The byte length of the white-space character at `i`, or 0 (the Unicode White_Space set).
std::size_t doc_space_length(std::string_view text, std::size_t i) {
  // Reading past the end gives 0, which fits none of the sequences below, so a character cut off
  // by the end of the text counts as no white space and no check needs its own bounds test.
  const auto byte = [&](std::size_t k) { return k < text.size() ? static_cast<unsigned char>(text[k]) : 0u; };
  const unsigned char c = byte(i);
  if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
  if (c == 0xC2 && (byte(i + 1) == 0x85 || byte(i + 1) == 0xA0)) return 2;
  if (c == 0xE1 && byte(i + 1) == 0x9A && byte(i + 2) == 0x80) return 3;
  if (c == 0xE2 && byte(i + 1) == 0x80) {
    // After E2 80, the bytes 80 to 8A are U+2000 to U+200A, and A8, A9 and AF are U+2028, U+2029
    // and U+202F.
    const unsigned char d = byte(i + 2);
    if ((d >= 0x80 && d <= 0x8A) || d == 0xA8 || d == 0xA9 || d == 0xAF) return 3;
  }
  if (c == 0xE2 && byte(i + 1) == 0x81 && byte(i + 2) == 0x9F) return 3;
  if (c == 0xE3 && byte(i + 1) == 0x80 && byte(i + 2) == 0x80) return 3;
  return 0;
}

// The length of the white-space character that ends at `end`, or 0.
std::size_t doc_space_length_before(std::string_view text, std::size_t end) {
  // A width counts only when the character starting there is exactly that long. For E3 80 80 the
  // widths 1 and 2 land on continuation bytes and give 0, and width 3 matches. The bound on `end`
  // keeps the subtraction from wrapping.
  for (std::size_t width = 1; width <= 3 && width <= end; ++width)
    if (doc_space_length(text, end - width) == width) return width;
  return 0;
}

// The words are views into `text`, which must outlive them. Stepping byte by byte cannot split a
// multi-byte character, because a UTF-8 continuation byte never begins a white-space sequence.
std::vector<std::string_view> split_unicode_words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < text.size()) {
    if (const std::size_t space = doc_space_length(text, i)) {
      i += space;
      continue;
    }
    const std::size_t start = i;
    while (i < text.size() && doc_space_length(text, i) == 0) ++i;
    words.push_back(text.substr(start, i - start));
  }
  return words;
}

}  // namespace

std::string_view trim_unicode_space(std::string_view text) {
  while (const std::size_t space = text.empty() ? 0 : doc_space_length(text, 0)) text.remove_prefix(space);
  while (const std::size_t space = doc_space_length_before(text, text.size())) text.remove_suffix(space);
  return text;
}

std::string stub_doc_key(std::string_view name) {
  std::string key(name);
  std::replace(key.begin(), key.end(), ':', '.');
  return key;
}

// "---@return number" and "--- @return number" both give "return", "number". Two blanks before the
// "@" make the line untagged, and so does an "@" with nothing after it.
std::vector<std::string_view> doc_tag_words(std::string_view line) {
  if (!line.starts_with("---")) return {};
  std::string_view rest = line.substr(3);
  if (rest.starts_with(" @")) rest.remove_prefix(2);
  else if (rest.starts_with("@")) rest.remove_prefix(1);
  else return {};
  return split_unicode_words(rest);
}

StubDocIndex build_stub_doc_index(const std::vector<std::filesystem::path>& folders) {
  // Anchored at the line start, so "local function" is not matched; indented definitions are, as
  // the lines are trimmed first.
  const platform::Regex definition(R"(^function\s+([A-Za-z_]\w*(?:[.:][A-Za-z_]\w*)*)\s*\()");
  StubDocIndex index;
  for (const std::filesystem::path& folder : folders) {
    std::vector<std::filesystem::path> files;
    collect_lua_files(folder, files);
    // The first tagged block of a name wins, so the sort keeps the choice independent of the order
    // in which the files were collected.
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& file : files) {
      const std::optional<std::string> text = read_ui_lua_source(file);
      if (!text) continue;
      std::vector<std::string_view> lines = split_text_lines(*text);
      for (std::string_view& line : lines) line = trim_unicode_space(line);
      for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::optional<platform::RegexMatch> match = definition.find(lines[i]);
        if (!match) continue;
        std::size_t block_start = i;
        while (block_start > 0 && lines[block_start - 1].starts_with("---")) --block_start;
        // The entry is created even without a doc block, so the index also records that the
        // function is defined.
        StubDocEntry& entry = index[stub_doc_key(*match->group(1))];
        if (block_start == i) continue;
        bool tagged = false;
        for (std::size_t k = block_start; k < i; ++k) {
          const std::vector<std::string_view> words = doc_tag_words(lines[k]);
          if (words.empty()) continue;
          tagged = true;
          if (words.front() == "return") entry.has_return = true;
        }
        // Later definitions cannot replace the lines but can still set `has_return`, so the flag
        // may be true while the kept block has no return tag. The lines are copied into owned
        // strings because the entry outlives this file's text.
        if (entry.doc_lines.empty() && tagged)
          entry.doc_lines.assign(lines.begin() + static_cast<std::ptrdiff_t>(block_start),
                                 lines.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
  }
  return index;
}

}  // namespace orvane::stub_gen
