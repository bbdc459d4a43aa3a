// Strict reading, rejection messages with ranges, unknown settings, and the
// conversion of a RawConfig into RootSettings.
#include "engine/config/report/parse_and_validate.hpp"

#include <algorithm>
#include <limits>

#include "engine/config/file_text.hpp"
#include "engine/config/path_key.hpp"
#include "engine/config/path_patterns.hpp"
#include "engine/diagnostic_codes/codes.hpp"
#include "platform/log.hpp"
#include "syntax/unicode.hpp"

namespace orvane::engine::config {
namespace {

// Turns the text of one configuration file into settings and a report of what the user should hear
// about it. parse_and_validate reads the file and passes the text to parse_and_validate_text,
// which scans key and value positions, reads the record, then converts it. Positions and record
// come from separate passes over the same text and are joined by setting path when a message needs
// a range. A rejected text gives a load error and no converted settings, while unknown names
// become problems and the rest still takes effect. Diagnostic codes are only collected here, and
// check_diagnostic_code judges them later.
constexpr std::string_view LOG_TARGET = "orvane_analysis::config";

using syntax::TextRange;
using syntax::TextSize;

// The narrowing loses nothing as long as the text is shorter than the largest TextSize, which
// parse_and_validate_text checks before any range is built.
TextRange range_of(std::size_t start, std::size_t end) {
  return TextRange{static_cast<TextSize>(start), static_cast<TextSize>(end)};
}

bool is_space_byte(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Matches bytes of the form 10xxxxxx, which in UTF-8 never start a character.
bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Byte offset of the reader's (line, column).
std::size_t offset_of(std::string_view text, std::uint32_t line, std::uint32_t column) {
  std::size_t s = 0;
  for (std::uint32_t l = 1; l < std::max<std::uint32_t>(line, 1) && s < text.size(); ++l) {
    const std::size_t nl = text.find('\n', s);
    s = nl == std::string_view::npos ? text.size() : nl + 1;
  }
  // Column 0 means the byte just before the line, so the newline that ends the previous one; on
  // the first line it stays at 0.
  std::size_t offset = column >= 1 ? s + column - 1 : (s == 0 ? 0 : s - 1);
  // A place past the end becomes the end itself, and one inside a multi-byte character moves back
  // to its first byte so that no range starts in the middle of a character.
  offset = std::min(offset, text.size());
  while (offset < text.size() && offset > 0 && is_continuation(text[offset])) --offset;
  return offset;
}

// A decoded length of 0 counts as 1, so the marked range is never empty and still covers the
// offending byte.
std::size_t utf8_length_at(std::string_view text, std::size_t offset) {
  auto d = syntax::unicode::decode_utf8_at(text, offset);
  return d.length == 0 ? 1 : d.length;
}

// The smallest recorded key or value range containing the lookup position.
struct BestRange {
  TextRange range;
  // Points into the records of the ValuePositions that was searched, so it is valid only while
  // that object lives.
  const ValuePosition* owner = nullptr;
  bool is_value = false;
};

std::optional<BestRange> innermost_at(const ValuePositions& positions, std::size_t pos) {
  std::optional<BestRange> best;
  // Ranges are half-open, so a position equal to the end is outside. The comparison is strict:
  // among ranges of equal length the first one considered stays, and a record's key is considered
  // before its value.
  auto consider = [&](TextRange r, const ValuePosition& p, bool is_value) {
    if (!(r.start <= pos && pos < r.end)) return;
    if (!best || r.len() < best->range.len()) best = BestRange{r, &p, is_value};
  };
  for (const auto& p : positions.records()) {
    if (p.key_range) consider(*p.key_range, p, false);
    consider(p.value_range, p, true);
  }
  return best;
}

ConfigLoadError load_error_from(std::string_view text, const JsonReadError& error,
                                const ValuePositions& positions) {
  ConfigLoadError out;
  out.message = error.message;
  const std::size_t offset = offset_of(text, error.line, error.column);

  if (error.data_error) {
    // The reader places such an error at the last byte it consumed, which can be a separator
    // before the value at fault. With the offset on the colon of "a": 5, the lookup passes the
    // colon and the space and lands on the 5. The offset itself stays as it was for the cases
    // further down.
    std::size_t lookup = offset;
    if (lookup < text.size()) {
      const char c = text[lookup];
      if (c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == ',' || c == ':' || c == '[') {
        lookup = offset + 1;
        while (lookup < text.size() && is_space_byte(text[lookup])) ++lookup;
      }
    }
    if (auto best = innermost_at(positions, lookup)) {
      out.range = best->range;
      // Only a value gets its setting path in front of the message; a key range and the node
      // numbered 0 leave the message alone.
      if (best->is_value && best->owner->path_node != 0)
        out.message = format_setting_path(positions.path_of(best->owner->path_node)) + ": " + out.message;
      return out;
    }
  }

  // Reached by syntax errors, and by data errors whose lookup hit no recorded range. The bytes at
  // the error place decide whether a comment was written there, and if so the reader's message is
  // replaced.
  const std::string_view rest = text.substr(offset);
  if (rest.starts_with("//")) {
    out.message = "comments aren't allowed: " + std::string(CONFIG_FILE_NAME) + " is plain JSON";
    // A line comment is marked up to its newline, without it, or to the end of the text.
    const std::size_t nl = text.find('\n', offset);
    out.range = range_of(offset, nl == std::string_view::npos ? text.size() : nl);
  } else if (rest.starts_with("/*")) {
    out.message = "comments aren't allowed: " + std::string(CONFIG_FILE_NAME) + " is plain JSON";
    const std::size_t close = text.find("*/", offset + 2);
    out.range = range_of(offset, close == std::string_view::npos ? text.size() : close + 2);
  } else {
    // For a trailing comma the reader stops at the closing bracket, but the comma is what has to
    // go. In "[1, ]" the offset is 4, the walk back over the space gives before = 3, and the range
    // 2 to 3 marks the comma.
    std::size_t before = offset;
    while (before > 0 && is_space_byte(text[before - 1])) --before;
    if (error.message.starts_with("trailing comma") && before > 0 && text[before - 1] == ',') {
      out.range = range_of(before - 1, before);
    } else if (offset >= text.size() || text[offset] == '\n' || text[offset] == '\r') {
      // There is no visible character to mark at the end of a line or of the text, so the range is
      // empty.
      out.range = range_of(offset, offset);
    } else {
      out.range = range_of(offset, offset + utf8_length_at(text, offset));
    }
  }
  return out;
}

const ValuePosition* find_position(const ValuePositions& positions, const SettingPath& path) {
  return positions.first_with_path(path);
}

// Gives a default range when the path has no recorded position, so callers can build a message
// without checking.
TextRange value_range_at(const ValuePositions& positions, const SettingPath& path) {
  const ValuePosition* p = find_position(positions, path);
  return p ? p->value_range : TextRange{};
}

void record_code_list(const std::optional<StringList>& list, std::string_view key,
                      const ValuePositions& positions, std::set<std::string>& into,
                      ConfigReport& report) {
  if (!list) return;
  for (std::size_t i = 0; i < list->size(); ++i) {
    const std::string& code = (*list)[i];
    // The set merges repeated codes, but every occurrence adds its own reference, so a code listed
    // twice is reported at both places.
    into.insert(code);
    report.code_references.push_back(CodeReference{
        code, value_range_at(positions, SettingPath{std::string("diagnostics"), std::string(key), i})});
  }
}

// Names must match exactly, in lower case; "information" is accepted as a second spelling of
// "info".
std::optional<std::uint32_t> severity_number(std::string_view name) {
  if (name == "error") return 1;
  if (name == "warning") return 2;
  if (name == "info" || name == "information") return 3;
  if (name == "hint") return 4;
  return std::nullopt;
}

// Rebuilt from its components: repeated separators and "." vanish, ".." stays.
std::filesystem::path rebuild_from_components(const std::filesystem::path& p) {
  std::string out;
  for (auto c : path_components(p.native())) {
    if (c == ".") continue;
    // A separator is added only when the text so far doesn't already end in one, so a leading "/"
    // isn't doubled.
    if (!out.empty() && out.back() != '/') out.push_back('/');
    out.append(c);
  }
  return std::filesystem::path(out);
}

}  // namespace

std::uint32_t line_of_offset(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  return 1 + static_cast<std::uint32_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

// Takes the record by value so that lists and entries can be moved out of it. Bad names are added
// to the report and skipped; nothing here stops the conversion.
RootSettings convert_raw_config(const std::filesystem::path& root, RawConfig raw,
                                const ValuePositions& positions, ConfigReport& report) {
  RootSettings s;
  if (raw.ignore) s.ignore_patterns = std::move(*raw.ignore);

  if (raw.library) {
    // The root is normalized in the same way as each entry, because the containment test below
    // compares the two results.
    const std::filesystem::path r = normalize_path_lexically(root);
    for (auto& entry : *raw.library) {
      // An absolute entry is kept as written and counts as outside, even if it lies below the
      // root.
      if (!entry.empty() && entry[0] == '/') {
        s.library_outside.push_back(std::move(entry));
        continue;
      }
      const std::filesystem::path p = normalize_path_lexically(path_join(root, entry));
      if (path_contains(r, p)) {
        // An inside entry keeps its own text, an outside one is stored as the full resolved path.
        // With root /w/addon, "libs" stays "libs", and "../shared" becomes "/w/shared".
        s.library_inside.push_back(std::move(entry));
      } else {
        s.library_outside.push_back(path_text_lossy(p));
      }
    }
  }

  if (raw.diagnostics) {
    auto& d = *raw.diagnostics;
    record_code_list(d.disable, "disable", positions, s.disabled_codes, report);
    record_code_list(d.enable, "enable", positions, s.enabled_codes, report);
    if (d.severity) {
      for (const auto& [code, name] : *d.severity) {
        const ValuePosition* p =
            find_position(positions, SettingPath{std::string("diagnostics"), std::string("severity"), code});
        // The reference is recorded before the severity name is looked at, so an unknown code is
        // still found when its severity is wrong as well. It points at the key, while the severity
        // problem points at the value.
        report.code_references.push_back(CodeReference{code, p && p->key_range ? *p->key_range : TextRange{}});
        if (auto n = severity_number(name)) {
          s.severity_overrides[code] = *n;
        } else {
          report.problems.push_back(ConfigProblem{
              "unknown severity '" + name + "' (the severities are error, warning, info and hint)",
              p ? p->value_range : TextRange{}});
        }
      }
    }
  }

  if (raw.globals) {
    auto& g = *raw.globals;
    if (g.read) s.read_globals = GlobalNameSet::from_names(*g.read);
    if (g.write) s.write_globals = GlobalNameSet::from_names(*g.write);
    s.allow_slash_commands = tristate_from(g.allow_slash_commands);
    s.allow_binding_globals = tristate_from(g.allow_binding_globals);
  }

  if (raw.flavors) {
    for (std::size_t i = 0; i < raw.flavors->size(); ++i) {
      const std::string& name = (*raw.flavors)[i];
      if (auto f = core::flavor::parse_config_flavor(name)) {
        // Known flavors are combined, so one unknown name costs only its own entry.
        s.flavors |= *f;
      } else {
        report.problems.push_back(ConfigProblem{
            "unknown flavor '" + name + "' (the flavors are retail, classic, classic_era and forever)",
            value_range_at(positions, SettingPath{std::string("flavors"), i})});
      }
    }
  }

  if (raw.plugins) {
    // Plugin entries keep "..", unlike library entries, which are normalized.
    for (const auto& entry : *raw.plugins) s.plugin_paths.push_back(rebuild_from_components(path_join(root, entry)));
  }

  s.framexml = tristate_from(raw.framexml);
  if (raw.inference) {
    s.backward_param_types = tristate_from(raw.inference->backward_param_types);
    s.correlated_return_overloads = tristate_from(raw.inference->correlated_return_overloads);
    s.implicit_protected_prefix = tristate_from(raw.inference->implicit_protected_prefix);
  }
  if (raw.hint) {
    const auto& h = *raw.hint;
    s.hint_enable = tristate_from(h.enable);
    s.hint_parameter_names = tristate_from(h.parameter_names);
    s.hint_variable_types = tristate_from(h.variable_types);
    s.hint_function_return_types = tristate_from(h.function_return_types);
    s.hint_for_variable_types = tristate_from(h.for_variable_types);
    s.hint_parameter_types = tristate_from(h.parameter_types);
    s.hint_chained_return_types = tristate_from(h.chained_return_types);
  }
  if (raw.code_lens) {
    const auto& c = *raw.code_lens;
    s.code_lens_enable = tristate_from(c.enable);
    s.code_lens_references = tristate_from(c.references);
    s.code_lens_implementations = tristate_from(c.implementations);
    s.code_lens_overrides = tristate_from(c.overrides);
  }
  if (raw.completion) {
    s.completion_snippets = tristate_from(raw.completion->snippets);
    s.completion_call_snippets = tristate_from(raw.completion->call_snippets);
  }
  if (raw.editor) s.auto_insert_end = tristate_from(raw.editor->auto_insert_end);
  // Absent, null and false all end up as false here; the other switches go through tristate_from
  // instead.
  s.addon_root = raw.addon_root.value_or(false);
  return s;
}

ConfigLoaded parse_and_validate_text(const std::filesystem::path& root, const std::filesystem::path& path,
                                     std::string text) {
  ConfigLoaded out;
  out.report.path = path;
  out.report.text = std::move(text);
  // The view must be taken from the text stored in the report, since the parameter has been moved
  // from.
  const std::string_view t = out.report.text;

  if (t.size() >= std::numeric_limits<syntax::TextSize>::max()) {
    out.report.load_error = ConfigLoadError{"the file is too large to be a configuration file", {}, ConfigFallback::defaults()};
  } else {
    // Scanned before reading, because the positions are needed for a load error as well as for
    // problems.
    const ValuePositions positions = scan_value_positions(t);
    std::vector<SettingPath> unknown;
    const UnknownKeySink record_unknown_setting = [&unknown](const ReaderPathLink& link) {
      // The link is turned into a path of its own at once, because the chain of links lives on the
      // reader's stack and is gone after the read.
      unknown.push_back(setting_path_from_reader_path(link));
    };
    RawConfigReading reading = read_raw_config(t, record_unknown_setting);
    if (reading.error) {
      out.report.load_error = load_error_from(t, *reading.error, positions);
      out.report.load_error->fallback = ConfigFallback::defaults();
    } else {
      // Unknown settings are reported only when the whole text was read; after a load error the
      // collected ones are dropped.
      for (const auto& u : unknown) {
        const ValuePosition* p = find_position(positions, u);
        out.report.problems.push_back(ConfigProblem{"unknown setting '" + format_setting_path(u) + "'",
                                                    p && p->key_range ? *p->key_range : TextRange{}});
      }
      out.settings = convert_raw_config(root, std::move(*reading.config), positions, out.report);
      return out;
    }
  }

  // Both rejecting branches have set the load error by now, and the accepted case has already
  // returned.
  const auto& err = *out.report.load_error;
  platform::log_at(platform::LogLevel::Warn, LOG_TARGET, "failed to load {}: {} (line {})", path.string(),
                   err.message, line_of_offset(t, err.range.start));
  return out;
}

ConfigFileOutcome parse_and_validate(const std::filesystem::path& root) {
  const std::filesystem::path path = path_join(root, CONFIG_FILE_NAME);
  auto read = read_text_file_lossy(path);
  if (auto* err = std::get_if<FileReadError>(&read)) {
    // Not every read error is reported: when unreadable_message has nothing to say, the file
    // counts as missing.
    if (auto message = unreadable_message(path, *err)) return ConfigUnreadable{path, *message};
    return ConfigMissing{};
  }
  return parse_and_validate_text(root, path, std::move(std::get<std::string>(read)));
}

std::vector<ConfigProblem> check_diagnostic_code(const ConfigReport& report,
                                                 std::span<const std::string> extra_codes) {
  // Works on a copy, so the report stays unchanged and can be checked again with other extra
  // codes.
  std::vector<ConfigProblem> out = report.problems;
  for (const auto& ref : report.code_references) {
    const bool known = diagnostic_codes::find_diagnostic_code(ref.code) != nullptr ||
                       std::find(extra_codes.begin(), extra_codes.end(), ref.code) != extra_codes.end();
    if (!known) out.push_back(ConfigProblem{"unknown diagnostic code '" + ref.code + "'", ref.range});
  }
  // Sorts by start, then by end. With equal ranges the report's own problems stay ahead of the
  // unknown codes appended above.
  std::stable_sort(out.begin(), out.end(), [](const ConfigProblem& a, const ConfigProblem& b) {
    return a.range.start != b.range.start ? a.range.start < b.range.start : a.range.end < b.range.end;
  });
  return out;
}

// Consults only the outside entries; inside entries play no part in the answer. The same folding
// is applied to the entries and to the path, since folding one side alone would make "c:" and "C:"
// differ.
bool RootSettings::is_library_path(const RootSettings& settings, const std::filesystem::path& path) {
  if (settings.library_outside.empty()) return false;
  // Drive-letter folding keeps patterns written on another platform usable.
  auto fold = [](std::string s) {
    if (s.size() >= 2 && s[1] == ':' && ((s[0] >= 'a' && s[0] <= 'z') || (s[0] >= 'A' && s[0] <= 'Z'))) {
      if (s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
    }
    return s;
  };
  std::vector<std::string> entries;
  entries.reserve(settings.library_outside.size());
  for (const auto& e : settings.library_outside) entries.push_back(fold(e));
  return path_matches_patterns(entries, std::filesystem::path(fold(path_text_lossy(path))));
}

}  // namespace orvane::engine::config
