// TOC hover texts, completion lists and file-line definitions.
#include "server/toc/toc_queries.hpp"

#include <algorithm>
#include <system_error>
#include <unordered_set>

#include "core/flavor.hpp"
#include "platform/utf8_repair.hpp"
#include "server/toc/toc_diagnostics.hpp"
#include "syntax/unicode.hpp"

namespace orvane::server::toc {
namespace {

namespace config = engine::config;

// Answers editor requests on a TOC manifest: hover text, completion items and the file a line
// leads to. Each request first finds the parsed line that holds the offset and then branches on
// its kind and on the part under the cursor. Header answers come from the known header and game
// type tables and the release table below. Path completion and definition read the disk, and both
// turn away paths that begin with two separators. A position with nothing to say gives an empty
// optional or list, not an error.
std::string lowered_key(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Both ends count, so a cursor at the very end of a line still finds it. Where two ranges meet at
// one offset, the earlier line wins.
const config::TocLine* line_at(const config::TocFile& toc, syntax::TextSize offset) {
  for (const auto& line : toc.lines) {
    const auto r = config::line_range(line);
    if (r.start <= offset && offset <= r.end) return &line;
  }
  return nullptr;
}

// Both bounds belong to the range.
struct ReleaseRange {
  std::uint32_t from;
  std::uint32_t to;
  std::string_view name;
};

// The ranges do not overlap, so their order does not affect the result. Keep it so when adding
// one, because the lookup returns the first match; 40400 has a range to itself, and its neighbour
// starts at 40401.
constexpr ReleaseRange kReleaseRanges[] = {
    {11300, 11399, "Classic Era 1.13.x"},      {11400, 11499, "Classic Era 1.14.x"},
    {11500, 11599, "Classic Era 1.15.x"},      {16000, 16099, "Forever 1.60.x"},
    {20400, 20499, "TBC Classic 2.4.x"},       {20500, 20599, "TBC Classic 2.5.x"},
    {30400, 30499, "Wrath Classic 3.4.x"},     {40300, 40399, "Cataclysm Classic 4.3.x"},
    {40400, 40400, "Cataclysm Classic 4.4.0"}, {40401, 40499, "Cataclysm Classic 4.4.x"},
    {50400, 50499, "Mists Classic 5.4.x"},     {50500, 50599, "Mists Classic 5.5.x"},
    {60000, 69999, "Warlords of Draenor 6.x"}, {70000, 70299, "Legion 7.x"},
    {70300, 70399, "Legion 7.3.x"},            {80000, 80099, "Battle for Azeroth 8.0.x"},
    {80100, 80199, "Battle for Azeroth 8.1.x"}, {80200, 80299, "Battle for Azeroth 8.2.x"},
    {80300, 80399, "Battle for Azeroth 8.3.x"}, {90000, 90099, "Shadowlands 9.0.x"},
    {90100, 90199, "Shadowlands 9.1.x"},       {90200, 90299, "Shadowlands 9.2.x"},
    {100000, 100099, "Dragonflight 10.0.x"},   {100100, 100199, "Dragonflight 10.1.x"},
    {100200, 100299, "Dragonflight 10.2.x"},   {110000, 110099, "The War Within 11.0.x"},
    {110100, 110104, "The War Within 11.1.0"}, {110105, 110199, "The War Within 11.1.x"},
    {120000, 120099, "Midnight 12.0.x"},       {120100, 120199, "Midnight 12.1.x"},
};

// Expects a piece that parses_as_u32 has accepted: neither the digits nor the size are checked
// again here.
std::uint32_t u32_value(std::string_view piece) {
  if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
  std::uint64_t v = 0;
  for (char c : piece) v = v * 10 + static_cast<std::uint64_t>(c - '0');
  return static_cast<std::uint32_t>(v);
}

std::optional<TocHoverText> value_hover(const config::TocHeader& h) {
  const config::TocHeaderInfo* row = config::find_known_header(h.key);
  std::string joined;
  // Interface keys are tested apart from the table row, since such a key need not have one; row
  // may be null here.
  if (core::flavor::is_interface_key(h.key) || (row && row->value_kind == config::HeaderValueKind::InterfaceVersions)) {
    std::string_view rest = h.value;
    while (true) {
      const std::size_t comma = rest.find(',');
      // Pieces without a description are left out. `110107, 11508` gives two parts, The War Within
      // 11.1.x and Classic Era 1.15.x; the two spaces before the line feed make a Markdown line
      // break.
      if (auto part = describe_interface_version(rest.substr(0, comma))) joined += (joined.empty() ? "" : "  \n") + *part;
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
  } else if (row && row->value_kind == config::HeaderValueKind::GameTypes) {
    std::string_view rest = h.value;
    while (true) {
      // Commas, spaces and tabs all separate, as in the game type check, so `a, b` passes through
      // an empty piece on the way.
      const std::size_t stop = rest.find_first_of(", \t");
      const auto piece = syntax::unicode::trim_white_space(rest.substr(0, stop));
      if (auto part = describe_game_type(piece)) joined += (joined.empty() ? "" : "\n") + *part;
      if (stop == std::string_view::npos) break;
      rest.remove_prefix(stop + 1);
    }
  } else {
    return std::nullopt;
  }
  if (joined.empty()) return std::nullopt;
  return TocHoverText{std::move(joined), std::nullopt};
}

// Describes the known tokens in the order they stand on the line, then the path. Tokens missing
// from the table are skipped, and a line with neither gives no hover.
std::optional<TocHoverText> file_line_hover(const config::TocFileLine& f) {
  std::string joined;
  for (const auto& t : f.tokens) {
    for (const auto& known : config::toc_file_line_tokens()) {
      if (known.name != t.name) continue;
      joined += (joined.empty() ? "" : "\n\n") + std::string("`[") + t.name + "]`: " + std::string(known.description);
      break;
    }
  }
  if (!f.path.empty()) joined += (joined.empty() ? "" : "\n\n") + std::string("File: `") + f.path + "`";
  if (joined.empty()) return std::nullopt;
  return TocHoverText{std::move(joined), std::nullopt};
}

std::vector<TocCompletionItem> header_name_items(const config::TocFile& toc) {
  std::unordered_set<std::string> present;
  for (const auto& line : toc.lines) {
    const auto* h = std::get_if<config::TocHeader>(&line);
    // Repeatable headers are never marked as present, so they stay on offer. The line being edited
    // counts too: once its key is complete, that name drops out of the list.
    if (h != nullptr && !config::is_repeatable_header(h->key)) present.insert(lowered_key(h->key));
  }
  std::vector<TocCompletionItem> out;
  for (const auto& row : config::known_toc_headers()) {
    if (present.contains(lowered_key(row.name))) continue;
    TocCompletionItem item;
    item.label = std::string(row.name);
    if (row.required) item.detail = "(required)";
    // The inserted text adds the colon and a space, so the cursor lands where the value begins.
    item.insert_text = std::string(row.name) + ": ";
    out.push_back(std::move(item));
  }
  return out;
}

std::vector<TocCompletionItem> value_items(const config::TocHeader& h) {
  const config::TocHeaderInfo* row = config::find_known_header(h.key);
  if (row == nullptr) return {};
  std::vector<TocCompletionItem> out;
  if (row->value_kind == config::HeaderValueKind::Flag) {
    // This flag takes words, while the other flags take 1 or 0. The key is lowered first, so its
    // spelling in the file does not matter.
    if (lowered_key(h.key) == "defaultstate") {
      out.push_back({"enabled", std::nullopt, std::nullopt, std::nullopt});
      out.push_back({"disabled", std::nullopt, std::nullopt, std::nullopt});
    } else {
      out.push_back({"1", "Enabled", std::nullopt, std::nullopt});
      out.push_back({"0", "Disabled", std::nullopt, std::nullopt});
    }
  } else if (row->value_kind == config::HeaderValueKind::GameTypes) {
    for (const auto& t : config::toc_game_types()) {
      out.push_back({std::string(t.name), std::string(t.description), std::nullopt, std::nullopt});
    }
  }
  return out;
}

}  // namespace

std::optional<std::string_view> interface_release_name(std::uint32_t version) {
  for (const auto& r : kReleaseRanges) {
    if (r.from <= version && version <= r.to) return r.name;
  }
  return std::nullopt;
}

std::optional<std::string> describe_interface_version(std::string_view piece) {
  piece = syntax::unicode::trim_white_space(piece);
  // This test must come before u32_value, which relies on it.
  if (piece.empty() || !parses_as_u32(piece)) return std::nullopt;
  std::string out = "`" + std::string(piece) + "`";
  // A number outside every range, such as 110200, is still shown, just without a release name.
  if (auto release = interface_release_name(u32_value(piece))) out += " \u2014 " + std::string(*release);
  return out;
}

std::optional<std::string> describe_game_type(std::string_view name) {
  for (const auto& t : config::toc_game_types()) {
    if (t.name == name) return "`" + std::string(t.name) + "` \u2014 " + std::string(t.description);
  }
  return std::nullopt;
}

std::optional<TocHoverText> toc_key_hover(std::string_view key) {
  const std::string k(key);
  // The table is asked first, so a known header gets its own text even if a later test would take
  // the key too. It also shows the table's spelling, while the other branches repeat the key as
  // given.
  if (const auto* row = config::find_known_header(key)) {
    return TocHoverText{"## " + std::string(row->name), std::string(row->description)};
  }
  if (config::is_custom_header_key(key)) {
    return TocHoverText{"## " + k + " (custom field)",
                        "Custom addon-specific metadata field. The `X-` prefix indicates a non-standard extension."};
  }
  if (config::is_localized_header_key(key)) {
    return TocHoverText{"## " + k + " (localized)",
                        "Locale-specific override. Displayed when the client's locale matches the suffix."};
  }
  if (core::flavor::is_interface_key(key)) {
    return TocHoverText{"## " + k + " (flavor-specific)",
                        "Interface version(s) for one game flavor, read by addon packagers that build per-flavor TOC "
                        "files from a single TOC. The game client reads only `## Interface:`."};
  }
  return std::nullopt;
}

std::optional<TocHoverText> toc_hover(const config::TocFile& toc, syntax::TextSize offset) {
  const config::TocLine* line = line_at(toc, offset);
  if (line == nullptr) return std::nullopt;
  if (const auto* h = std::get_if<config::TocHeader>(line)) {
    const bool in_key = h->key_range.start <= offset && offset <= h->key_range.end;
    const bool in_value = h->value_range.start <= offset && offset <= h->value_range.end;
    // Outside the value range the key is explained, which covers the marks before the key and the
    // gap after it. Where both ranges touch the offset, the key wins.
    if (in_key || !in_value) return toc_key_hover(h->key);
    return value_hover(*h);
  }
  if (const auto* f = std::get_if<config::TocFileLine>(line)) return file_line_hover(*f);
  return std::nullopt;
}

// Counts lines, not separators: `a\b\c.lua` adds one, and a path with both kinds adds one to each
// side. A tie, including a manifest without any paths, gives the backslash.
char preferred_path_separator(const config::TocFile& toc) {
  std::size_t slashes = 0;
  std::size_t backslashes = 0;
  for (const auto& line : toc.lines) {
    const auto* f = std::get_if<config::TocFileLine>(&line);
    if (f == nullptr) continue;
    if (f->path.find('/') != std::string::npos) ++slashes;
    if (f->path.find('\\') != std::string::npos) ++backslashes;
  }
  return slashes > backslashes ? '/' : '\\';
}

// Splits the typed text at its last separator. For `Libs\Ace` the prefix is `Libs\`, the folder
// listed is Libs, and new directories also end in a backslash. The fragment `Ace` does not filter
// the list; each label carries the prefix and replaces everything from start to cursor.
std::vector<TocCompletionItem> complete_toc_file_path(std::string_view text, syntax::TextSize start,
                                                      syntax::TextSize cursor, const std::filesystem::path& folder,
                                                      char default_separator) {
  // Keeps the subtraction from wrapping and substr from throwing when the offsets do not fit the
  // text.
  if (start > cursor || cursor > text.size()) return {};
  const std::string_view typed = text.substr(start, cursor - start);
  const std::size_t last = typed.find_last_of("/\\");
  std::string prefix;
  char separator = default_separator;
  if (last != std::string_view::npos) {
    prefix = std::string(typed.substr(0, last + 1));
    separator = typed[last];
  }
  std::string directory = prefix;
  std::replace(directory.begin(), directory.end(), '\\', '/');
  // A network or device path is never listed: a listing would contact the share it names.
  if (directory.starts_with("//")) return {};
  // Leading separators are dropped because joining a rooted path would discard the folder.
  // `/Libs/` becomes `Libs/`, and `/` alone becomes empty and lists the folder itself.
  directory.erase(0, directory.find_first_not_of('/') == std::string::npos ? directory.size()
                                                                          : directory.find_first_not_of('/'));
  std::error_code ec;
  std::filesystem::directory_iterator it(folder / directory, ec);
  // A directory that is absent or cannot be opened gives no items.
  if (ec) return {};
  std::vector<TocCompletionItem> out;
  const auto range = std::pair(start, cursor);
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const std::string name = platform::replace_invalid_utf8(it->path().filename().string());
    // A separate error code keeps a failed type query on one entry from ending the whole listing.
    std::error_code type_ec;
    if (it->is_directory(type_ec)) {
      out.push_back({prefix + name + separator, "Directory", std::nullopt, range});
      continue;
    }
    const std::size_t dot = name.rfind('.');
    // Skips names without a dot and names whose only dot comes first, such as `.lua`. The
    // extension is compared in lower case, so `Core.LUA` is offered.
    if (dot == std::string::npos || dot == 0) continue;
    const std::string extension = lowered_key(name.substr(dot + 1));
    if (extension != "lua" && extension != "xml") continue;
    out.push_back({prefix + name, "." + extension + " file", std::nullopt, range});
  }
  // Directory iteration has no fixed order. Labels sort by bytes, so capitals come before small
  // letters, and directories mix with files.
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.label < b.label; });
  return out;
}

std::vector<TocCompletionItem> toc_completion(const config::TocFile& toc, std::string_view text,
                                              syntax::TextSize offset,
                                              const std::optional<std::filesystem::path>& folder) {
  const config::TocLine* line = line_at(toc, offset);
  // An offset that no line holds is treated like a blank line: a new path starts there, so start
  // and cursor are the same and the folder itself is listed.
  if (line == nullptr || std::holds_alternative<config::TocBlank>(*line)) {
    if (!folder || offset > text.size()) return {};
    return complete_toc_file_path(text, offset, offset, *folder, preferred_path_separator(toc));
  }
  if (std::holds_alternative<config::TocComment>(*line)) return {};
  if (const auto* h = std::get_if<config::TocHeader>(line)) {
    // With a key at 3 to 8 and a value from 10, offset 8 offers header names, 9 nothing and 10 the
    // values.
    if (offset <= h->key_range.end) return header_name_items(toc);
    if (offset < h->value_range.start) return {};
    return value_items(*h);
  }
  // Blank, comment and header lines have returned by now; std::get would throw for any other kind,
  // so a new one needs its own branch above.
  const auto& f = std::get<config::TocFileLine>(*line);
  if (!folder) return {};
  // A line with tokens but no path yet starts its path at the cursor.
  const syntax::TextRange range = f.path.empty() ? syntax::TextRange{offset, offset} : f.path_range;
  for (const auto& t : f.tokens) {
    // Strictly inside a token nothing is offered; at either edge a path may still begin or end.
    if (t.range.start < offset && offset < t.range.end) return {};
  }
  if (offset < range.start || offset > range.end) return {};
  // Only the text up to the cursor is passed on, so the rest of the path is neither read nor
  // replaced.
  return complete_toc_file_path(text, range.start, offset, *folder, preferred_path_separator(toc));
}

// The cursor may be anywhere on the line, tokens included. The file must exist at the moment of
// the request; a failed disk query gives no target.
std::optional<std::filesystem::path> toc_definition(const config::TocFile& toc, syntax::TextSize offset,
                                                    const std::filesystem::path& folder) {
  const config::TocLine* line = line_at(toc, offset);
  const auto* f = line ? std::get_if<config::TocFileLine>(line) : nullptr;
  if (f == nullptr || f->path.empty() || !toc_line_names_plain_file(*f)) return std::nullopt;
  auto joined = toc_joined_path(f->path, folder);
  if (!joined) return std::nullopt;
  std::error_code ec;
  if (!std::filesystem::exists(*joined, ec) || ec) return std::nullopt;
  return joined;
}

}  // namespace orvane::server::toc
