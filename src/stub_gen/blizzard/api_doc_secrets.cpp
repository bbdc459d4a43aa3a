// The secret-value marks of the API documentation: field flags, entry keys and predicates.
#include <algorithm>

#include "stub_gen/blizzard/api_docs.hpp"
#include "stub_gen/blizzard/doc_text_chars.hpp"

namespace orvane::stub_gen {

namespace {

// True when `key` stands in the record as a whole word, followed by `=` and a value that begins
// with `true`. A rejected hit moves the search on by one character: in `NeverSecretContents =
// true, NeverSecret = true` the first hit for `NeverSecret` is followed by `C` and passed over,
// and the second one counts.
bool record_sets_key_true(std::string_view record, std::string_view key) {
  for (std::size_t at = record.find(key); at != std::string_view::npos; at = record.find(key, at + 1)) {
    if (at > 0 && doc_is_letter_or_digit(doc_char_before(record, at))) continue;
    std::size_t after = at + key.size();
    if (after < record.size() && doc_is_letter_or_digit(doc_char_at(record, after))) continue;
    std::size_t equals = doc_skip_white_space(record, after);
    if (equals >= record.size() || record[equals] != '=') continue;
    std::size_t value = doc_skip_white_space(record, equals + 1);
    if (record.substr(value).starts_with("true")) return true;
  }
  return false;
}

// Splits a value such as `{ A.B.X, A.B.Y, A.B.X }` at its commas and adds what follows the last
// dot of each piece, here `X` and `Y`. Names already in `aspects`, also those from an earlier key,
// are not added again.
void add_secret_aspects(std::string_view value, std::vector<std::string>& aspects) {
  while (!value.empty() && (value.front() == '{' || value.front() == '}')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == '{' || value.back() == '}')) value.remove_suffix(1);
  std::size_t start = 0;
  while (true) {
    std::size_t comma = value.find(',', start);
    std::string_view piece = syntax::unicode::trim_white_space(
        value.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    std::size_t dot = piece.rfind('.');
    if (dot != std::string_view::npos) piece.remove_prefix(dot + 1);
    // An empty piece comes from `{}` or a trailing comma.
    if (!piece.empty() && std::find(aspects.begin(), aspects.end(), piece) == aspects.end()) {
      aspects.emplace_back(piece);
    }
    // Tested after the piece is stored, so a value without commas still gives its one name.
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
}

// The quoted strings of a documentation list, unescaped, joined by one space.
std::string join_documentation_strings(std::string_view list) {
  std::string joined;
  bool any = false;
  std::size_t i = 0;
  while (i < list.size()) {
    if (list[i] != '"') {
      ++i;
      continue;
    }
    std::string piece;
    ++i;
    while (i < list.size() && list[i] != '"') {
      // The backslash is dropped and the character after it is taken as it stands, so an escaped
      // quote does not end the string.
      if (list[i] == '\\') {
        ++i;
        if (i >= list.size()) break;
      }
      piece += list[i++];
    }
    // Steps over the closing quote, which would otherwise open a new string.
    ++i;
    if (any) joined += ' ';
    joined += piece;
    any = true;
  }
  return joined;
}

}  // namespace

void read_field_secret_flags(std::string_view record, ApiField& field) {
  field.NeverSecret = record_sets_key_true(record, "NeverSecret");
  field.ConditionalSecret = record_sets_key_true(record, "ConditionalSecret");
  field.SecretValue = record_sets_key_true(record, "SecretValue");
  field.NeverSecretContents = record_sets_key_true(record, "NeverSecretContents");
  field.ConditionalSecretContents = record_sets_key_true(record, "ConditionalSecretContents");
}

ApiSecretInfo parse_secret_info(const ApiDocPatterns& patterns, std::string_view entry) {
  ApiSecretInfo info;
  for (const platform::RegexMatch& match : patterns.entry_key.find_all(entry)) {
    std::string_view key = match.group(1).value_or("");
    std::string_view value = syntax::unicode::trim_white_space(match.group(2).value_or(""));
    if (key == "SecretArgumentsAddAspect") {
      // Both aspect keys fill the same list; this flag tells whether the adding key was among
      // them.
      info.adds_aspects = true;
      add_secret_aspects(value, info.aspects);
    } else if (key == "SecretReturnsForAspect") {
      add_secret_aspects(value, info.aspects);
    } else if (key == "SecretArguments") {
      while (!value.empty() && value.front() == '"') value.remove_prefix(1);
      while (!value.empty() && value.back() == '"') value.remove_suffix(1);
      info.SecretArguments = std::string(value);
    } else if (value == "true") {
      // Reached by keys without a branch of their own, and kept under their own name when the
      // trimmed value is exactly `true`.
      info.flags.emplace_back(key);
    }
  }
  return info;
}

// An entry without a name is skipped. A missing type becomes an empty string, while a missing
// failure mode or blank documentation stays unset. Existing elements keep their place, which
// parse_blizzard_api_docs needs to find the ones a file added.
void parse_doc_predicates(const ApiDocPatterns& patterns, std::string_view body, std::vector<ApiPredicate>& predicates) {
  for (std::string_view entry : split_doc_entries(body)) {
    std::optional<std::string> name = first_capture(patterns.name, entry);
    if (!name) continue;
    ApiPredicate predicate;
    predicate.Name = std::move(*name);
    predicate.Type = first_capture(patterns.type, entry).value_or("");
    predicate.FailureMode = first_capture(patterns.failure_mode, entry);
    if (std::optional<platform::RegexMatch> match = patterns.documentation.find(entry)) {
      std::string joined = join_documentation_strings(match->group(1).value_or(""));
      if (!joined.empty()) predicate.Documentation = std::move(joined);
    }
    predicates.push_back(std::move(predicate));
  }
}

}  // namespace orvane::stub_gen
