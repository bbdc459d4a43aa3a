// Reading an add-on folder's TOC files: which TOC applies to which flavors,
// the files each lists (with their bracketed conditions and path variables),
// and the UI XML files those include.
#include "engine/config/addon_tocs.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <string_view>
#include <system_error>

#include "engine/config/file_text.hpp"
#include "engine/config/joined_paths.hpp"
#include "engine/xml_scan/xml_file_includes.hpp"
#include "syntax/unicode.hpp"

namespace orvane::engine::config {
namespace fs = std::filesystem;
using core::FlavorSet;

namespace {

// One readable TOC file. `suffix` is set only when the end of the file name is a known flavor
// suffix, and `suffix_flavors` has a meaning only then.
struct TocRecord {
  std::string text;
  std::string addon_name;
  std::optional<std::string> suffix;
  FlavorSet suffix_flavors;
};

struct NamedFlavor {
  std::string_view name;
  FlavorSet flavors;
};

constexpr NamedFlavor FAMILIES[] = {{"Mainline", FlavorSet(9)}, {"Classic", FlavorSet(6)}};
// Rows may share a flavor set, so one flavor can match several names: for `FlavorSet(2)` the names
// TBC, Wrath, Cata and Mists are each tried as a file.
constexpr NamedFlavor GAMES[] = {{"Standard", FlavorSet(1)}, {"Camelot", FlavorSet(8)}, {"Forever", FlavorSet(8)},
                                 {"Vanilla", FlavorSet(4)},  {"TBC", FlavorSet(2)},     {"Wrath", FlavorSet(2)},
                                 {"Cata", FlavorSet(2)},     {"Mists", FlavorSet(2)}};

using syntax::unicode::trim_white_space;

// Uses the fully trimmed view only to find where the text starts, so trailing white space stays.
// The empty case returns early, since an empty view need not point into `s` and the subtraction
// would then be meaningless.
std::string_view trim_start(std::string_view s) {
  std::string_view t = trim_white_space(s);
  if (t.empty()) return t;
  return s.substr(static_cast<std::size_t>(t.data() - s.data()));
}

// Lines split at LF, a CR before the LF dropped, trimmed.
template <class F>
void for_each_trimmed_line(std::string_view text, F&& fn) {
  std::size_t start = 0;
  // The bound includes the end of the text, so an empty text or one ending in LF still gives a
  // last empty line. The callbacks must accept empty lines.
  while (start <= text.size()) {
    std::size_t nl = text.find('\n', start);
    std::size_t end = nl == std::string_view::npos ? text.size() : nl;
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    fn(trim_white_space(line));
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
}

bool is_list_separator(char c) { return c == ',' || c == ' ' || c == '\t'; }

void add_names(std::string_view list, std::set<std::string>& out) {
  std::size_t i = 0;
  // Neighbouring separators give empty names, which are skipped: `A, B` is read as `A`, nothing,
  // `B`. The step past the separator also ends the loop once the last name reaches the end of the
  // list.
  while (i <= list.size()) {
    std::size_t j = i;
    while (j < list.size() && !is_list_separator(list[j])) ++j;
    std::string_view name = trim_white_space(list.substr(i, j - i));
    if (!name.empty()) out.emplace(name);
    i = j + 1;
  }
}

void scan_headers(std::string_view text, AddonFolderTocs& out) {
  for_each_trimmed_line(text, [&](std::string_view line) {
    if (!line.starts_with("##")) return;
    std::string_view r = trim_start(line.substr(2));
    // The colon is part of both tests, so the per-character header cannot be taken for the shorter
    // one. Both kinds feed the same set.
    if (r.starts_with("SavedVariablesPerCharacter:")) {
      add_names(r.substr(std::string_view("SavedVariablesPerCharacter:").size()), out.saved_variable_names);
    } else if (r.starts_with("SavedVariables:")) {
      add_names(r.substr(std::string_view("SavedVariables:").size()), out.saved_variable_names);
    }
    // Runs for each `##` line. Versions from several interface lines, and from several TOC files
    // of the folder, are joined into one set because `out` is shared by the calls.
    std::size_t colon = r.find(':');
    if (colon != std::string_view::npos) {
      std::string_view key = r.substr(0, colon);
      key = trim_white_space(key);  // leading white space is already gone
      if (core::flavor::is_interface_key(key))
        out.interface_flavors |= core::flavor::flavors_of_interface_versions(r.substr(colon + 1));
    }
  });
}

bool has_xml_extension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  // A name that is only `.xml` counts as having no extension.
  if (dot == std::string_view::npos || dot == 0) return false;
  std::string_view ext = name.substr(dot + 1);
  if (ext.size() != 3) return false;
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  return lower(ext[0]) == 'x' && lower(ext[1]) == 'm' && lower(ext[2]) == 'l';
}

// File lines may use backslashes, which are ordinary name characters on some platforms, so they
// are unified before paths are joined.
std::string to_forward_slashes(std::string_view s) {
  std::string out(s);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

// A file named by a TOC line, with the flavors left by the conditions of that line alone;
// `apply_record` narrows them by the file's headers.
struct FileEntry {
  fs::path path;
  FlavorSet flavors;
};

bool path_exists(const fs::path& p) {
  // The `error_code` form does not throw for a failed lookup and reports the file as absent.
  std::error_code ec;
  return fs::exists(p, ec);
}

// `path_text` must contain `variable`: otherwise `at` is `npos` and `replace` throws.
// `scan_file_line` checks this before it calls. Only the first occurrence is replaced.
void expand_variable(const fs::path& folder, const std::string& path_text, std::string_view variable,
                     std::span<const NamedFlavor> table, FlavorSet f, std::vector<FileEntry>& entries) {
  const std::size_t at = path_text.find(variable);
  for (const auto& row : table) {
    if (!row.flavors.intersects(f)) continue;
    std::string expanded = path_text;
    expanded.replace(at, variable.size(), row.name);
    fs::path p = path_join(folder, expanded);
    // Names are tried against the disk because several rows can match while only some of the files
    // exist. The entry keeps just the flavors that both the row and the line allow.
    if (path_exists(p)) entries.push_back(FileEntry{std::move(p), row.flavors & f});
  }
}

// One file line: bracketed conditions and path variables, then the entries.
void scan_file_line(const fs::path& folder, std::string_view line, std::vector<FileEntry>& entries) {
  std::string path_text;
  FlavorSet allowed;
  std::string excluded;
  std::size_t i = 0;
  // Copies the text between brackets into `path_text` and handles each bracket by its first word.
  // For `Foo.lua [AllowLoadGameType x]` the path text is `Foo.lua ` and the condition goes to
  // `allowed`. A `[` without a closing `]` ends the loop, and the rest of the line is then kept as
  // path text.
  while (i < line.size()) {
    const std::size_t open = line.find('[', i);
    if (open == std::string_view::npos) break;
    const std::size_t close = line.find(']', open + 1);
    if (close == std::string_view::npos) break;
    path_text.append(line.substr(i, open - i));
    const std::string_view content = trim_white_space(line.substr(open + 1, close - open - 1));
    std::size_t word_end = 0;
    while (word_end < content.size()) {
      auto d = syntax::unicode::decode_utf8_at(content, word_end);
      if (syntax::unicode::is_white_space(d.code_point)) break;
      // A decode length of zero still moves on by one byte, so malformed text cannot stall the
      // loop.
      word_end += d.length == 0 ? 1 : d.length;
    }
    const std::string_view word = content.substr(0, word_end);
    const std::string_view rest = content.substr(word_end);
    // Path variables stay in the path with their brackets, because the expansion below searches
    // for them in that form. Brackets with an unlisted word are dropped from the path and have no
    // effect.
    if (word == "Game" || word == "TextLocale" || word == "Family") {
      path_text.append(line.substr(open, close - open + 1));
    } else if (word == "AllowLoadGameType") {
      allowed |= core::flavor::parse_allowed_game_types(rest);
    } else if (word == "ExcludeLoadGameType") {
      // Exclusions are collected as text and parsed once after the loop; the space keeps the words
      // of two brackets apart.
      excluded.push_back(' ');
      excluded.append(rest);
    }
    i = close + 1;
  }
  path_text.append(line.substr(std::min(i, line.size())));

  // An empty `allowed` stands for no allow condition and starts from all flavors. Exclusions are
  // taken off afterwards, so they win over an allow condition for the same flavor.
  const FlavorSet f = (allowed.empty() ? FlavorSet::all() : allowed) & ~core::flavor::parse_load_game_types(excluded);
  const std::string text = to_forward_slashes(trim_white_space(path_text));
  if (text.find("[Family]") != std::string::npos) {
    expand_variable(folder, text, "[Family]", FAMILIES, f, entries);
  } else if (text.find("[Game]") != std::string::npos) {
    expand_variable(folder, text, "[Game]", GAMES, f, entries);
  } else {
    // A plain path is entered without a look at the disk, unlike an expanded one.
    entries.push_back(FileEntry{path_join(folder, text), f});
  }
}

// Text of a UI XML file, or nothing when it cannot be used.
std::optional<std::string> read_xml_text(const fs::path& p) {
  auto read = read_text_file_strict(p);
  if (auto* s = std::get_if<std::string>(&read)) return std::move(*s);
  return std::nullopt;
}

// Gives the flavors `e` to the entry and to every file reached from it through XML includes. With
// `A.xml` including `B.xml`, which includes `C.lua`, all three get `e`. The work list replaces
// recursion, so long include chains do not use up the stack.
void record_file(const FileEntry& entry, FlavorSet e, PathMap<FlavorSet>& file_flavors) {
  std::vector<fs::path> work{entry.path};
  // Stops include cycles. It is new for each call on purpose: a file reached again from another
  // entry must be visited again to gain that entry's flavors.
  PathSet visited;
  while (!work.empty()) {
    fs::path p = std::move(work.back());
    work.pop_back();
    if (!visited.insert(p).second) continue;
    if (has_xml_extension(path_final_component(p.native()))) {
      if (auto text = read_xml_text(p)) {
        // Includes are resolved against the folder of the XML file that names them, not the add-on
        // folder.
        for (auto& inc : xml_include_path(xml_scan::xml_file_includes(*text), path_parent(p))) work.push_back(std::move(inc));
      }
    }
    // Joins with what earlier entries gave, and also runs for an XML file that could not be read.
    file_flavors[p] |= e;
  }
}

void apply_record(const fs::path& folder, const TocRecord& record, FlavorSet applicable,
                  PathMap<FlavorSet>& file_flavors) {
  FlavorSet header_allowed;
  std::string header_excluded;
  // Entries are only collected during the walk, since a header further down the TOC restricts the
  // file lines above it as well.
  std::vector<FileEntry> entries;
  for_each_trimmed_line(record.text, [&](std::string_view line) {
    if (line.empty()) return;
    if (line[0] == '#') {
      // A single `#` is a comment; only `##` lines are headers.
      if (!line.starts_with("##")) return;
      std::string_view r = trim_start(line.substr(2));
      if (r.starts_with("AllowLoadGameType:")) {
        // 18 is the length of `AllowLoadGameType:` with its colon, and the 20 below that of
        // `ExcludeLoadGameType:`. Both must change together with the text they skip.
        header_allowed |= core::flavor::parse_allowed_game_types(r.substr(18));
      } else if (r.starts_with("ExcludeLoadGameType:")) {
        header_excluded.push_back(' ');
        header_excluded.append(r.substr(20));
      }
      return;
    }
    scan_file_line(folder, line, entries);
  });
  FlavorSet t = header_allowed.empty() ? applicable : applicable & header_allowed;
  t &= ~core::flavor::parse_load_game_types(header_excluded);
  // Leaves before any XML file is opened when the headers rule out each flavor this TOC could
  // serve.
  if (t.empty()) return;
  for (const auto& entry : entries) {
    const FlavorSet e = entry.flavors & t;
    if (!e.empty()) record_file(entry, e, file_flavors);
  }
}

}  // namespace

// Reads all TOC files first and applies them after, since the flavors a TOC serves depend on its
// siblings. A folder that cannot be opened gives an empty result with `has_toc` false.
AddonFolderTocs read_addon_folder_tocs(const fs::path& folder) {
  AddonFolderTocs out;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return out;
  std::vector<fs::path> tocs;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const std::string name = it->path().filename().native();
    const std::size_t dot = name.rfind('.');
    // The extension must be lower-case `toc`, and a file named just `.toc` is skipped.
    if (name == ".." || dot == std::string::npos || dot == 0 || name.substr(dot + 1) != "toc") continue;
    tocs.push_back(it->path());
  }
  // Directory order is unspecified; sorting makes the order of records and read failures
  // repeatable.
  std::sort(tocs.begin(), tocs.end());

  std::vector<TocRecord> records;
  for (const auto& path : tocs) {
    auto read = read_text_file_strict(path);
    if (auto* err = std::get_if<FileReadError>(&read)) {
      // A failure without a message is passed over silently. Either way the file does not count
      // towards `has_toc`.
      if (auto message = unreadable_message(path, *err))
        out.read_failures.push_back(ConfigReadFailure{path, *message});
      continue;
    }
    const std::string name = path.filename().native();
    const std::string stem = name.substr(0, name.rfind('.'));
    if (!is_valid_utf8(stem)) continue;
    TocRecord record;
    record.text = std::move(std::get<std::string>(read));
    record.addon_name = stem;
    const std::size_t us = stem.rfind('_');
    // `Foo_Bar.toc` belongs to the add-on `Foo` only if `Bar` is a known suffix; otherwise the
    // add-on is called `Foo_Bar`. A stem that starts with its only underscore stays whole, so the
    // name is never empty.
    if (us != std::string::npos && us > 0) {
      if (auto f = core::flavor::flavors_of_toc_suffix(std::string_view(stem).substr(us + 1))) {
        record.addon_name = stem.substr(0, us);
        record.suffix = stem.substr(us + 1);
        record.suffix_flavors = *f;
      }
    }
    // Saved variables and interface versions are taken from each readable TOC, even one that later
    // turns out to apply to no flavor.
    scan_headers(record.text, out);
    out.has_toc = true;
    records.push_back(std::move(record));
  }

  // Group by add-on name; the applicable flavors depend on the siblings.
  std::map<std::string, std::vector<const TocRecord*>> groups;
  // The groups point into `records`, so nothing may be added to that vector from here on.
  for (const auto& r : records) groups[r.addon_name].push_back(&r);
  for (const auto& [name, group] : groups) {
    FlavorSet suffixed;
    for (const TocRecord* r : group)
      if (r->suffix) suffixed |= r->suffix_flavors;
    for (const TocRecord* r : group) {
      FlavorSet applicable;
      if (!r->suffix) {
        // A TOC without suffix is the fallback for the flavors no suffixed sibling names: if those
        // cover `FlavorSet(6)`, it gets all the others, and if they cover everything it is not
        // used.
        if (suffixed == FlavorSet::all()) continue;
        applicable = FlavorSet::all() & ~suffixed;
      } else {
        std::vector<std::optional<std::string_view>> others;
        for (const TocRecord* o : group)
          if (o != r && o->suffix) others.emplace_back(*o->suffix);
        // Where suffixes overlap, flavors that `covered_flavors` assigns to the siblings are taken
        // off, and a TOC left with none is skipped.
        applicable = r->suffix_flavors & ~core::flavor::covered_flavors(others, *r->suffix);
        if (applicable.empty()) continue;
      }
      apply_record(folder, *r, applicable, out.file_flavors);
    }
  }
  // A file that loads in all flavors has no restriction to record. This must wait until all groups
  // are applied, because the sets grow as further TOC files list the same path.
  std::erase_if(out.file_flavors, [](const auto& kv) { return kv.second == FlavorSet::all(); });
  return out;
}

void ConfigSet::add_addon_folder(const fs::path& folder) {
  AddonFolderTocs tocs = read_addon_folder_tocs(folder);
  if (tocs.has_toc) addon_folders_.insert(folder);
  // An empty set means no interface version was understood, so nothing is stored for the folder.
  if (!tocs.interface_flavors.empty()) addon_folder_flavors_.insert_or_assign(folder, tocs.interface_flavors);
  for (const auto& name : tocs.saved_variable_names) {
    // Wildcard names need matching and not lookup, so they are kept in a list apart from the exact
    // names.
    if (is_wildcard_name(name)) {
      toc_globals_.wildcards.push_back(name);
    } else {
      toc_globals_.exact.insert(name);
    }
  }
  // Replaces what an earlier folder stored for the same path; flavors are joined only within one
  // folder's read.
  for (auto& [path, flavors] : tocs.file_flavors) toc_file_flavors_.insert_or_assign(path, flavors);
  for (auto& failure : tocs.read_failures) record_read_failure(std::move(failure));
}

}  // namespace orvane::engine::config
