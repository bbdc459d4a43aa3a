// The "---@overload fun(" lines of the wiki's alternate-version subpages.
#include "stub_gen/wiki/wiki_overloads.hpp"

#include <algorithm>
#include <optional>

#include "platform/regex.hpp"
#include "stub_gen/line_transforms.hpp"
#include "stub_gen/wiki/wiki_function_stub.hpp"
#include "stub_gen/wiki/wiki_markup.hpp"

namespace orvane::stub_gen {
namespace {

// Turns an alternate page of a function into a "---@overload fun(" line by rendering the page as a
// full stub and reading the parameter and return types back from its annotation lines. A subpage
// counts only when its text is present, its signature names the base function and the stub
// renders. The lines gather per base name in the order of the subpage list, without repeats.
bool subpage_ascii_same_name(std::string_view a, std::string_view b) {
  const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
           return fold(x) == fold(y);
         });
}

bool subpage_is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The words of `text` between runs of blanks.
std::vector<std::string_view> subpage_words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && subpage_is_blank(text[at])) ++at;
    const std::size_t start = at;
    while (at < text.size() && !subpage_is_blank(text[at])) ++at;
    if (at > start) words.push_back(text.substr(start, at - start));
  }
  return words;
}

std::string subpage_join(const std::vector<std::string>& items) {
  std::string joined;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) joined += ", ";
    joined += items[i];
  }
  return joined;
}

// The signature's function name: the first call after the return list's "=".
std::optional<std::string> subpage_signature_name(std::string_view page_text) {
  static const platform::Regex signature(R"((?s)\{\{apisig\|(.+?)\}\})");
  // Dots and colons belong to the name, so "C_Item.GetName(" is captured whole as
  // "C_Item.GetName".
  static const platform::Regex call(R"((\w[\w.:]*)\s*\()");
  // "{{=}}" has to become "=" before the search: its closing braces would end the lazy signature
  // match early, and the plain "=" is needed below to split the returns from the call.
  const std::string prepared = replace_wiki_text(strip_nowiki_tags(page_text), "{{=}}", "=");
  const std::optional<platform::RegexMatch> sig = signature.find(prepared);
  if (!sig) return std::nullopt;
  std::string sig_text = replace_wiki_text(*sig->group(1), "\n", " ");
  // "name, id = GetThing(unit)" is cut to " GetThing(unit)", which yields "GetThing". Without an
  // "=" the whole text is searched.
  if (const std::size_t equals = sig_text.find('='); equals != std::string::npos) sig_text.erase(0, equals + 1);
  const std::optional<platform::RegexMatch> name = call.find(sig_text);
  if (!name) return std::nullopt;
  return std::string(*name->group(1));
}

}  // namespace

WikiOverloads parse_wiki_overloads(const std::vector<std::pair<std::string, std::string>>& subpages,
                                   const TextMap& pages, const TextMap& redirects, const TextMap& titles) {
  WikiOverloads overloads;
  for (const auto& [base, page] : subpages) {
    const auto entry = pages.find(page);
    if (entry == pages.end()) continue;
    const auto redirect = redirects.find(page);
    const std::string& link_name = redirect != redirects.end() ? redirect->second : page;

    const std::optional<std::string> sig_name = subpage_signature_name(entry->second);
    // A page whose signature names another function adds nothing; a difference in ASCII case alone
    // is accepted.
    if (!sig_name || !subpage_ascii_same_name(*sig_name, base)) continue;
    std::optional<std::string> title;
    if (const auto found = titles.find(page); found != titles.end()) title = found->second;
    // Rendered under the base name, while the link name and title remain those of the subpage.
    const std::optional<std::string> stub = render_wiki_function_stub(base, entry->second, link_name, title);
    if (!stub) continue;

    std::vector<std::string> params;
    std::vector<std::string> returns;
    std::vector<std::string> extra;
    for (std::string_view line : split_text_lines(*stub)) {
      if (line.starts_with("---@param ")) {
        const std::vector<std::string_view> words = subpage_words(line.substr(10));
        // "---@param unit string The unit" becomes "unit: string": the words after the type are
        // dropped. A line without a type is skipped, so its parameter does not appear in the
        // overload.
        if (words.size() < 2) continue;
        params.push_back(std::string(words[0]) + ": " + std::string(words[1]));
      } else if (line.starts_with("---@return ")) {
        const std::vector<std::string_view> words = subpage_words(line.substr(11));
        if (!words.empty()) returns.emplace_back(words[0]);
      } else if (line.starts_with("---@overload ")) {
        extra.emplace_back(line);
      }
    }
    // Parameters "unit: string" and "index: number" with the return "boolean" give "---@overload
    // fun(unit: string, index: number): boolean". With no returns the line ends at the ")".
    std::string overload = "---@overload fun(" + subpage_join(params);
    overload += returns.empty() ? ")" : "): " + subpage_join(returns);

    // Subpages with the same base share this list. The entry is created only after a stub
    // rendered, and at least one line follows, so no base maps to an empty list.
    std::vector<std::string>& lines = overloads[base];
    // The page's own signature comes first, then the overloads its stub already carried.
    extra.insert(extra.begin(), std::move(overload));
    for (const std::string& line : extra) {
      if (std::find(lines.begin(), lines.end(), line) == lines.end()) lines.push_back(line);
    }
  }
  return overloads;
}

}  // namespace orvane::stub_gen
