// Event names are looked up exactly as written between the quotes: no unescaping.
#include "engine/analysis/queries/embedded_events.hpp"

#include <vector>

#include "engine/analysis/names.hpp"
#include "engine/analysis/queries/call_argument_position.hpp"
#include "engine/analysis/queries/left_token_at.hpp"
#include "engine/analysis/queries/query_context.hpp"
#include "engine/analysis/queries/secret_note_lines.hpp"
#include "engine/analysis/queries/secret_wrappers.hpp"
#include "engine/analysis/resolve/query_filters.hpp"
#include "engine/analysis/scope_locator.hpp"
#include "syntax/ast.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::engine::analysis::queries {

namespace {

using syntax::SyntaxKind;

// Single-line headers this long or longer are broken one parameter per line.
constexpr std::size_t kEventHeaderBreak = 81;

// The token is kept beside its trimmed text because callers need both: its index or range finds
// the enclosing call or comparison, while the text is the key for the event lookup.
struct EventNameToken {
  syntax::SyntaxToken token;
  std::string_view name;
};

// The String token at the offset (or ending there) with its quotes trimmed; none when
// nothing is left.
std::optional<EventNameToken> event_name_token_at(const syntax::SyntaxTree& tree, TextSize offset) {
  const std::optional<syntax::SyntaxToken> token = left_token_at(tree, offset);
  if (!token || token->kind() != SyntaxKind::String) return std::nullopt;
  std::string_view text = token->text();
  // A literal made only of quote characters, such as an empty one, has no first match and ends
  // here, so the last-match search below must succeed. For "UNIT_DIED" with its quotes (11 bytes),
  // first is 1 and the last match is 9, so 9 + 1 - 1 keeps 9 bytes.
  const std::size_t first = text.find_first_not_of("\"'");
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of("\"'") + 1 - first);
  return EventNameToken{*token, text};
}

// The result owns nothing: the type name and payload point into the store's maps and the event
// name is the caller's view, so it must not outlive either. The type name is taken from the map
// key, not from the argument, which may view a shorter-lived string.
std::optional<EmbeddedEvent> find_event(const AnalysisData& data, std::string_view type_name,
                                        std::string_view event_name) {
  // This test has to come before the store is read.
  if (!data.shared) return std::nullopt;
  const auto& types = data.store().event_types;
  const auto family = types.find(std::string(type_name));
  if (family == types.end() || family->second.empty()) return std::nullopt;
  const auto event = family->second.find(std::string(event_name));
  if (event == family->second.end()) return std::nullopt;
  return EmbeddedEvent{family->first, event_name, &event->second};
}

bool is_event_comparison(const syntax::SyntaxNode& node) {
  const std::optional<syntax::Operator> op = node.binary_operator();
  return op && (*op == syntax::Operator::Equal || *op == syntax::Operator::NotEqual);
}

// The nearest `==` or `~=` comparison above the token within its statement.
std::optional<syntax::SyntaxNode> enclosing_comparison(const syntax::SyntaxToken& token) {
  // The walk passes through other operators, so in `event == "A" or event == "B"` the literal "B"
  // finds the second comparison. Stopping at a block keeps a string in the body of a nested
  // function from being paired with a comparison outside that function.
  for (std::optional<syntax::SyntaxNode> node = token.parent(); node && node->valid(); node = node->parent()) {
    if (node->kind() == SyntaxKind::Block) return std::nullopt;
    if (node->kind() == SyntaxKind::BinaryExpression && is_event_comparison(*node)) return node;
  }
  return std::nullopt;
}

// The one-segment name the comparison holds besides the string token.
std::optional<std::string> compared_name(const syntax::SyntaxNode& comparison, const syntax::SyntaxToken& token) {
  const std::vector<syntax::AstExpr> operands = comparison.child_expressions();
  if (operands.size() != 2) return std::nullopt;
  const syntax::TextRange string_range = token.text_range();
  for (const syntax::AstExpr& operand : operands) {
    const std::optional<syntax::TextRange> range = operand.node().text_range();
    // The literal's side is recognised by containment, not equality, so a parenthesised string
    // still counts, and the name may stand on either side of the operator.
    if (range && range->start <= string_range.start && string_range.end <= range->end) continue;
    std::vector<std::string> path = operand.node().static_path();
    // A dotted path such as `self.event` has two segments and is rejected, because only a plain
    // name can be looked up as a parameter.
    if (path.size() != 1) return std::nullopt;
    return std::move(path.front());
  }
  return std::nullopt;
}

std::string event_param_text(const AnalysisData& data, const annotations::EventPayloadParam& param) {
  std::string text = param.name;
  // The mark follows the name, not the type: a nilable `unit` of type `string` reads `unit?:
  // string`.
  if (param.nilable) text += '?';
  text += ": ";
  text += event_param_type_text(data, param.type_name);
  return text;
}

std::string event_header(std::string_view name, const std::vector<std::string>& params) {
  std::string text = "(event) ";
  text += name;
  if (params.empty()) return text;
  auto joined = [&](std::string_view lead, std::string_view separator) {
    std::string out = "(event) ";
    out.append(name).append(lead);
    for (std::size_t i = 0; i < params.size(); ++i) {
      if (i > 0) out += separator;
      out += params[i];
    }
    return out;
  };
  std::string line = joined(" \u2192 ", ", ");
  // The length is in bytes, and the arrow takes three in UTF-8. A 12-byte name with two 27-byte
  // parameters gives 8 + 12 + 5 + 27 + 2 + 27 = 81 and is broken; one byte less stays on one line.
  // A lone parameter is never broken, however long.
  if (line.size() >= kEventHeaderBreak && params.size() >= 2) return joined(" \u2192\n  ", ",\n  ");
  return line;
}

std::optional<std::string> secrecy_section(const AnalysisData& data, const StoreEventPayload& payload) {
  if (!secrets_apply(data)) return std::nullopt;
  std::vector<std::string> secret_params;
  for (const annotations::EventPayloadParam& param : payload.params)
    if (resolve::is_embedded_secret_annotation(param.type_name)) secret_params.push_back("`" + param.name + "`");
  // Leaving before the heading is written keeps a payload with neither predicates nor secret
  // parameters from showing a bare heading.
  if (payload.secret_predicates.empty() && secret_params.empty()) return std::nullopt;
  std::string section = "**Secrecy**";
  for (const std::string& line : payload_secret_lines(payload.secret_predicates)) section.append("\n").append(line);
  if (!secret_params.empty()) {
    section += "\n- May be secret: ";
    for (std::size_t i = 0; i < secret_params.size(); ++i) {
      if (i > 0) section += ", ";
      section += secret_params[i];
    }
  }
  return section;
}

}  // namespace

// Goes from the literal to its argument position, from there to the callee's annotation for that
// parameter, and last to the event family that annotation names. A failure at any step yields
// none.
std::optional<EmbeddedEvent> event_argument_at(const FileAnalysis& file, const syntax::SyntaxTree& tree,
                                               TextSize offset) {
  const std::optional<EventNameToken> name = event_name_token_at(tree, offset);
  if (!name) return std::nullopt;
  const std::optional<CallArgumentPosition> position = call_argument_position(file, tree, name->token.index());
  if (!position || !position->resolved_call->function) return std::nullopt;
  const Function& callee = file.function(*position->resolved_call->function);
  // The index may run past the annotations: with three of them, index 3 is rejected.
  if (position->parameter_index >= callee.param_annotations.size()) return std::nullopt;
  const std::string* type_name = callee.param_annotations[position->parameter_index].simple_text();
  if (!type_name) return std::nullopt;
  // When the parameter is declared with a generic, the constraint supplies the family name: for
  // `T` constrained to `FrameEvent`, the lookup uses `FrameEvent`. A generic without a constraint
  // keeps its own name. The pointer stays valid because it refers to the callee's own data.
  for (const GenericConstraintText& generic : callee.generic_constraints_raw) {
    if (generic.name != *type_name) continue;
    if (generic.constraint) type_name = &*generic.constraint;
    break;
  }
  return find_event(file, *type_name, name->name);
}

std::optional<EmbeddedEvent> embedded_event_name_at(const FileAnalysis& file, const syntax::SyntaxTree& tree,
                                                    TextSize offset) {
  const std::optional<EventNameToken> name = event_name_token_at(tree, offset);
  if (!name) return std::nullopt;
  const std::optional<syntax::SyntaxNode> comparison = enclosing_comparison(name->token);
  if (!comparison) return std::nullopt;
  const std::optional<std::string> other = compared_name(*comparison, name->token);
  if (!other) return std::nullopt;
  const std::optional<ScopeIndex> scope = innermost_scope_at(file, offset);
  if (!scope) return std::nullopt;
  // Resolving from the innermost scope matters because the match below is by symbol, not by
  // spelling: a local that shadows the event parameter is a different symbol and finds nothing.
  const std::optional<SymbolIndex> symbol = lookup_name(file, SymbolNameRef::name(*other), *scope);
  if (!symbol) return std::nullopt;
  for (std::size_t i = 0; i < file.functions.size(); ++i) {
    const Function& function = file.functions[i];
    if (!function.event_params) continue;
    const std::uint64_t position = function.event_params->position;
    // The position is checked against the argument count before it is used as an index.
    if (position >= function.args.size() || function.args[position] != *symbol) continue;
    // The first function that owns the symbol decides the result, even when its family lacks this
    // event.
    return find_event(file, function.event_params->family, name->name);
  }
  return std::nullopt;
}

std::optional<HoverResult> event_hover_at(const FileAnalysis& file, const syntax::SyntaxTree& tree, TextSize offset) {
  // The standard record for the offset; a caller that already ruled secrets out keeps that.
  const bool caller_ruled_out = secrets_ruled_out();
  const QueryContextGuard guard(QueryContext::for_offset(file, offset));
  // Must run after the guard has set up the record for the offset, and relies on the flag read
  // before it. The flag is only ever added here, never cleared, and cloning keeps the record's
  // other settings.
  if (caller_ruled_out && !secrets_ruled_out()) {
    QueryContext record = QueryContext::current().clone();
    record.secrets_ruled_out = true;
    QueryContext::install(std::move(record));
  }

  // The argument form wins when both fit, as in `f("X") == event`, where the string is an argument
  // and also lies inside a comparison.
  std::optional<EmbeddedEvent> event = event_argument_at(file, tree, offset);
  if (!event) event = embedded_event_name_at(file, tree, offset);
  if (!event) return std::nullopt;
  std::vector<std::string> params;
  params.reserve(event->payload->params.size());
  for (const annotations::EventPayloadParam& param : event->payload->params)
    params.push_back(event_param_text(file, param));

  HoverResult out{event_header(event->event_name, params), std::nullopt};
  std::optional<std::string> section = secrecy_section(file, *event->payload);
  const std::optional<std::string>& description = event->payload->text;
  // Description and secrecy notes are separated by a blank line; with neither, the documentation
  // stays unset rather than becoming an empty string.
  if (description && section) {
    out.docs = *description + "\n\n" + *section;
  } else if (description) {
    out.docs = *description;
  } else if (section) {
    out.docs = std::move(section);
  }
  return out;
}

}  // namespace orvane::engine::analysis::queries
