// Globals read or created without a definition: make the assignment a `local`, or allow
// the name in the `globals` lists of the project's `.orvanerc.json`.
#include <string>

#include "server/lsp/handlers/code_actions/fix_families.hpp"

namespace orvane::server::lsp::code_actions {
namespace {

// The name token at the offset is the single target of an assignment statement.
bool starts_single_assignment_target(const syntax::SyntaxTree& tree, std::uint32_t offset, std::string_view name) {
  const auto at = tree.token_at_offset(offset);
  if (at.is_none()) return false;
  // Where two tokens meet at the offset, the name that starts there is the right one.
  const syntax::SyntaxToken token = at.kind == syntax::TokenAtOffset::Kind::Between ? at.right : at.left;
  // The start must match exactly, because an edit placed at an offset inside the name would cut it
  // in two.
  if (token.kind() != syntax::SyntaxKind::Name || token.text() != name || token.text_range().start != offset) {
    return false;
  }
  const syntax::SyntaxNode ref = token.parent();
  if (!ref.valid() || ref.kind() != syntax::SyntaxKind::NameRef) return false;
  const auto list = ref.parent();
  if (!list || list->kind() != syntax::SyntaxKind::VariableList) return false;
  std::size_t nodes = 0;
  // Only child nodes are counted, not tokens. `a, b = 1, 2` has two targets and is refused, since
  // a `local` in front would declare both names.
  for (const auto child : list->children()) nodes += child.is_node() ? 1 : 0;
  const auto statement = list->parent();
  return nodes == 1 && statement && statement->kind() == syntax::SyntaxKind::AssignStatement;
}

std::string title_for_local(std::string_view name) { return "Add `local` declaration for `" + std::string(name) + "`"; }

bool json_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

// The place is found by searching the text for the name from the message, not from the
// diagnostic's range. The first assignment that passes the tests gets the edit.
OptionalAction add_local_for_undefined_global(const ActionDocument& doc, const ContextDiagnostic& d) {
  const auto name = undefined_global_name(d.message);
  if (!name || name->empty()) return std::nullopt;
  std::uint32_t line_start = 0;
  for (const std::string_view line : split_lines(doc.text)) {
    const std::uint32_t this_start = line_start;
    // The added 1 stands for the "\n" that the split removed: after a first line "ab", the second
    // starts at offset 3.
    line_start += static_cast<std::uint32_t>(line.size() + 1);
    if (trim_ws_start(line).starts_with("--") || line.size() < name->size()) continue;
    // Tries each occurrence in the line, since an earlier one may be part of a longer word. In
    // `foobar(); foo = 1` the match at 0 is followed by "b" and is skipped; the one at 10 stands
    // alone and is followed by "=".
    for (std::size_t i = line.find(*name); i != std::string_view::npos; i = line.find(*name, i + 1)) {
      const std::size_t after = i + name->size();
      if (i > 0 && is_word_byte(line[i - 1])) continue;
      if (after < line.size() && is_word_byte(line[after])) continue;
      const std::string_view rest = trim_ws_start(line.substr(after));
      // A name before "==" is being compared, not assigned.
      if (!rest.starts_with("=") || rest.starts_with("==")) continue;
      // With a tree the match must be the target itself, not a field, a key, a string or a
      // comment that happens to read the same.
      if (doc.tree && !starts_single_assignment_target(*doc.tree, this_start + static_cast<std::uint32_t>(i), *name)) {
        continue;
      }
      return quick_fix_action(doc.uri, d, title_for_local(*name), doc.insert_at(this_start + i, "local "));
    }
  }
  return std::nullopt;
}

OptionalAction add_local_for_created_global(const ActionDocument& doc, const ContextDiagnostic& d,
                                            std::string_view name) {
  // Here the edit goes at the diagnostic's own start, so the range must be usable, and without a
  // tree there is no text search to fall back on.
  if (!doc.tree || !d.usable || !starts_single_assignment_target(*doc.tree, d.start, name)) return std::nullopt;
  return quick_fix_action(doc.uri, d, title_for_local(name), doc.insert_at(d.start, "local "));
}

// Scans the raw text because the caller needs byte positions for its edit. The key is matched at
// any nesting depth after `from`, so the caller must check that the hit lies where it expects.
std::optional<std::pair<std::size_t, std::size_t>> locate_json_container(std::string_view text, std::string_view key,
                                                                         std::size_t from, char open, char close) {
  const std::string quoted_key = "\"" + std::string(key) + "\"";
  for (std::size_t match = text.find(quoted_key, from); match != std::string_view::npos;
       match = text.find(quoted_key, match + 1)) {
    std::size_t at = match + quoted_key.size();
    while (at < text.size() && json_space(text[at])) ++at;
    // The quoted word without a colon after it is a string value, not a key, so the search goes
    // on.
    if (at >= text.size() || text[at] != ':') continue;
    ++at;
    while (at < text.size() && json_space(text[at])) ++at;
    // The first real key decides: if its value is another kind of container or a plain value, the
    // answer is none and later keys are not tried.
    if (at >= text.size() || text[at] != open) return std::nullopt;
    std::size_t depth = 0;
    bool in_string = false;
    // Only the given pair of brackets is counted, and not inside strings. In `"k": [ "]" ]` the
    // bracket at 8 is in a string, so the result is 5 and 11.
    for (std::size_t i = at; i < text.size(); ++i) {
      const char c = text[i];
      if (in_string) {
        if (c == '\\') {
          // Skips the escaped character, so that \" does not end the string.
          ++i;
        } else if (c == '"') {
          in_string = false;
        }
      } else if (c == '"') {
        in_string = true;
      } else if (c == open) {
        // The scan starts on the opening bracket, so depth is at least 1 before the first
        // decrement and cannot wrap below zero.
        ++depth;
      } else if (c == close && --depth == 0) {
        return std::pair{at, i};
      }
    }
    return std::nullopt;
  }
  return std::nullopt;
}

OptionalAction add_to_config_globals(const ActionDocument& doc, const ContextDiagnostic& d,
                                     const ConfigFileContext& config, std::string_view name, std::string_view list) {
  if (name.empty()) return std::nullopt;
  // The parse checks the file and serves the lookup of existing names, while the edit is made on
  // the raw text as one insertion that leaves the rest of the file as it was. Text that does not
  // parse, or whose root is not an object, gets no action.
  const Json root = Json::parse(config.text, nullptr, /*allow_exceptions=*/false);
  if (root.is_discarded() || !root.is_object()) return std::nullopt;
  if (const auto globals = root.find("globals"); globals != root.end() && globals->is_object()) {
    // Both lists are checked, whichever one was asked for: a name already in either gets no
    // action.
    for (const char* member : {"read", "write"}) {
      const auto names = globals->find(member);
      if (names == globals->end() || !names->is_array()) continue;
      for (const Json& n : *names)
        if (n.is_string() && n.get_ref<const std::string&>() == name) return std::nullopt;
    }
  }
  // Escaped: a quote or backslash from the client's message would break the file.
  const std::string quoted = Json(std::string(name)).dump(-1, ' ', false, Json::error_handler_t::replace);
  const std::string list_text(list);
  const std::string_view text = config.text;
  std::size_t at = 0;
  std::string inserted;
  if (const auto g = locate_json_container(text, "globals", 0, '{', '}')) {
    const auto a = locate_json_container(text, list, g->first + 1, '[', ']');
    // The search for the list has no upper bound, so it may find the same key in a later object.
    // The array counts only if it opens before `globals` closes.
    if (a && a->first < g->second) {
      at = a->first + 1;
      // The name goes first in the list, with a comma only when something follows: `["a"]` becomes
      // `["b", "a"]`, and `[]` becomes `["b"]`.
      inserted = all_ws(text.substr(at, a->second - at)) ? quoted : quoted + ", ";
    } else {
      at = g->first + 1;
      const std::string member = "\"" + list_text + "\": [" + quoted + "]";
      inserted = all_ws(text.substr(at, g->second - at)) ? member : member + ", ";
    }
  } else {
    // The root is known to be an object, so the first brace in the text is its opening one and
    // `find` cannot fail here.
    at = text.find('{') + 1;
    const std::string member = "\"globals\": { \"" + list_text + "\": [" + quoted + "] }";
    inserted = root.empty() ? member : member + ", ";
  }
  // The configuration's own positions: its text, its lines.
  const LineTable lines(text);
  // Only the position encoding is taken from the document; its line table would not fit the
  // configuration text.
  const Position p = offset_to_position(text, lines, at, doc.utf8);
  return Json{{"title", "Add `" + std::string(name) + "` to allowed " + list_text + " globals in `.orvanerc.json`"},
              {"kind", "quickfix"},
              {"diagnostics", Json::array({d.json})},
              {"edit", build_workspace_edit(config.uri, {TextEdit{Range{p, p}, std::move(inserted)}})}};
}

}  // namespace orvane::server::lsp::code_actions
