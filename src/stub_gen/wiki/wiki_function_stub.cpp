// One exported wiki API page turned into the annotated stub of one global function.
#include "stub_gen/wiki/wiki_function_stub.hpp"

#include <algorithm>
#include <array>
#include <map>
#include <set>

#include "platform/regex.hpp"
#include "stub_gen/line_transforms.hpp"
#include "stub_gen/blizzard/api_stub_writers.hpp"
#include "stub_gen/wiki/wiki_markup.hpp"
#include "stub_gen/wiki/wiki_type_names.hpp"
#include "syntax/parser.hpp"
#include "syntax/unicode.hpp"

namespace orvane::stub_gen {
namespace {

// Builds the stub of a Lua function from the text of one wiki page. render_wiki_function_stub
// strips the nowiki tags and takes the page's own luals block if it has one. Otherwise
// render_signature_stub joins the names from the signature template with the types that
// read_stub_page_parts collects. While that walks the page, the current section decides whether a
// definition line goes to the argument or the return map. From either source, the finished text
// must parse on its own or no stub is returned.
enum class StubPageSection { none, args, returns };

struct StubPageParamDoc {
  std::string type;
  bool optional = false;
};

using StubPageDocs = std::map<std::string, StubPageParamDoc, std::less<>>;

constexpr std::array<std::string_view, 3> STUB_PAGE_ARG_WORDS{"arg", "param", "input"};
// The words are matched as substrings of lowercased text, so "Return values" hits "ret". "val"
// counts in headings only; a term such as ";Interval" must not open a returns section.
constexpr std::array<std::string_view, 4> STUB_PAGE_HEADING_RETURN_WORDS{"ret", "val", "output", "result"};
constexpr std::array<std::string_view, 3> STUB_PAGE_TERM_RETURN_WORDS{"ret", "output", "result"};

template <std::size_t N>
bool stub_page_contains_any(std::string_view text, const std::array<std::string_view, N>& words) {
  return std::any_of(words.begin(), words.end(), [&](std::string_view word) { return text.find(word) != text.npos; });
}

// Argument words are tested first, so "Input values" is an argument section although "val" matches
// too. Text that matches neither list gives none, which closes the current section.
template <std::size_t N>
StubPageSection stub_page_section_of(std::string_view lowered, const std::array<std::string_view, N>& return_words) {
  if (stub_page_contains_any(lowered, STUB_PAGE_ARG_WORDS)) return StubPageSection::args;
  if (stub_page_contains_any(lowered, return_words)) return StubPageSection::returns;
  return StubPageSection::none;
}

std::string_view stub_page_trim(std::string_view text) { return syntax::unicode::trim_white_space(text); }

// Group 1 is the function name, dots included, and group 2 the argument text up to the first ")".
const platform::Regex& stub_page_call_pattern() {
  static const platform::Regex pattern(R"(\s*(\w[\w.]*)\s*\(([^)]*)\))");
  return pattern;
}

// One definition line ":;name : type" read into `docs` of the current part.
void read_stub_page_definition(std::string_view trimmed, StubPageSection section, StubPageDocs& arg_docs,
                               StubPageDocs& return_docs) {
  static const platform::Regex item_number(R"(^:;\d+\.\s*)");
  static const platform::Regex template_item(R"(:;(\w+)\s*[:,]\s*\{\{apitype\|([^}]+)\}\})");
  static const platform::Regex plain_item(R"(:;(\w+)\s*[:,]\s*(\w[\w|.]*))");

  // Numbered items lose their number first, ":;1. unit" becoming ":;unit", because both item
  // patterns expect the name right after ":;".
  const std::string line = unlink_wiki_links(replace_first_wiki_match(item_number, trimmed, ":;"));
  std::string name;
  StubPageParamDoc doc;
  if (std::optional<platform::RegexMatch> match = template_item.find(line)) {
    name = std::string(*match->group(1));
    std::string type(stub_page_trim(*match->group(2)));
    // The order matters: "number,string?|text" is noted as optional, loses its "?", is cut at the
    // bar to "number,string" and only then becomes "number|string". Turning commas into bars
    // before the cut would lose every type after the first.
    doc.optional = type.find('?') != std::string::npos;
    std::erase(type, '?');
    if (const std::size_t bar = type.find('|'); bar != std::string::npos) type.resize(bar);
    std::replace(type.begin(), type.end(), ',', '|');
    doc.type = normalize_wiki_type(type);
  } else if (std::optional<platform::RegexMatch> plain = plain_item.find(line)) {
    const std::string_view word = *plain->group(2);
    // What follows the colon may be prose, so the word counts only when it is a known type word;
    // otherwise the line records nothing.
    if (!is_wiki_plain_type_word(syntax::unicode::to_lower(word))) return;
    name = std::string(*plain->group(1));
    doc.type = normalize_wiki_type(word);
  } else {
    return;
  }
  // A later definition of the same name replaces the earlier one, and definitions outside both
  // sections are dropped.
  if (section == StubPageSection::args) {
    arg_docs.insert_or_assign(std::move(name), std::move(doc));
  } else if (section == StubPageSection::returns) {
    return_docs.insert_or_assign(std::move(name), std::move(doc));
  }
}

// The Arguments and Returns parts of the page, walked once.
void read_stub_page_parts(std::string_view text, StubPageDocs& arg_docs, StubPageDocs& return_docs) {
  static const platform::Regex heading(R"((?i)==+\s*(.+?)\s*==+)");
  StubPageSection section = StubPageSection::none;
  for (std::string_view raw : split_text_lines(text)) {
    const std::string_view t = stub_page_trim(raw);
    // Every heading sets the section anew, so the definitions under an unrelated heading are not
    // taken for arguments or returns.
    if (std::optional<platform::RegexMatch> match = heading.find(t)) {
      section = stub_page_section_of(syntax::unicode::to_lower(*match->group(1)), STUB_PAGE_HEADING_RETURN_WORDS);
      continue;
    }
    if (t.empty()) continue;
    if (t.starts_with(":;")) {
      read_stub_page_definition(t, section, arg_docs, return_docs);
    } else if (t.starts_with(';')) {
      // Bold and italic quotes are removed first, so ";'''Arguments'''" is read as "arguments". A
      // term with nothing left keeps the current section.
      std::string_view term = stub_page_trim(t.substr(1));
      while (!term.empty() && term.front() == '\'') term.remove_prefix(1);
      while (!term.empty() && term.back() == '\'') term.remove_suffix(1);
      const std::string lowered = syntax::unicode::to_lower(stub_page_trim(term));
      if (!lowered.empty()) section = stub_page_section_of(lowered, STUB_PAGE_TERM_RETURN_WORDS);
    }
  }
}

struct StubPageValue {
  std::string type;
  bool optional = false;
};

// The type is "any" until the page documents one. Brackets in the signature or a "?" in the
// documentation are each enough to make the parameter optional.
StubPageValue stub_page_param(const std::string& name, const SignatureParams& params, const StubPageDocs& arg_docs) {
  StubPageValue value{"any", params.optional_names.contains(name)};
  if (const auto doc = arg_docs.find(name); doc != arg_docs.end()) {
    value.type = doc->second.type;
    value.optional = value.optional || doc->second.optional;
  }
  return value;
}

// The documented type comes first, then a guess from the name, then "any", so each named return
// gets a line and later ones keep their position.
StubPageValue stub_page_return(const std::string& name, const StubPageDocs& return_docs) {
  if (const auto doc = return_docs.find(name); doc != return_docs.end()) return {doc->second.type, doc->second.optional};
  return {std::string(guess_type_from_param_name(name).value_or("any")), false};
}

std::string stub_page_join(const std::vector<std::string>& items, std::string_view separator) {
  std::string joined;
  for (const std::string& item : items) {
    // The address test keeps the separator after an empty first item: "" and "a" join to ", a".
    if (!joined.empty() || &item != &items.front()) joined += separator;
    joined += item;
  }
  return joined;
}

// The stubs of many pages share one file, so a stub whose own text has a syntax
// error (an unclosed long comment, a parameter list with a comment in it) would
// swallow the declarations after it.
bool stub_page_parses_alone(std::string_view stub) { return syntax::parser::parse(stub).errors().empty(); }

// Gives nothing when the page has no signature template or the template holds no call. The first
// call becomes the declaration, and further calls of the same function become overloads.
std::optional<std::string> render_signature_stub(std::string_view name, std::string_view text,
                                                 std::string link_line) {
  static const platform::Regex apisig(R"((?s)\{\{apisig\|(.+?)\}\})");
  // "{{=}}" is how wiki text writes "=" inside a template; left in place, its "}}" would end the
  // apisig match early.
  const std::string sig_text = replace_wiki_text(text, "{{=}}", "=");
  const std::optional<platform::RegexMatch> sig_match = apisig.find(sig_text);
  if (!sig_match) return std::nullopt;
  const std::string sig = replace_wiki_text(*sig_match->group(1), "\n", " ");

  std::vector<std::string> return_names;
  bool has_return_ellipsis = false;
  std::string_view call_part = sig;
  // The first "=" splits returns from call: "a, b = F(x)" gives the names a and b and the call
  // part " F(x)". Without one the whole signature is the call part and there are no returns.
  if (const std::size_t equals = sig.find('='); equals != std::string::npos) {
    const std::string_view returns_part = std::string_view(sig).substr(0, equals);
    call_part = std::string_view(sig).substr(equals + 1);
    has_return_ellipsis = returns_part.find("...") != std::string_view::npos;
    std::size_t start = 0;
    while (true) {
      const std::size_t comma = returns_part.find(',', start);
      std::string_view piece = stub_page_trim(returns_part.substr(start, comma == returns_part.npos ? returns_part.npos
                                                                                                 : comma - start));
      // A signature may be written as a Lua statement, so "local a, b = F()" gives a, not "local
      // a".
      if (piece.starts_with("local ")) piece = stub_page_trim(piece.substr(6));
      if (!piece.empty() && piece != "...") return_names.emplace_back(piece);
      if (comma == returns_part.npos) break;
      start = comma + 1;
    }
  }

  const std::vector<platform::RegexMatch> calls = stub_page_call_pattern().find_all(call_part);
  if (calls.empty()) return std::nullopt;
  const std::string_view sig_name = *calls.front().group(1);
  const SignatureParams primary = parse_signature_params(stub_page_trim(*calls.front().group(2)));

  StubPageDocs arg_docs;
  StubPageDocs return_docs;
  read_stub_page_parts(text, arg_docs, return_docs);

  std::vector<std::string> lines{std::move(link_line)};
  for (const std::string& param : primary.names) {
    const StubPageValue value = stub_page_param(param, primary, arg_docs);
    lines.push_back("---@param " + param + (value.optional ? "? " : " ") + value.type);
  }
  if (primary.has_vararg) lines.emplace_back("---@param ... any");
  std::vector<std::string> return_types;
  for (const std::string& returned : return_names) {
    const StubPageValue value = stub_page_return(returned, return_docs);
    lines.push_back("---@return " + value.type + (value.optional ? "? " : " ") + returned);
    return_types.push_back(value.type + (value.optional ? "?" : ""));
  }
  // Applies to a signature such as "... = F()"; beside named returns the "..." adds no line.
  if (has_return_ellipsis && return_names.empty()) lines.emplace_back("---@return ...any");

  // Starts with the first call's names, so a later call that repeats a known parameter list yields
  // no second overload.
  std::set<std::vector<std::string>> seen_param_lists{primary.names};
  for (std::size_t i = 1; i < calls.size(); ++i) {
    // A template can also show calls of other functions, which must not become overloads of this
    // one.
    if (*calls[i].group(1) != sig_name) continue;
    const SignatureParams params = parse_signature_params(stub_page_trim(*calls[i].group(2)));
    if (!seen_param_lists.insert(params.names).second) continue;
    std::vector<std::string> items;
    for (const std::string& param : params.names) {
      const StubPageValue value = stub_page_param(param, params, arg_docs);
      items.push_back(param + (value.optional ? "?: " : ": ") + value.type);
    }
    if (params.has_vararg) items.emplace_back("...: any");
    std::string line = "---@overload fun(" + stub_page_join(items, ", ") + ")";
    // Return types come from the part before the first "=", so all overloads share them.
    if (!return_types.empty()) line += ": " + stub_page_join(return_types, ", ");
    lines.push_back(std::move(line));
  }

  std::string declared(name);
  // Wiki titles begin with a capital, while Lua names are case-sensitive. With the name "Strsplit"
  // and the signature "strsplit(...)", the stub declares strsplit. Any other difference between
  // the two keeps the requested name.
  if (!sig_name.empty() && sig_name.front() >= 'a' && sig_name.front() <= 'z') {
    std::string capitalised(sig_name);
    capitalised.front() = static_cast<char>(capitalised.front() - 'a' + 'A');
    if (capitalised == name) declared = std::string(sig_name);
  }
  std::vector<std::string> declared_params = primary.names;
  if (primary.has_vararg) declared_params.emplace_back("...");
  lines.push_back("function " + declared + "(" + stub_page_join(declared_params, ", ") + ") end");
  return stub_page_join(lines, "\n");
}

}  // namespace

// Removes opening, closing and self-closing tags in any letter case but keeps the text between
// them: "<nowiki>[</nowiki>x" becomes "[x".
std::string strip_nowiki_tags(std::string_view text) {
  static const platform::Regex nowiki(R"((?i)</?nowiki\s*/?>)");
  return replace_wiki_matches(nowiki, text, "");
}

// Reads optional names from the brackets and braces first, then removes those and splits the rest
// at commas. "a [, b [, c]]" gives the names a, b, c with b and c optional.
SignatureParams parse_signature_params(std::string_view text) {
  static const platform::Regex after_bracket(R"(\[\s*,?\s*(\w+))");
  static const platform::Regex bracket_pair(R"(\[([^\]]+)\])");
  static const platform::Regex brace_pair(R"(\{([^}]+)\})");
  static const platform::Regex word(R"((\w+))");
  static const platform::Regex bracket_comma(R"(\[\s*,\s*)");
  static const platform::Regex bracket_open(R"(\[\s*)");

  SignatureParams params;
  const std::string_view t = stub_page_trim(text);
  // Catches the name right after each "[", which also covers nested brackets and one that is never
  // closed.
  for (const platform::RegexMatch& match : after_bracket.find_all(t)) params.optional_names.emplace(*match.group(1));
  // Inside a closed pair every word is optional, not just the first: "[b, c]" marks both b and c.
  for (const platform::Regex* pair : {&bracket_pair, &brace_pair}) {
    for (const platform::RegexMatch& match : pair->find_all(t)) {
      for (const platform::RegexMatch& inner : word.find_all(*match.group(1))) {
        params.optional_names.emplace(*inner.group(1));
      }
    }
  }

  std::string u = replace_wiki_matches(bracket_open, replace_wiki_matches(bracket_comma, t, ", "), "");
  std::erase_if(u, [](char c) { return c == '{' || c == ']' || c == '}'; });
  const std::string_view trimmed = stub_page_trim(u);
  if (trimmed.empty()) return params;
  // "..." is reported through has_vararg and never as a name, so callers have to add it to the
  // parameter list themselves.
  params.has_vararg = trimmed.find("...") != std::string_view::npos;
  if (trimmed == "...") return params;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = trimmed.find(',', start);
    const std::string_view piece =
        stub_page_trim(trimmed.substr(start, comma == trimmed.npos ? trimmed.npos : comma - start));
    if (!piece.empty() && piece != "...") params.names.emplace_back(piece);
    if (comma == trimmed.npos) break;
    start = comma + 1;
  }
  return params;
}

// Takes the first line that starts with "function " and cuts at "(", so "function Foo.Bar(a) end"
// gives "Foo.Bar". Indented or local functions do not count.
std::optional<std::string> stub_defined_name(std::string_view stub_text) {
  for (std::string_view line : split_text_lines(stub_text)) {
    if (!line.starts_with("function ")) continue;
    std::string_view rest = line.substr(9);
    if (const std::size_t open = rest.find('('); open != rest.npos) rest = rest.substr(0, open);
    return std::string(stub_page_trim(rest));
  }
  return std::nullopt;
}

// `name` matters only for a stub built from the signature; a luals block is copied unchanged and
// declares whatever function it contains. stub_defined_name reads the declared name back from the
// result.
std::optional<std::string> render_wiki_function_stub(std::string_view name, std::string_view page_text,
                                                     std::string_view link_name,
                                                     const std::optional<std::string>& page_title) {
  static const platform::Regex luals(R"((?s)<!-- luals\n(.*?)\n-->)");
  const std::string text = strip_nowiki_tags(page_text);
  // Without a page title, the link is formed from "API_" and link_name.
  std::string link_line = page_title ? wiki_documentation_link(*page_title)
                                     : wiki_documentation_link("API_" + std::string(link_name));

  std::optional<std::string> stub;
  if (std::optional<platform::RegexMatch> block = luals.find(text)) {
    stub = std::move(link_line) + "\n" + std::string(*block->group(1));
  } else {
    stub = render_signature_stub(name, text, std::move(link_line));
  }
  // Applies to the copied block as well as to the built stub, since both take text straight from
  // the page.
  if (stub && !stub_page_parses_alone(*stub)) return std::nullopt;
  return stub;
}

}  // namespace orvane::stub_gen
