// The command-line parser behind the grammar.
#include "cli/arg_parser.hpp"

#include <algorithm>

namespace orvane::cli {

namespace {

// Turns the argument list into matches, a help text or a usage error, and prints nothing itself.
// `parse_args` settles the first word: root help, the `help` command or a subcommand, whose
// remaining words go to `parse_subcommand`. That one reads from left to right and returns at the
// first error, then checks for required arguments and last fills in defaults. Help and most errors
// build their usage line with the same function, so the two agree.
constexpr const char* kHelpFlagHelp = "Print help";
constexpr const char* kHelpCommandHelp = "Print this message or the help of the given subcommand(s)";

// Invalid UTF-8 sequences become U+FFFD so messages stay printable text.
std::string lossy_utf8(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char c = p[i];
    // A length of 0 marks a byte that cannot start a sequence, such as a stray continuation byte.
    std::size_t len = 0;
    unsigned min = 0;
    unsigned cp = 0;
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      // `min` is the smallest code point that needs this length, which rules out overlong forms.
      // The bytes C0 AF decode to 0x2F, below 0x80, so each of them is replaced.
      len = 2, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4, cp = c & 0x07, min = 0x10000;
    }
    // Checked before the continuation bytes are read, so a sequence cut off at the end of the
    // string is never read past it.
    bool ok = len != 0 && i + len <= n;
    for (std::size_t k = 1; ok && k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) ok = false;
      else cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    ok = ok && cp >= min && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    if (ok) {
      out.append(s, i, len);
      i += len;
    } else {
      out += "\xEF\xBF\xBD";
      // Only one byte is skipped, so text after a broken lead byte survives: E2 followed by "A"
      // gives U+FFFD and then "A".
      ++i;
    }
  }
  return out;
}

bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

std::string arg_display(const ArgDef& a) {
  switch (a.kind) {
    case ArgKind::Flag: return "--" + a.long_name;
    case ArgKind::Option: return "--" + a.long_name + " <" + a.value_name + ">";
    case ArgKind::Positional: return "<" + a.value_name + ">" + (a.multiple ? "..." : "");
  }
  return a.id;
}

// Required options come before the positionals, whatever the order of definition; optional ones
// are covered by [OPTIONS]. A required `--out` and an optional repeatable PATH give "[OPTIONS]
// --out <FILE> [PATH]...".
std::string usage_line(const CommandDef& cmd, const std::string& path, bool is_root) {
  std::string out = path;
  if (is_root) {
    if (!cmd.subcommands.empty()) out += " [COMMAND]";
    return out;
  }
  out += " [OPTIONS]";  // -h/--help is always there
  for (const ArgDef& a : cmd.args) {
    if (a.kind != ArgKind::Positional && a.required) out += " " + arg_display(a);
  }
  for (const ArgDef& a : cmd.args) {
    if (a.kind != ArgKind::Positional) continue;
    if (a.required) out += " " + arg_display(a);
    else out += " [" + a.value_name + "]" + (a.multiple ? "..." : "");
  }
  return out;
}

std::string error_text(const std::string& message, const CommandDef& cmd, const std::string& path, bool is_root) {
  return "error: " + message + "\n\nUsage: " + usage_line(cmd, path, is_root) +
         "\n\nFor more information, try '--help'.\n";
}

void append_table(std::string& out, const std::vector<std::pair<std::string, std::string>>& rows) {
  std::size_t width = 0;
  for (const auto& r : rows) width = std::max(width, r.first.size());
  for (const auto& r : rows) {
    out += "  " + r.first;
    // Pads to the widest first column plus two spaces: beside a 10-byte entry, a 9-byte one gets
    // three. Rows without help text get no trailing spaces.
    if (!r.second.empty()) out += std::string(width - r.first.size() + 2, ' ') + r.second;
    out += "\n";
  }
}

// The usage error of a value that `def` refuses, or nothing when it takes the value.
std::optional<UsageError> refused_value(const ArgDef& def, const std::string& value);

std::string join(const std::vector<std::string>& items, const char* sep) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += sep;
    out += items[i];
  }
  return out;
}

std::optional<UsageError> refused_value(const ArgDef& def, const std::string& value) {
  if (!def.refuse) return std::nullopt;
  auto reason = def.refuse(value);
  if (!reason) return std::nullopt;
  return UsageError{"error: invalid value '" + lossy_utf8(value) + "' for '" + arg_display(def) + "': " + *reason +
                    "\n\nFor more information, try '--help'.\n"};
}

// The result points into `root`, so it is valid only while that definition lives and its list is
// unchanged.
const CommandDef* find_subcommand(const CommandDef& root, const std::string& name) {
  for (const CommandDef& c : root.subcommands) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

ParseOutcome parse_subcommand(const CommandDef& cmd, const std::string& path, const std::vector<std::string>& argv,
                              std::size_t start) {
  ArgMatches m;
  m.subcommand = cmd.name;
  // Positionals are filled in the order of their definition.
  std::vector<const ArgDef*> positionals;
  for (const ArgDef& a : cmd.args) {
    if (a.kind == ArgKind::Positional) positionals.push_back(&a);
  }
  auto fail = [&](const std::string& message) { return UsageError{error_text(message, cmd, path, false)}; };
  std::size_t next_positional = 0;
  bool only_positional = false;
  for (std::size_t i = start; i < argv.size(); ++i) {
    const std::string& arg = argv[i];
    if (!only_positional && arg == "--") {
      only_positional = true;
      continue;
    }
    // A lone "-" or a negative number also lands here and is refused, unless "--" came before it.
    if (!only_positional && starts_with(arg, "-")) {
      // Help wins over missing required arguments, but not over an error further left: in `--out
      // -h` the option lacks its value, and that is reported first.
      if (arg == "-h" || arg == "--help") return HelpRequest{render_help(cmd, path, false)};
      if (!starts_with(arg, "--")) return fail("unexpected argument '" + lossy_utf8(arg) + "' found");
      const std::size_t eq = arg.find('=');
      // Splits at the first equals sign only, so "--out=a=b" gives the name "out" and the value
      // "a=b".
      const std::string name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
      const ArgDef* def = nullptr;
      for (const ArgDef& a : cmd.args) {
        if (a.kind != ArgKind::Positional && a.long_name == name) def = &a;
      }
      if (def == nullptr) return fail("unexpected argument '--" + lossy_utf8(name) + "' found");
      const bool seen = m.values.count(def->id) != 0;
      if (seen && !def->multiple) return fail("the argument '" + arg_display(*def) + "' cannot be used multiple times");
      if (def->kind == ArgKind::Flag) {
        if (eq != std::string::npos) {
          return fail("unexpected value '" + lossy_utf8(arg.substr(eq + 1)) + "' for '" + arg_display(*def) +
                      "' found; no more were expected");
        }
        m.values[def->id].push_back("true");
        continue;
      }
      std::string value;
      if (eq != std::string::npos) {
        value = arg.substr(eq + 1);
      } else if (i + 1 < argv.size() && !starts_with(argv[i + 1], "-")) {
        value = argv[++i];
      } else {
        return fail("a value is required for '" + arg_display(*def) + "' but none was supplied");
      }
      if (!def->possible_values.empty() &&
          std::find(def->possible_values.begin(), def->possible_values.end(), value) == def->possible_values.end()) {
        return UsageError{"error: invalid value '" + lossy_utf8(value) + "' for '" + arg_display(*def) +
                          "'\n  [possible values: " + join(def->possible_values, ", ") +
                          "]\n\nFor more information, try '--help'.\n"};
      }
      if (auto refused = refused_value(*def, value)) return std::move(*refused);
      m.values[def->id].push_back(std::move(value));
      continue;
    }
    if (next_positional >= positionals.size()) return fail("unexpected argument '" + lossy_utf8(arg) + "' found");
    const ArgDef* def = positionals[next_positional];
    if (auto refused = refused_value(*def, arg)) return std::move(*refused);
    m.values[def->id].push_back(arg);
    // A repeatable positional never moves on, so it takes all the remaining words, and one defined
    // after it would get none.
    if (!def->multiple) ++next_positional;
  }
  // Gathers every missing argument so that one error names them all. This runs before the defaults
  // are filled in, so a default does not satisfy a required argument.
  std::vector<std::string> missing;
  for (const ArgDef& a : cmd.args) {
    if (a.required && m.values.count(a.id) == 0) missing.push_back("  " + arg_display(a));
  }
  if (!missing.empty()) return fail("the following required arguments were not provided:\n" + join(missing, "\n"));
  for (const ArgDef& a : cmd.args) {
    // Defaults go in unchecked, so a definition must supply one that its own list of values and
    // its check would accept.
    if (a.default_value && m.values.count(a.id) == 0) m.values[a.id].push_back(*a.default_value);
  }
  return m;
}

}  // namespace

std::optional<std::string> ArgMatches::value(const std::string& id) const {
  auto it = values.find(id);
  // For a repeated option this gives the first value; `all` gives every one in the order typed.
  if (it == values.end() || it->second.empty()) return std::nullopt;
  return it->second.front();
}

std::vector<std::string> ArgMatches::all(const std::string& id) const {
  auto it = values.find(id);
  return it == values.end() ? std::vector<std::string>{} : it->second;
}

std::string render_help(const CommandDef& cmd, const std::string& path, bool is_root) {
  std::string out = cmd.about.empty() ? "" : cmd.about + "\n\n";
  out += "Usage: " + usage_line(cmd, path, is_root) + "\n";
  if (is_root && !cmd.subcommands.empty()) {
    std::vector<std::pair<std::string, std::string>> rows;
    for (const CommandDef& c : cmd.subcommands) rows.emplace_back(c.name, c.about);
    if (cmd.help_subcommand) rows.emplace_back("help", kHelpCommandHelp);
    out += "\nCommands:\n";
    append_table(out, rows);
  }
  std::vector<std::pair<std::string, std::string>> positional_rows;
  std::vector<std::pair<std::string, std::string>> option_rows;
  for (const ArgDef& a : cmd.args) {
    std::string help = a.help;
    if (a.default_value) help += " [default: " + *a.default_value + "]";
    if (!a.possible_values.empty()) help += " [possible values: " + join(a.possible_values, ", ") + "]";
    if (a.kind == ArgKind::Positional) {
      positional_rows.emplace_back(arg_display(a), help);
    } else {
      // The four spaces stand in for "-h, ", so the long names line up with "--help".
      option_rows.emplace_back("    " + arg_display(a), help);
    }
  }
  option_rows.emplace_back("-h, --help", kHelpFlagHelp);
  if (!positional_rows.empty()) {
    out += "\nArguments:\n";
    append_table(out, positional_rows);
  }
  out += "\nOptions:\n";
  append_table(out, option_rows);
  if (!cmd.after_help.empty()) out += "\n" + cmd.after_help + "\n";
  return out;
}

ParseOutcome parse_args(const CommandDef& root, const std::vector<std::string>& argv) {
  const std::string& root_path = root.name;
  auto root_fail = [&](const std::string& message) { return UsageError{error_text(message, root, root_path, true)}; };
  // Without a subcommand the matches come back empty, not as an error, and the caller decides what
  // to do.
  if (argv.size() < 2) return ArgMatches{};
  const std::string& first = argv[1];
  if (first == "-h" || first == "--help") return HelpRequest{render_help(root, root_path, true)};
  if (starts_with(first, "-")) return root_fail("unexpected argument '" + lossy_utf8(first) + "' found");
  if (root.help_subcommand && first == "help") {
    // `help` already asks for help: a help flag beside it changes nothing.
    std::vector<std::string> names;
    for (std::size_t i = 2; i < argv.size(); ++i) {
      if (argv[i] != "-h" && argv[i] != "--help") names.push_back(argv[i]);
    }
    // `help help` shows the root help, since `help` is a switch on the root and need not be in its
    // list of subcommands.
    if (names.empty() || (names.size() == 1 && names[0] == "help")) {
      return HelpRequest{render_help(root, root_path, true)};
    }
    const CommandDef* sub = find_subcommand(root, names[0]);
    if (sub == nullptr) return root_fail("unrecognized subcommand '" + lossy_utf8(names[0]) + "'");
    // Subcommands do not nest, so a second name is refused. The first is looked up before it, so
    // in `help bad x` the error names "bad".
    if (names.size() > 1) return root_fail("unrecognized subcommand '" + lossy_utf8(names[1]) + "'");
    return HelpRequest{render_help(*sub, root_path + " " + sub->name, false)};
  }
  const CommandDef* sub = find_subcommand(root, first);
  if (sub == nullptr) return root_fail("unrecognized subcommand '" + lossy_utf8(first) + "'");
  // Starts at 2, past the program name and the subcommand.
  return parse_subcommand(*sub, root_path + " " + sub->name, argv, 2);
}

}  // namespace orvane::cli
