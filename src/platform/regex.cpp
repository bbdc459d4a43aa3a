// Pattern matching over RE2.
#include "platform/regex.hpp"

#include <re2/re2.h>

#include "platform/invariant.hpp"
#include "platform/utf8.hpp"

namespace orvane::platform {

// One pass over the pattern; in_brackets decides which spelling fits. Escapes are consumed as
// pairs, so in `\\s` the escaped backslash is copied whole and the `s` stays a letter. `[^]\s]`
// becomes `[^][:space:]]`: the first `]` belongs to the set, the last one ends it.
std::string spell_ascii_space_classes(std::string_view pattern) {
  std::string out;
  out.reserve(pattern.size() + 16);
  bool in_brackets = false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '\\' && i + 1 < pattern.size()) {
      const char next = pattern[i + 1];
      ++i;
      // RE2's [:space:] is exactly the six blanks; inside brackets the class nests bare.
      if (next == 's') {
        out += in_brackets ? "[:space:]" : "[[:space:]]";
      } else if (next == 'S') {
        out += in_brackets ? "[:^space:]" : "[[:^space:]]";
      } else {
        out += c;
        out += next;
      }
      continue;
    }
    if (!in_brackets && c == '[') {
      in_brackets = true;
      out += c;
      // A leading "^" and a "]" right after the opening are part of the set, not its end.
      if (i + 1 < pattern.size() && pattern[i + 1] == '^') out += pattern[++i];
      if (i + 1 < pattern.size() && pattern[i + 1] == ']') out += pattern[++i];
      continue;
    }
    if (in_brackets && c == '[' && i + 1 < pattern.size() && pattern[i + 1] == ':') {
      // A POSIX class inside the set: copied whole so its "]" does not end the set.
      const std::size_t end = pattern.find(":]", i + 2);
      // A "[:" that is never closed falls through and is copied as an ordinary character of the
      // set.
      if (end != std::string_view::npos) {
        out.append(pattern.substr(i, end + 2 - i));
        // Lands on the "]" of ":]", which the loop's own ++i then steps past.
        i = end + 1;
        continue;
      }
    }
    if (in_brackets && c == ']') in_brackets = false;
    out += c;
  }
  return out;
}

namespace {

// Logging is off because both callers test ok() and report error() themselves. Copies of a Regex
// share the one compiled program.
std::shared_ptr<const re2::RE2> compile_re2(std::string_view pattern) {
  RE2::Options options;
  options.set_log_errors(false);
  const std::string spelled = spell_ascii_space_classes(pattern);
  return std::make_shared<const re2::RE2>(spelled, options);
}

}  // namespace

Regex::Regex(std::string_view pattern) : pattern_(pattern), compiled_(compile_re2(pattern)) {
  if (!compiled_->ok()) invariant_stop("invalid pattern " + pattern_ + ": " + compiled_->error());
}

Result<Regex> Regex::compile(std::string_view pattern) {
  std::shared_ptr<const re2::RE2> compiled = compile_re2(pattern);
  if (!compiled->ok()) return fail(compiled->error());
  return Regex(std::string(pattern), std::move(compiled));
}

std::size_t Regex::group_count() const { return static_cast<std::size_t>(compiled_->NumberOfCapturingGroups()); }

// The whole text goes to RE2 with a start position, not a cut-off tail, so `\b` and `^` still see
// what precedes `start` and offsets count from the beginning of the text.
std::optional<RegexMatch> Regex::find_from(std::string_view text, std::size_t start) const {
  const std::size_t groups = group_count();
  // Slot 0 takes the whole match, slots 1 to `groups` the capturing groups.
  std::vector<re2::StringPiece> pieces(groups + 1);
  if (!compiled_->Match(re2::StringPiece(text.data(), text.size()), start, text.size(), RE2::UNANCHORED,
                        pieces.data(), static_cast<int>(pieces.size()))) {
    return std::nullopt;
  }
  RegexMatch match;
  match.text = std::string_view(pieces[0].data(), pieces[0].size());
  match.offset = static_cast<std::size_t>(pieces[0].data() - text.data());
  match.groups.reserve(groups);
  for (std::size_t g = 1; g <= groups; ++g) {
    // A null pointer marks a group that took no part; a group that matched the empty string has a
    // pointer and length 0.
    if (pieces[g].data() == nullptr) {
      match.groups.emplace_back(std::nullopt);
    } else {
      match.groups.emplace_back(std::string_view(pieces[g].data(), pieces[g].size()));
    }
  }
  return match;
}

std::optional<RegexMatch> Regex::find(std::string_view text) const { return find_from(text, 0); }

std::vector<RegexMatch> Regex::find_all(std::string_view text) const {
  std::vector<RegexMatch> out;
  std::size_t start = 0;
  // `<=` lets a pattern match the empty string at the very end, and in an empty text. `a*` on "ab"
  // gives "a" at 0, then empty matches at 1 and 2.
  while (start <= text.size()) {
    std::optional<RegexMatch> match = find_from(text, start);
    if (!match) break;
    const std::size_t end = match->offset + match->text.size();
    // An empty match must move the start forward, or the same match would be found forever.
    if (match->text.empty()) {
      if (end >= text.size()) {
        out.push_back(std::move(*match));
        break;
      }
      // One character on, a stray byte counting as one.
      const std::size_t step = utf8_sequence_length(text, end);
      start = end + (step == 0 ? 1 : step);
    } else {
      start = end;
    }
    out.push_back(std::move(*match));
  }
  return out;
}

}  // namespace orvane::platform
