// The secret-value annotation pass: `---@secret-…` lines before functions and after
// events and classes, and `secret<T>` types on their return, field and payload lines.
#include "stub_gen/secret_stubs/secret_annotations.hpp"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/log.hpp"
#include "stub_gen/lua_files.hpp"
#include "stub_gen/secret_stubs/function_stub_line.hpp"
#include "stub_gen/secret_stubs/secret_line_render.hpp"
#include "stub_gen/shared_pieces.hpp"
#include "syntax/unicode.hpp"

namespace orvane::stub_gen {

namespace {

struct BlankSplit {
  std::string_view first;
  std::optional<std::string_view> second;
  std::string_view after_second;  // from the blank after `second`, or empty
  std::string_view after_first;   // from the blank after `first`, or empty
};

// At most three pieces at single blanks.
BlankSplit split_at_blanks(std::string_view text) {
  // "number? name the rest" gives `first` "number?", `second` "name", `after_first` " name the
  // rest" and `after_second` " the rest". The tails keep their leading blank, so joining them back
  // on restores the line exactly.
  BlankSplit split;
  const std::size_t first_end = text.find(' ');
  split.first = text.substr(0, first_end);
  if (first_end == std::string_view::npos) return split;
  split.after_first = text.substr(first_end);
  const std::string_view rest = text.substr(first_end + 1);
  const std::size_t second_end = rest.find(' ');
  split.second = rest.substr(0, second_end);
  if (second_end != std::string_view::npos) split.after_second = rest.substr(second_end);
  return split;
}

// Compares whole alternatives between bars, so "string|nil" counts and "nilable|string" does not.
// Function types are reported as optional, which makes the caller leave them without a suffix.
bool type_already_optional(std::string_view type) {
  if (type.ends_with('?') || type.starts_with("fun(")) return true;
  std::string_view rest = type;
  while (true) {
    const std::size_t bar = rest.find('|');
    // With no bar left, substr(0, npos) is the whole remainder, so the last alternative is tested
    // before the loop gives up.
    if (rest.substr(0, bar) == "nil") return true;
    if (bar == std::string_view::npos) return false;
    rest.remove_prefix(bar + 1);
  }
}

bool rule_may_return_nothing(const FunctionSecretRule& rule) {
  return std::any_of(rule.preconditions.begin(), rule.preconditions.end(), [](const SecretPreconditionRef& p) {
    return p.failure == core::SecretFailure::ReturnNothing || p.failure == core::SecretFailure::ReturnWithError;
  });
}

// `line` must begin with the lead text, and `number` is the zero-based count of return lines
// before it in the block. The name on the line picks the mark first; a missing or unknown name
// falls back to the position, and a line beyond the known returns is not wrapped.
std::string rewritten_return_line(std::string_view line, std::size_t number, const FunctionSecretRule& rule) {
  static constexpr std::string_view LEAD = "---@return ";
  const BlankSplit split = split_at_blanks(line.substr(LEAD.size()));
  const SecretReturnMark* entry = nullptr;
  if (split.second) {
    const auto named = std::find_if(rule.returns.begin(), rule.returns.end(),
                                    [&](const SecretReturnMark& mark) { return mark.name == *split.second; });
    if (named != rule.returns.end()) entry = &*named;
  }
  if (entry == nullptr && number < rule.returns.size()) entry = &rule.returns[number];
  std::string type = entry != nullptr && entry->secret ? wrap_secret_type(split.first) : std::string(split.first);
  // Optionality is added after wrapping so that it stays outside: "number" becomes
  // "secret<number>" and then "secret<number>?". A type with a bar gets "|nil" instead, as in
  // "secret<number|string>|nil". Both forms are recognised as optional on a second run.
  if (rule_may_return_nothing(rule) && !type_already_optional(type)) {
    type += type.find('|') != std::string::npos ? "|nil" : "?";
  }
  return std::string(LEAD) + type + std::string(split.after_first);
}

// The event's own name: `---@event FrameEvent "NAME"` names the event second, its type first.
std::string event_name_of(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  std::size_t start = std::string_view::npos;
  // Stops after two words, as later ones cannot change the name. Text is stepped by whole code
  // points, and bytes that do not decode count as part of a word.
  while (at < text.size() && words.size() < 2) {
    const syntax::unicode::Decoded decoded = syntax::unicode::decode_utf8_at(text, at);
    const bool blank = decoded.valid && syntax::unicode::is_white_space(decoded.code_point);
    if (blank && start != std::string_view::npos) {
      words.push_back(text.substr(start, at - start));
      start = std::string_view::npos;
    } else if (!blank && start == std::string_view::npos) {
      start = at;
    }
    at += decoded.length;
  }
  // A word that runs to the end of the text has no blank after it to close it, so it is added
  // here.
  if (words.size() < 2 && start != std::string_view::npos) words.push_back(text.substr(start));
  if (words.empty()) return {};
  // With `FrameEvent "NAME"` the second word is taken; with `NAME` alone, the only one. The quotes
  // are stripped below, and either way the result is the key looked up in the event rules.
  std::string_view word = words.size() >= 2 ? words[1] : words[0];
  while (!word.empty() && word.front() == '"') word.remove_prefix(1);
  while (!word.empty() && word.back() == '"') word.remove_suffix(1);
  return std::string(word);
}

// Cuts at the first colon or white space, so "Child: Parent" and "Child : Parent" both give
// "Child". The result is a view into `text`.
std::string_view class_name_of(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const syntax::unicode::Decoded decoded = syntax::unicode::decode_utf8_at(text, at);
    if (decoded.code_point == ':' || (decoded.valid && syntax::unicode::is_white_space(decoded.code_point))) break;
    at += decoded.length;
  }
  return text.substr(0, at);
}

// Copies the input to the output line by line, changing or adding lines on the way. A function's
// annotations depend on the doc lines already copied, while those of a class or event depend on
// lines still to come, hence the two different lookups. The rules and the input are held by
// reference and must outlive the pass. An object serves one run, since the output is not cleared.
class SecretFilePass {
 public:
  SecretFilePass(const SecretValueRules& rules, const std::vector<std::string>& lines) : rules_(rules), in_(lines) {}

  // True when the output differs from what was read.
  bool run() {
    for (index_ = 0; index_ < in_.size(); ++index_) dispatch(in_[index_]);
    return changed_;
  }
  std::vector<std::string>& output() { return out_; }

 private:
  // Call this after the line that closes the block was appended, so that `block_start_` is the
  // index of the next block's first output line. Dropping both pointers keeps later field or param
  // lines from being matched against an earlier class or event.
  void end_block() {
    block_start_ = out_.size();
    class_fields_ = nullptr;
    event_rule_ = nullptr;
  }

  // The doc lines right after the current input line (up to the next other line).
  bool follows_current_line(std::string_view wanted) const {
    // Reads the input, because the lines after a class or event have not reached the output yet.
    for (std::size_t i = index_ + 1; i < in_.size() && is_stub_doc_line(in_[i]); ++i) {
      if (in_[i] == wanted) return true;
    }
    return false;
  }
  bool block_holds(std::string_view wanted) const {
    // Reads the output, because a function's doc lines come before it and are already copied, some
    // of them rewritten.
    return std::find(out_.begin() + static_cast<std::ptrdiff_t>(block_start_), out_.end(), wanted) != out_.end();
  }

  // Appends the lines not already there; true when one was added. A file whose lines stay
  // as they were is not written, so a second run leaves every file alone.
  template <typename Present>
  bool append_missing(std::vector<std::string> lines, Present present) {
    bool added = false;
    for (std::string& line : lines) {
      if (present(line)) continue;
      // Appending puts the line in its place: ahead of a function line that is still to be pushed,
      // or right behind a class or event line that was just pushed.
      out_.push_back(std::move(line));
      added = true;
    }
    return added;
  }

  void dispatch(const std::string& line) {
    if (std::optional<FunctionStubLine> function = parse_function_stub_line(line)) {
      on_function(line, *function);
      return;
    }
    // Any line that is neither a function nor a doc line separates blocks, so doc lines above it
    // do not count for a function below it.
    if (!is_stub_doc_line(line)) {
      out_.push_back(line);
      end_block();
      return;
    }
    // Each of the four prefixes below is ten characters long, so a shorter line cannot match.
    // Field lines outside a listed class and param lines outside a listed event fall through and
    // are copied as they are.
    if (line.size() >= 10) {
      if (line.starts_with("---@class ")) return on_class(line);
      if (class_fields_ != nullptr && line.starts_with("---@field ")) return on_typed_name(line, "---@field ");
      if (line.starts_with("---@event ")) return on_event(line);
      if (event_rule_ != nullptr && line.starts_with("---@param ")) return on_typed_name(line, "---@param ");
    }
    out_.push_back(line);
  }

  // An exact name wins over a prefix, and the first matching prefix in the container's order is
  // taken. A prefix match returns a pointer to `prefix_rule_`, which the next prefix match
  // overwrites, so use the result before calling again.
  const FunctionSecretRule* rule_for(const std::string& name) {
    if (const auto found = rules_.functions.find(name); found != rules_.functions.end()) return &found->second;
    for (const auto& [prefix, policy] : rules_.lua_prefix_policies) {
      if (name.starts_with(prefix)) {
        // Starts from an empty rule, so only the argument policy is set and the function's return
        // lines come out unchanged.
        prefix_rule_ = FunctionSecretRule{};
        prefix_rule_.args = policy;
        return &prefix_rule_;
      }
    }
    return nullptr;
  }

  void on_function(const std::string& line, const FunctionStubLine& function) {
    if (const FunctionSecretRule* rule = rule_for(function.name)) {
      std::size_t number = 0;
      // The return lines of this block are already in the output and are rewritten there. `number`
      // advances on return lines only, which keeps it in step with `rule.returns`.
      for (std::size_t i = block_start_; i < out_.size(); ++i) {
        if (!out_[i].starts_with("---@return ")) continue;
        std::string rewritten = rewritten_return_line(out_[i], number++, *rule);
        if (rewritten != out_[i]) {
          out_[i] = std::move(rewritten);
          changed_ = true;
        }
      }
      // Rendered before the function line is pushed, so the annotations end up between its doc
      // lines and the function.
      std::vector<std::string> rendered = render_secret_annotations(*rule, function.params);
      if (append_missing(std::move(rendered), [&](const std::string& l) { return block_holds(l); })) changed_ = true;
    }
    out_.push_back(line);
    end_block();
  }

  void on_class(const std::string& line) {
    const std::string_view name = class_name_of(std::string_view(line).substr(10));
    const auto fields = rules_.structure_fields.find(name);
    // Points into the rules, or is null for a class without secret fields, in which case its field
    // lines are copied untouched. Fields and conditions are looked up separately, so a class may
    // have just one of them.
    class_fields_ = fields == rules_.structure_fields.end() ? nullptr : &fields->second;
    out_.push_back(line);
    const auto conditions = rules_.structure_conditions.find(name);
    if (conditions == rules_.structure_conditions.end()) return;
    std::vector<std::string> lines;
    for (const SecretPredicateRef& ref : conditions->second) lines.push_back("---@secret-when " + ref.name);
    if (append_missing(std::move(lines), [&](const std::string& l) { return follows_current_line(l); })) changed_ = true;
  }

  void on_event(const std::string& line) {
    const std::string name = event_name_of(std::string_view(line).substr(10));
    const auto rule = rules_.events.find(name);
    // Kept until the block ends so that the event's param lines can be checked against it. The
    // payload marks are in the rule's `returns`.
    event_rule_ = rule == rules_.events.end() ? nullptr : &rule->second;
    out_.push_back(line);
    if (event_rule_ == nullptr) return;
    std::vector<std::string> rendered = render_secret_annotations(*event_rule_, {});
    if (append_missing(std::move(rendered), [&](const std::string& l) { return follows_current_line(l); })) {
      changed_ = true;
    }
  }

  // Relies on dispatch having checked the pointer that goes with the prefix: `class_fields_` for
  // fields, `event_rule_` for params.
  void on_typed_name(const std::string& line, std::string_view prefix) {
    const BlankSplit split = split_at_blanks(std::string_view(line).substr(prefix.size()));
    if (!split.second) {
      out_.push_back(line);
      return;
    }
    // The optional mark is removed for the lookup only and written back with the name: a secret
    // "duration? number seconds" becomes "duration? secret<number> seconds".
    std::string_view key = split.first;
    while (!key.empty() && key.back() == '?') key.remove_suffix(1);
    bool secret = false;
    if (prefix == "---@field ") {
      secret = class_fields_->contains(std::string(key));
    } else {
      const auto& marks = event_rule_->returns;
      // Payloads are matched by name alone, without the fallback to position that return lines
      // have.
      const auto mark = std::find_if(marks.begin(), marks.end(), [&](const SecretReturnMark& m) { return m.name == key; });
      secret = mark != marks.end() && mark->secret;
    }
    if (!secret) {
      out_.push_back(line);
      return;
    }
    // A type with blanks in it was cut at the first one, such as "table<string,". wrap_secret_type
    // returns such a table or function piece unchanged, and the tail completes it again.
    std::string rewritten = std::string(prefix) + std::string(split.first) + " " + wrap_secret_type(*split.second) +
                            std::string(split.after_second);
    if (rewritten != line) changed_ = true;
    out_.push_back(std::move(rewritten));
  }

  const SecretValueRules& rules_;
  const std::vector<std::string>& in_;
  std::size_t index_ = 0;
  std::vector<std::string> out_;
  std::size_t block_start_ = 0;
  const NameSet* class_fields_ = nullptr;
  const FunctionSecretRule* event_rule_ = nullptr;
  FunctionSecretRule prefix_rule_;
  bool changed_ = false;
};

}  // namespace

// "number?" becomes "secret<number>?". The array test looks at the type without its question mark,
// so "string[]?" is recognised and returned whole. A type that already contains "secret<" is
// returned as it is, which is what lets the pass run twice.
std::string wrap_secret_type(std::string_view type) {
  std::string_view base = type;
  std::string_view suffix;
  if (base.ends_with('?')) {
    base.remove_suffix(1);
    suffix = "?";
  }
  if (base.find("secret<") != std::string_view::npos || base.starts_with("table") || base.ends_with("[]") ||
      base.starts_with("fun(")) {
    return std::string(type);
  }
  return "secret<" + std::string(base) + ">" + std::string(suffix);
}

void apply_secret_annotations(const std::filesystem::path& folder, const SecretValueRules& rules) {
  std::vector<std::filesystem::path> files;
  collect_lua_files(folder, files);
  std::uint64_t annotated = 0;
  for (const std::filesystem::path& path : files) {
    std::optional<StubFileLines> file = read_stub_file_lines(path);
    if (!file) continue;
    SecretFilePass pass(rules, file->lines);
    // An unchanged file is not written and not counted. A failed write is not counted either, and
    // the loop goes on with the next file.
    if (!pass.run()) continue;
    if (std::optional<std::string> error = write_stub_file_lines(path, pass.output(), file->final_line_end)) {
      platform::log_warn(STUB_GEN_SECRET_STUBS_LOG_TARGET, "Failed to write secret annotations to {}: {}",
                         path.string(), *error);
      continue;
    }
    ++annotated;
  }
  platform::log_info(STUB_GEN_SECRET_STUBS_LOG_TARGET, "  Secret values: annotated {} stub file(s) under {}", annotated,
                     folder.string());
}

}  // namespace orvane::stub_gen
