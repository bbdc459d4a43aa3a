// Quoted strings only (long strings are no event names); the quotes are stripped from both
// ends and escapes are left as written.
#include "engine/diagnostics/unknown_callback_event.hpp"

#include <string>

#include "engine/diagnostics/code_table.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::engine::diagnostics {

namespace {

bool is_quote(char c) { return c == '"' || c == '\''; }

}  // namespace

void UnknownCallbackEvent::check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                                      std::vector<Diagnostic>& out) const {
  // Without shared data, or with neither registries nor event arguments recorded in it, the token
  // walk is skipped altogether.
  if (!file.shared || (file.shared->callback_registries.empty() && file.shared->callback_event_args.empty())) return;
  const auto tokens = tree.tokens();
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const syntax::SyntaxToken token(&tree, static_cast<std::uint32_t>(i));
    if (token.kind() != syntax::SyntaxKind::String) continue;
    std::string_view value = token.text();
    // The first character tells the quoted form from a long string, which opens with a bracket.
    if (value.empty() || !is_quote(value.front())) continue;
    while (!value.empty() && is_quote(value.front())) value.remove_prefix(1);
    while (!value.empty() && is_quote(value.back())) value.remove_suffix(1);
    // Nothing is left of a string such as "", so there is no event name to look up.
    if (value.empty()) continue;
    const auto answer = lookup_(file, token, tree);
    // Silence is the default: a string is reported only when the lookup answers, marks its answer
    // as known and does not list the event.
    if (!answer || !answer->known || answer->events.contains(std::string(value))) continue;
    // The marked range is the whole token with its quotes, while the message shows the stripped
    // name.
    const syntax::TextRange range = token.text_range();
    push_diagnostic(
        codes::UNKNOWN_CALLBACK_EVENT, out,
        "unknown callback event '" + std::string(value) + "' \u2014 not registered on this callback registry",
        range.start, range.end);
  }
}

const DiagnosticRule& rule_unknown_callback_event() {
  static const UnknownCallbackEvent rule;
  return rule;
}

}  // namespace orvane::engine::diagnostics
