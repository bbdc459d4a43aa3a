// The argument and return types that one wiki API page's definition lists give.
#include "stub_gen/wiki/wiki_signature_types.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/regex.hpp"
#include "stub_gen/line_transforms.hpp"
#include "stub_gen/wiki/wiki_markup.hpp"
#include "stub_gen/wiki/wiki_type_names.hpp"
#include "syntax/unicode.hpp"

namespace orvane::stub_gen {
namespace {

// Reads a page line by line as a small state machine: a heading, or a term line in doubled quotes,
// selects the current section, and the item lines below it give a name and a type. An item is
// tried as a template, then as a span, then as a plain type word. It is stored under the section
// in force, or dropped when that section is neither arguments nor returns.
enum class SignatureTypesSection { none, args, returns };

SignatureTypesSection signature_types_section_of(std::string_view lowered) {
  static constexpr std::array<std::string_view, 3> arg_words{"arg", "param", "input"};
  static constexpr std::array<std::string_view, 4> return_words{"ret", "val", "output", "result"};
  const auto holds = [&](std::string_view word) { return lowered.find(word) != std::string_view::npos; };
  // The words are found as substrings of the lower-cased title, so "arguments" matches "arg".
  // Argument words are tried first: "input values" counts as arguments although it also holds
  // "val".
  if (std::any_of(arg_words.begin(), arg_words.end(), holds)) return SignatureTypesSection::args;
  if (std::any_of(return_words.begin(), return_words.end(), holds)) return SignatureTypesSection::returns;
  return SignatureTypesSection::none;
}

// A template or span type text: "?" marks it optional, only the first template
// argument counts, and a comma list becomes a union (a bare comma would end the
// annotation's type there).
WikiTypeEntry signature_types_entry(std::string_view raw) {
  std::string type(syntax::unicode::trim_white_space(raw));
  WikiTypeEntry entry;
  entry.optional = type.find('?') != std::string::npos;
  std::erase(type, '?');
  // The cut at "|" must come before the commas turn into "|", or a union would shrink to its first
  // part. "string,number?|x" becomes "string|number" with `optional` set; a "?" after the bar
  // would set it too, as it is looked for earlier.
  if (const std::size_t bar = type.find('|'); bar != std::string::npos) type.resize(bar);
  std::replace(type.begin(), type.end(), ',', '|');
  entry.lua_type = normalize_wiki_type(type);
  return entry;
}

}  // namespace

WikiSignatureTypes parse_wiki_signature_types(std::string_view page_text) {
  static const platform::Regex heading(R"((?i)==+\s*(.+?)\s*==+)");
  static const platform::Regex template_item(R"(:;(\w+)\s*[:,]\s*\{\{apitype\|([^}]+)\}\})");
  static const platform::Regex span_item(R"(:;(\w+)\s*[:,]\s*<span class="apitype">([^<]+)</span>)");
  static const platform::Regex plain_item(R"(:;(\w+)\s*[:,]\s*(\w[\w|.]*))");
  static const platform::Regex item_number(R"(^:;\d+\.\s*)");

  WikiSignatureTypes types;
  SignatureTypesSection section = SignatureTypesSection::none;
  for (std::string_view raw : split_text_lines(page_text)) {
    const std::string_view line = syntax::unicode::trim_white_space(raw);
    if (std::optional<platform::RegexMatch> match = heading.find(line)) {
      // A heading with none of the known words resets the section to none, which ends the previous
      // list.
      section = signature_types_section_of(syntax::unicode::to_lower(*match->group(1)));
      continue;
    }
    if (line.empty()) continue;
    if (line.size() >= 3 && line.starts_with(";''") && line.ends_with("''")) {
      // Longer quote runs may leave a quote behind, ";'''Returns'''" becomes "'Returns'", which
      // does no harm because the section words are matched as substrings.
      std::string_view term = line;
      while (term.starts_with(";''")) term.remove_prefix(3);
      while (term.ends_with("''")) term.remove_suffix(2);
      section = signature_types_section_of(syntax::unicode::to_lower(term));
      continue;
    }
    std::string item;
    if (line.starts_with(":;")) {
      item = line;
    } else if (line.starts_with(";''")) {
      continue;
    } else if (line.starts_with(';')) {
      // The item patterns all expect ":;", so a line with only ";" gets the colon added.
      item = ":" + std::string(line);
    } else {
      continue;
    }
    // Numbering and links are removed first because the patterns want the bare name right after
    // ":;". ":;1. [[x|unit]] : number" becomes ":;unit : number".
    item = unlink_wiki_links(replace_first_wiki_match(item_number, item, ":;"));

    std::string name;
    WikiTypeEntry entry;
    if (std::optional<platform::RegexMatch> match = template_item.find(item)) {
      name = *match->group(1);
      entry = signature_types_entry(*match->group(2));
    } else if (std::optional<platform::RegexMatch> span = span_item.find(item)) {
      name = *span->group(1);
      entry = signature_types_entry(*span->group(2));
    } else if (std::optional<platform::RegexMatch> plain = plain_item.find(item)) {
      // The word after the separator may be the start of a description, so only listed type words
      // count: ":;unit : The unit" is dropped because "the" is not one.
      if (!is_wiki_plain_type_word(syntax::unicode::to_lower(*plain->group(2)))) continue;
      name = *plain->group(1);
      entry.lua_type = normalize_wiki_type(*plain->group(2));
    } else {
      continue;
    }
    if (section == SignatureTypesSection::args) {
      types.params.insert_or_assign(std::move(name), std::move(entry));
    } else if (section == SignatureTypesSection::returns) {
      types.returns.insert_or_assign(std::move(name), std::move(entry));
    }
  }
  return types;
}

}  // namespace orvane::stub_gen
