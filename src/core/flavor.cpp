// Game flavor tables and the conversions between flavor sets and texts.
#include "core/flavor.hpp"

#include <array>
#include <vector>

#include "core/text_match.hpp"

namespace orvane::core {
namespace {

// Row order is the order of names in `display_names`, and `parse_display_names` accepts these
// exact spellings.
constexpr std::array<flavor::DisplayEntry, 4> kDisplay{{
    {FlavorSet::retail(), "Retail"},
    {FlavorSet::classic(), "Classic"},
    {FlavorSet::classic_era(), "Classic Era"},
    {FlavorSet::forever(), "Forever"},
}};

struct ConfigName {
  std::string_view name;
  FlavorSet flavor;
};
constexpr std::array<ConfigName, 5> kConfigNames{{
    {"retail", FlavorSet::retail()},
    {"mainline", FlavorSet::retail()},
    {"classic", FlavorSet::classic()},
    {"classic_era", FlavorSet::classic_era()},
    {"forever", FlavorSet::forever()},
}};

struct GameType {
  std::string_view name;
  FlavorSet flavor;
};
// Each row also counts as a requirement in `complete_flavors`: a flavor is complete only when all
// its rows are named, so a new row here makes that flavor harder to complete.
constexpr std::array<GameType, 9> kGameTypes{{
    {"standard", FlavorSet::retail()},
    {"plunderstorm", FlavorSet::retail()},
    {"wowhack", FlavorSet::retail()},
    {"camelot", FlavorSet::forever()},
    {"vanilla", FlavorSet::classic_era()},
    {"tbc", FlavorSet::classic()},
    {"wrath", FlavorSet::classic()},
    {"cata", FlavorSet::classic()},
    {"mists", FlavorSet::classic()},
}};

// These spellings must also appear in `kGameTypes`, because `parse_load_game_types` expands a
// family into them and then looks for each row by name.
constexpr std::array<std::string_view, 4> kMainlineFamily{"standard", "plunderstorm", "wowhack", "camelot"};
constexpr std::array<std::string_view, 5> kClassicFamily{"vanilla", "tbc", "wrath", "cata", "mists"};

struct Suffix {
  std::string_view word;
  FlavorSet flavor;
};
// The values are bit sets: Mainline's 9 joins Standard's 1 and Camelot's 8, and Classic's 6 joins
// Vanilla's 4 and the 2 shared by TBC, Wrath, Cata and Mists.
constexpr std::array<Suffix, 10> kSuffixes{{
    {"Mainline", FlavorSet(9)},
    {"Standard", FlavorSet(1)},
    {"Classic", FlavorSet(6)},
    {"Vanilla", FlavorSet(4)},
    {"TBC", FlavorSet(2)},
    {"Wrath", FlavorSet(2)},
    {"Cata", FlavorSet(2)},
    {"Mists", FlavorSet(2)},
    {"Camelot", FlavorSet(8)},
    {"Forever", FlavorSet(8)},
}};

bool is_list_separator(char c) { return c == ',' || c == ' ' || c == '\t'; }

// Splits a game-type list at commas, spaces and tabs; trimmed, empty pieces dropped.
std::vector<std::string_view> split_game_type_list(std::string_view list) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  // Runs one step past the end so that the last piece is closed too. For "tbc, wrath" the comma at
  // 3 yields "tbc", the space at 4 an empty piece that is dropped, and i = 10 yields "wrath". The
  // pieces are views into `list` and must not outlive its text.
  for (std::size_t i = 0; i <= list.size(); ++i) {
    if (i == list.size() || is_list_separator(list[i])) {
      std::string_view piece = trim_white_space(list.substr(start, i - start));
      if (!piece.empty()) out.push_back(piece);
      start = i + 1;
    }
  }
  return out;
}

// A flavor counts when every one of its game types is named.
FlavorSet complete_flavors(const std::vector<std::string_view>& names) {
  if (names.empty()) return FlavorSet::none();
  // Gathers the flavors that lack a game type rather than those that have one, since a single gap
  // rules a flavor out. Naming tbc, wrath and cata but not mists leaves Classic out, while camelot
  // alone completes Forever. Names with no row have no effect.
  std::uint8_t missing = 0;
  for (const GameType& gt : kGameTypes) {
    bool found = false;
    for (std::string_view n : names) {
      if (ascii_iequals(n, gt.name)) {
        found = true;
        break;
      }
    }
    if (!found) missing |= gt.flavor.bits();
  }
  return FlavorSet::all() & ~FlavorSet(missing);
}

// One body for owned and viewed names. Absent names, the one equal to `leave_out` and the family
// words are skipped; unlike in `parse_load_game_types`, a family is not expanded.
template <typename OptName>
FlavorSet covered_flavors_impl(std::span<const OptName> names, std::string_view leave_out) {
  std::vector<std::string_view> collected;
  for (const OptName& name : names) {
    if (!name) continue;
    std::string_view n = *name;
    if (flavor::game_types_equal(n, leave_out)) continue;
    if (flavor::family_game_types(n)) continue;
    // "forever" has no row in `kGameTypes`, so it must become "camelot" to be counted.
    collected.push_back(ascii_iequals(n, "forever") ? std::string_view("camelot") : n);
  }
  return complete_flavors(collected);
}

}  // namespace

std::string FlavorSet::display_names() const {
  std::string out;
  for (const auto& entry : kDisplay) {
    if (!contains(entry.flavor)) continue;
    if (!out.empty()) out += ", ";
    out += entry.name;
  }
  return out;
}

// One unknown piece fails the whole text, and case matters. Empty text and a trailing separator,
// as in "Retail, ", both leave an empty piece that matches no row and give `nullopt`.
std::optional<FlavorSet> FlavorSet::parse_display_names(std::string_view text) {
  FlavorSet result;
  constexpr std::string_view kSep = ", ";
  while (true) {
    std::size_t pos = text.find(kSep);
    std::string_view piece = trim_white_space(text.substr(0, pos));
    bool matched = false;
    for (const auto& entry : kDisplay) {
      if (piece == entry.name) {
        result |= entry.flavor;
        matched = true;
        break;
      }
    }
    if (!matched) return std::nullopt;
    // Tested only after the piece was matched, because the last piece has no separator behind it.
    if (pos == std::string_view::npos) break;
    text.remove_prefix(pos + kSep.size());
  }
  return result;
}

namespace flavor {

std::span<const DisplayEntry> display_table() noexcept { return kDisplay; }

// Ignores case and outer white space. Here "mainline" means Retail alone and "classic" Classic
// alone, narrower than the same words in `flavors_of_game_type`.
std::optional<FlavorSet> parse_config_flavor(std::string_view name) {
  name = trim_white_space(name);
  for (const auto& row : kConfigNames) {
    if (ascii_iequals(name, row.name)) return row.flavor;
  }
  return std::nullopt;
}

// The spans view static arrays, so callers may keep them. "forever" is an alias of one game type,
// not a family, and gives `nullopt`.
std::optional<std::span<const std::string_view>> family_game_types(std::string_view name) {
  if (ascii_iequals(name, "mainline")) return std::span<const std::string_view>(kMainlineFamily);
  if (ascii_iequals(name, "classic")) return std::span<const std::string_view>(kClassicFamily);
  return std::nullopt;
}

bool game_types_equal(std::string_view a, std::string_view b) {
  if (ascii_iequals(a, "forever")) a = "camelot";
  if (ascii_iequals(b, "forever")) b = "camelot";
  return ascii_iequals(a, b);
}

// One game type is enough to give its flavor: "wrath" alone gives Classic. Family words give the
// union of their members' flavors.
std::optional<FlavorSet> flavors_of_game_type(std::string_view name) {
  name = trim_white_space(name);
  for (const auto& gt : kGameTypes) {
    if (ascii_iequals(name, gt.name)) return gt.flavor;
  }
  if (ascii_iequals(name, "forever")) return FlavorSet::forever();
  if (ascii_iequals(name, "mainline")) return FlavorSet(9);
  if (ascii_iequals(name, "classic")) return FlavorSet(6);
  return std::nullopt;
}

// A union over the pieces, with unknown ones ignored: "tbc" already allows Classic, whereas
// `parse_load_game_types` wants all five rows of the two classic flavors' family before it grants
// both.
FlavorSet parse_allowed_game_types(std::string_view list) {
  FlavorSet result;
  for (std::string_view piece : split_game_type_list(list)) {
    if (auto f = flavors_of_game_type(piece)) result |= *f;
  }
  return result;
}

FlavorSet parse_load_game_types(std::string_view list) {
  std::vector<std::string_view> names;
  for (std::string_view piece : split_game_type_list(list)) {
    if (ascii_iequals(piece, "forever")) {
      names.push_back("camelot");
    } else if (auto family = family_game_types(piece)) {
      // Expanding the family names every row it covers, so "classic" alone completes both Classic
      // and Classic Era.
      names.insert(names.end(), family->begin(), family->end());
    } else {
      names.push_back(piece);
    }
  }
  return complete_flavors(names);
}

FlavorSet covered_flavors(std::span<const std::optional<std::string>> names, std::string_view leave_out) {
  return covered_flavors_impl(names, leave_out);
}

FlavorSet covered_flavors(std::span<const std::optional<std::string_view>> names, std::string_view leave_out) {
  return covered_flavors_impl(names, leave_out);
}

// Compares with case, unlike the game-type lookups: "Classic" matches and "classic" does not.
std::optional<FlavorSet> flavors_of_toc_suffix(std::string_view suffix) {
  for (const auto& row : kSuffixes) {
    if (suffix == row.word) return row.flavor;
  }
  return std::nullopt;
}

bool is_interface_key(std::string_view key) {
  constexpr std::string_view kInterface = "interface";
  std::size_t dash = key.find('-');
  if (dash != std::string_view::npos) {
    // A dash must follow the nine letters directly and have something after it:
    // "Interface-Mainline" passes, "Interface-" does not.
    return dash == kInterface.size() && ascii_iequals(key.substr(0, dash), kInterface) &&
           key.size() > dash + 1;
  }
  return ascii_iequals(key, kInterface);
}

// The ranges are inclusive and do not overlap: 11507 is Classic Era, 16000 Forever, 50500 Classic.
// Whatever falls outside them, below 10000 or from 60000 up, counts as Retail.
FlavorSet flavor_of_interface_version(std::uint32_t version) noexcept {
  if (version >= 10000 && version <= 15999) return FlavorSet::classic_era();
  if (version >= 16000 && version <= 19999) return FlavorSet::forever();
  if (version >= 20000 && version <= 59999) return FlavorSet::classic();
  return FlavorSet::retail();
}

FlavorSet flavors_of_interface_versions(std::string_view value) {
  FlavorSet result;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= value.size(); ++i) {
    if (i == value.size() || value[i] == ',') {
      std::string_view piece = trim_white_space(value.substr(start, i - start));
      // Moves on before the empty check, so that `continue` cannot leave `start` on a finished
      // piece.
      start = i + 1;
      if (piece.empty()) continue;
      // A piece that does not parse is skipped without failing the rest: "11507, x, 50500" gives
      // Classic Era and Classic.
      if (auto v = parse_u32_decimal(piece)) result |= flavor_of_interface_version(*v);
    }
  }
  return result;
}

}  // namespace flavor
}  // namespace orvane::core
