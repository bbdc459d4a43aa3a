// Path pattern matching: "**" spans folders, "*" and "?" work within a segment.
#include "engine/config/path_patterns.hpp"

#include <vector>

#include "engine/config/global_name_set.hpp"
#include "engine/config/path_key.hpp"

namespace orvane::engine::config {
namespace {

// Empty segments are kept, unlike in path_components: "/a" gives "" and "a", and "a/" gives "a"
// and "".
std::vector<std::string_view> split_segments(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (true) {
    std::size_t j = text.find('/', i);
    if (j == std::string_view::npos) {
      out.push_back(text.substr(i));
      return out;
    }
    out.push_back(text.substr(i, j - i));
    i = j + 1;
  }
}

bool wildcard_matches(std::string_view pattern, std::string_view path_text) {
  const auto ps = split_segments(pattern);
  const auto ts = split_segments(path_text);
  std::size_t p = 0, t = 0;
  // The same backtracking as in wildcard_name_matches, one level up: `star_p` is the last "**" and
  // `s` the segment where its run ends.
  std::size_t star_p = std::string_view::npos, s = 0;
  while (t < ts.size()) {
    // Must be tested before the segment match, where "**" would pass as an ordinary wildcard for
    // exactly one segment.
    if (p < ps.size() && ps[p] == "**") {
      star_p = p;
      s = t;
      ++p;
      continue;
    }
    if (p < ps.size() && wildcard_name_matches(ps[p], ts[t])) {
      ++p;
      ++t;
      continue;
    }
    if (star_p == std::string_view::npos) return false;
    ++s;
    t = s;
    p = star_p + 1;
  }
  while (p < ps.size() && ps[p] == "**") ++p;
  return p == ps.size();
}

bool plain_matches(std::string_view pattern, std::string_view path_text) {
  // A pattern "lib/" matches the folder "lib" and what lies below it, but not "library".
  if (!pattern.empty() && pattern.back() == '/') {
    return path_text.starts_with(pattern) || path_text == pattern.substr(0, pattern.size() - 1);
  }
  if (path_text == pattern) return true;
  // The size test comes first because it keeps the index after the prefix in range. The "/"
  // required there stops "lib" from matching "library/x".
  return path_text.size() > pattern.size() && path_text.starts_with(pattern) &&
         path_text[pattern.size()] == '/';
}

}  // namespace

bool pattern_matches_path_text(std::string_view pattern, std::string_view path_text) {
  if (pattern.find_first_of("*?") != std::string_view::npos)
    return wildcard_matches(pattern, path_text);
  return plain_matches(pattern, path_text);
}

bool path_matches_patterns(std::span<const std::string> patterns, const std::filesystem::path& path) {
  if (patterns.empty()) return false;
  std::string text = path_text_lossy(path);
  // Only the path is converted. A pattern keeps its "\" and, since the text no longer has one,
  // can't match.
  for (char& c : text)
    if (c == '\\') c = '/';
  for (const auto& p : patterns)
    if (pattern_matches_path_text(p, text)) return true;
  return false;
}

std::filesystem::path normalize_path_lexically(const std::filesystem::path& path) {
  std::vector<std::string_view> out;
  for (auto c : path_components(path.native())) {
    // path_components keeps a leading ".", so it is dropped here.
    if (c == ".") continue;
    if (c == "..") {
      // Only a real name can be cancelled. "a/../../b" becomes "../b", because the second ".."
      // finds nothing left to remove and is kept.
      if (!out.empty() && out.back() != "/" && out.back() != "..") {
        out.pop_back();
      } else if (!out.empty() && out.back() == "/") {
        // ".." at the root stays at the root.
      } else {
        out.push_back(c);
      }
      continue;
    }
    out.push_back(c);
  }
  return path_from_components(out);
}

}  // namespace orvane::engine::config
