// TOC parsing: line classification, header keys and values, file paths with
// their bracket tokens, all with byte ranges.
#include "engine/config/toc_file.hpp"

#include "core/text_match.hpp"
#include "syntax/unicode.hpp"

namespace orvane::engine::config {
namespace {

using syntax::TextRange;
using syntax::TextSize;

// Splits TOC text at newlines and turns each line into a blank, header, comment or file line, in
// text order. The line parsers get the line's text together with its offset in the whole text, and
// add that offset to local positions so that the stored ranges are absolute byte ranges.
// Separately, constant tables describe known headers, game types and bracket tokens. The parser
// does not consult them; the key predicates at the end work on header keys and, where needed, look
// them up in the header table.
TextRange make_range(std::size_t start, std::size_t end) {
  return TextRange{static_cast<TextSize>(start), static_cast<TextSize>(end)};
}

using syntax::unicode::trim_white_space;

// Length of `s` without its trailing white space.
std::size_t trimmed_end_length(std::string_view s) {
  // The trimmed view points into s, so pointer differences give byte offsets. For two spaces, "ab"
  // and one space, this function returns 4 and leading_space_length returns 2.
  std::string_view t = trim_white_space(s);
  if (t.empty()) return 0;
  return static_cast<std::size_t>(t.data() + t.size() - s.data());
}

// Number of leading white-space bytes.
std::size_t leading_space_length(std::string_view s) {
  std::string_view t = trim_white_space(s);
  // For all-white text every byte counts as leading, while trimmed_end_length gives 0.
  if (t.empty()) return s.size();
  return static_cast<std::size_t>(t.data() - s.data());
}

// The caller has checked that raw begins with "## ", which makes the cut of 3 bytes valid. With
// "## Title: Foo" at offset 100, rest starts at 103 and the colon is at 5 in it, so the key range
// is 103..108 and the value range 110..113.
TocHeader parse_header(std::string_view raw, std::size_t start, std::size_t end) {
  TocHeader h;
  h.line_range = make_range(start, end);
  const std::string_view rest = raw.substr(3);
  const std::size_t rest_start = start + 3;
  // Only the first colon separates, so a value may itself contain colons.
  const std::size_t colon = rest.find(':');
  if (colon != std::string_view::npos) {
    const std::string_view key = rest.substr(0, colon);
    h.key = std::string(key.substr(0, trimmed_end_length(key)));
    // The range runs right up to the colon, so for "Title :" it includes the space that the key
    // text drops.
    h.key_range = make_range(rest_start, rest_start + colon);
    const std::string_view after = rest.substr(colon + 1);
    const std::string_view value = trim_white_space(after);
    h.value = std::string(value);
    if (value.empty()) {
      // An empty value still gets a place: a zero-length range at the end of the line's text,
      // before a carriage return if there is one.
      h.value_range = make_range(start + raw.size(), start + raw.size());
    } else {
      const std::size_t vstart = rest_start + colon + 1 + leading_space_length(after);
      h.value_range = make_range(vstart, vstart + value.size());
    }
  } else {
    h.key = std::string(trim_white_space(rest));
    const std::size_t key_end = rest_start + trimmed_end_length(rest);
    h.key_range = make_range(rest_start, key_end);
    // Without a colon the value is empty and placed directly after the key, at 8..8 for "## Title"
    // at offset 0.
    h.value_range = make_range(key_end, key_end);
  }
  return h;
}

// Bracket tokens are cut out of the path text and collected separately, but the path range can
// span them. For "Locales\[TextLocale].lua" at offset 0 the path is "Locales\.lua" with range
// 0..24, and the token has range 8..20.
TocFileLine parse_file_line(std::string_view raw, std::size_t start, std::size_t end) {
  TocFileLine f;
  f.line_range = make_range(start, end);
  std::string buffer;
  std::optional<std::size_t> first, last_end;
  std::size_t i = 0;
  while (i < raw.size()) {
    if (raw[i] == '[') {
      const std::size_t close = raw.find(']', i + 1);
      // A bracket that is never closed falls through and is kept as ordinary path text.
      if (close != std::string_view::npos) {
        const std::string_view content = raw.substr(i + 1, close - i - 1);
        TocBracketToken tok;
        // Only the first space splits: "AllowLoadGameType mainline, classic" gives the name
        // AllowLoadGameType and the args "mainline, classic". Without a space the args stay empty.
        const std::size_t space = content.find(' ');
        if (space != std::string_view::npos) {
          tok.name = std::string(content.substr(0, space));
          tok.args = std::string(trim_white_space(content.substr(space + 1)));
        } else {
          tok.name = std::string(content);
        }
        tok.range = make_range(start + i, start + close + 1);
        f.tokens.push_back(std::move(tok));
        i = close + 1;
        continue;
      }
    }
    auto d = syntax::unicode::decode_utf8_at(raw, i);
    // A decoded length of 0 still advances one byte, or the loop would not end. Bytes that do not
    // decode are copied as they are and count as path text below.
    const std::size_t len = d.length == 0 ? 1 : d.length;
    buffer.append(raw.substr(i, len));
    if (!(d.valid && syntax::unicode::is_white_space(d.code_point))) {
      // Only bytes that are not white space move the ends, so "Core.lua [AllowLoad game]" gets the
      // path range 0..8, without the space before the token.
      if (!first) first = start + i;
      last_end = start + i + len;
    }
    i += len;
  }
  f.path = std::string(trim_white_space(buffer));
  // A line made only of tokens has no path bytes, so both ends are unset and the range is empty at
  // the line start.
  f.path_range = first ? make_range(*first, *last_end) : make_range(start, start);
  return f;
}

constexpr std::string_view NO_ALIASES[1] = {""};
constexpr std::string_view DEPENDENCIES_ALIASES[] = {"RequiredDeps"};
constexpr std::string_view ICON_ALIASES[] = {"IconAtlas"};

// Standard C++ has no zero-length arrays, so the span takes an array of one element with a count
// of 0, and loops over the aliases never visit that element.
constexpr std::span<const std::string_view> none() { return std::span<const std::string_view>(NO_ALIASES, 0); }

// Aliases lead to the same entry as the main name. is_repeatable_header compares these main names
// exactly, so renaming one here means changing its list too.
constexpr TocHeaderInfo HEADERS[] = {
    {"Interface", none(), HeaderValueKind::InterfaceVersions, true,
     "The WoW client interface version this addon is compatible with. Multiple versions can be comma-separated for "
     "multi-flavor TOCs. Examples: `110002` (retail 11.0.2), `11503` (classic 1.15.3)."},
    {"Title", none(), HeaderValueKind::Text, false, "The display name of the addon shown in the addon list."},
    {"Notes", none(), HeaderValueKind::Text, false,
     "A short description of the addon shown as a tooltip in the addon list."},
    {"Author", none(), HeaderValueKind::Text, false, "The author(s) of the addon."},
    {"Version", none(), HeaderValueKind::Text, false,
     "The version string of the addon. Free-form (e.g. `1.0.0`, `v2.3`, `@project-version@`)."},
    {"SavedVariables", none(), HeaderValueKind::VariableList, false,
     "Comma- or space-separated list of global variable names that persist across sessions (account-wide). These "
     "globals are saved to `WTF/Account/<name>/SavedVariables/<addon>.lua`."},
    {"SavedVariablesPerCharacter", none(), HeaderValueKind::VariableList, false,
     "Comma- or space-separated list of global variable names that persist per-character. These globals are saved "
     "to `WTF/Account/<name>/<realm>/<char>/SavedVariables/<addon>.lua`."},
    {"Dependencies", DEPENDENCIES_ALIASES, HeaderValueKind::AddonList, false,
     "Comma-separated list of addon names that must be loaded before this addon. The addon will not load if any "
     "dependency is missing or disabled."},
    {"OptionalDeps", none(), HeaderValueKind::AddonList, false,
     "Comma-separated list of addon names that should load before this addon if present, but are not required. "
     "Used to establish load order when the dependency is optional."},
    {"LoadOnDemand", none(), HeaderValueKind::Flag, false,
     "If set to `1`, the addon is not loaded automatically at login. It must be loaded explicitly via "
     "`LoadAddOn()` or by another addon's dependency declaration."},
    {"DefaultState", none(), HeaderValueKind::Flag, false,
     "Whether the addon is enabled by default when first installed. Values: `enabled` (default) or `disabled`."},
    {"IconTexture", ICON_ALIASES, HeaderValueKind::TexturePath, false,
     "The texture path for the addon's icon, shown in the addon compartment (minimap button menu). Example: "
     "`Interface\\Icons\\INV_Misc_QuestionMark`."},
    {"AddonCompartmentFunc", none(), HeaderValueKind::FunctionName, false,
     "Global function name called when the addon's compartment button is clicked."},
    {"AddonCompartmentFuncOnEnter", none(), HeaderValueKind::FunctionName, false,
     "Global function name called when the mouse enters the addon's compartment button (for tooltip display)."},
    {"AddonCompartmentFuncOnLeave", none(), HeaderValueKind::FunctionName, false,
     "Global function name called when the mouse leaves the addon's compartment button."},
    {"AllowLoadGameType", none(), HeaderValueKind::GameTypes, false,
     "Restricts which game flavors can load this addon. Comma-separated list of: `mainline`, `classic`, "
     "`vanilla`, `cata`, `wrath`, `tbc`, `mists`, `camelot` (or `forever`). If omitted, the addon loads on all "
     "flavors."},
    {"ExcludeLoadGameType", none(), HeaderValueKind::GameTypes, false,
     "The inverse of `AllowLoadGameType`: the addon loads on every game flavor *except* the ones listed. Comma- or "
     "space-separated list of: `mainline`, `classic`, `vanilla`, `cata`, `wrath`, `tbc`, `mists`, `camelot` (or "
     "`forever`)."},
    {"LoadWith", none(), HeaderValueKind::AddonList, false,
     "Comma-separated list of addon names. When *any* listed addon loads, this addon loads too (for LoadOnDemand "
     "addons)."},
    {"LoadManagers", none(), HeaderValueKind::AddonList, false,
     "Comma-separated list of addon names that manage loading this addon. Only one needs to be present for this "
     "addon to be loadable."},
    {"OnlyBetaAndPTR", none(), HeaderValueKind::Flag, false, "If set to `1`, the addon only loads on Beta and PTR realms."},
    {"Secure", none(), HeaderValueKind::Flag, false,
     "If set to `1`, marks the addon as Blizzard-signed secure code. Only applicable to Blizzard's own addons."},
    {"Category", none(), HeaderValueKind::Text, false,
     "The addon category shown in the addon list for organization. Localizable with `Category-<locale>` variants."},
    {"Group", none(), HeaderValueKind::Text, false,
     "Groups related addons together in the addon list under a shared collapsible header."},
    {"LoadSavedVariablesFirst", none(), HeaderValueKind::Flag, false,
     "If set to `1`, saved variables are loaded before the addon's Lua files execute (rather than after)."},
};
static_assert(std::size(HEADERS) == 24);

constexpr TocGameType GAME_TYPES[] = {
    {"mainline", "Retail and Forever"},
    {"standard", "Retail, excluding Plunderstorm"},
    {"camelot", "World of Warcraft: Forever"},
    {"forever", "World of Warcraft: Forever (same as `camelot`)"},
    {"classic", "All Classic flavors (Classic Era, Cata, Wrath, TBC, Mists)"},
    {"vanilla", "Classic Era (Vanilla only)"},
    {"cata", "Cataclysm Classic"},
    {"wrath", "Wrath of the Lich King Classic"},
    {"tbc", "The Burning Crusade Classic"},
    {"mists", "Mists of Pandaria Classic"},
    {"plunderstorm", "Plunderstorm event"},
    {"wowhack", "WoW Hack event"},
};

// parse_file_line accepts bracket tokens whatever their name, so a token can turn up in a parsed
// line without having an entry here.
constexpr TocFileLineToken FILE_LINE_TOKENS[] = {
    {"AllowLoadGameType", TocTokenRole::Directive,
     "Restricts this file to specific game flavors (comma- or space-separated: mainline, standard, classic, "
     "vanilla, cata, wrath, tbc, mists, camelot, forever, plunderstorm, wowhack)."},
    {"ExcludeLoadGameType", TocTokenRole::Directive,
     "Loads this file on every game flavor except the ones listed (comma- or space-separated: mainline, standard, "
     "classic, vanilla, cata, wrath, tbc, mists, camelot, forever, plunderstorm, wowhack)."},
    {"AllowLoadTextLocale", TocTokenRole::Directive,
     "Restricts this file to specific client text locales (comma-separated, e.g. enUS, frFR)."},
    {"AllowLoad", TocTokenRole::Directive,
     "Restricts this file to an environment (ingame / glue). Functionally inoperable for addons."},
    {"Family", TocTokenRole::PathVariable, "Path variable that expands to the game family subdirectory."},
    {"Game", TocTokenRole::PathVariable, "Path variable that expands to the specific game subdirectory."},
    {"TextLocale", TocTokenRole::PathVariable, "Path variable that expands to the client text locale (e.g. enUS)."},
};

}  // namespace

// The generic lambda is compiled for each kind of line, so a new kind must also have a line_range
// member.
syntax::TextRange line_range(const TocLine& line) {
  return std::visit([](const auto& l) { return l.line_range; }, line);
}

// Line ranges leave out the newline but include a carriage return before it. A text has one more
// line than it has newlines: "a\n" gives a file line at 0..1 and a blank at 2..2, and empty text
// gives a single blank.
TocFile parse_toc(std::string_view text) {
  TocFile out;
  std::size_t start = 0;
  while (true) {
    const std::size_t nl = text.find('\n', start);
    const std::size_t end = nl == std::string_view::npos ? text.size() : nl;
    std::string_view raw = text.substr(start, end - start);
    // Dropping the carriage return here keeps it out of values, paths and their ranges; the line
    // range is built from end and still covers it.
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    // This test has to come first, because the later raw[0] needs a line that is not empty.
    if (trim_white_space(raw).empty()) {
      out.lines.emplace_back(TocBlank{make_range(start, end)});
    } else if (raw.size() >= 3 && raw.starts_with("## ")) {
      // Headers must be tested before comments, since they start with '#' too. "##Title", with no
      // space after the marks, is a comment.
      out.lines.emplace_back(parse_header(raw, start, end));
    } else if (raw[0] == '#') {
      out.lines.emplace_back(TocComment{make_range(start, end)});
    } else {
      out.lines.emplace_back(parse_file_line(raw, start, end));
    }
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return out;
}

std::span<const TocHeaderInfo> known_toc_headers() { return HEADERS; }
std::span<const TocGameType> toc_game_types() { return GAME_TYPES; }
std::span<const TocFileLineToken> toc_file_line_tokens() { return FILE_LINE_TOKENS; }

// Names and aliases match without regard to ASCII case, so "requireddeps" finds the Dependencies
// entry. The result points into a constant table and stays valid; an unknown key gives null.
const TocHeaderInfo* find_known_header(std::string_view key) {
  for (const auto& h : HEADERS) {
    if (core::ascii_iequals(h.name, key)) return &h;
    for (auto alias : h.aliases)
      if (core::ascii_iequals(alias, key)) return &h;
  }
  return nullptr;
}

// The lookup first maps the key to its main name, so RequiredDeps is repeatable through
// Dependencies. Unknown keys are not repeatable.
bool is_repeatable_header(std::string_view key) {
  const TocHeaderInfo* h = find_known_header(key);
  if (!h) return false;
  for (std::string_view n : {"LoadWith", "Dependencies", "LoadManagers", "SavedVariables",
                             "SavedVariablesPerCharacter", "AllowLoadGameType", "ExcludeLoadGameType"})
    if (h->name == n) return true;
  return false;
}

bool is_localized_header_key(std::string_view key) {
  // The sizes are the prefix plus a four-byte locale: 6 + 4 = 10 for "Title-deDE", and 9 + 4 = 13
  // for Category below. Prefixes are case-sensitive here, and the four bytes themselves are not
  // examined.
  if (key.size() == 10 && (key.starts_with("Title-") || key.starts_with("Notes-") || key.starts_with("Group-")))
    return true;
  return key.size() == 13 && key.starts_with("Category-");
}

// The prefix alone is enough, so "X-" with nothing after it also counts.
bool is_custom_header_key(std::string_view key) {
  return key.size() >= 2 && (key.starts_with("X-") || key.starts_with("x-"));
}

}  // namespace orvane::engine::config
