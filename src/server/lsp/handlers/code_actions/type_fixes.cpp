// Type fixes: an inline `@as` cast, `or` fallbacks for operands that may be nil, and the
// fields a class requires written into its table constructor.
#include <string>

#include "engine/analysis/queries/display.hpp"
#include "server/lsp/handlers/code_actions/fix_families.hpp"

namespace orvane::server::lsp::code_actions {
namespace {

// The target type of the four mismatch messages; none for other shapes.
std::optional<std::string_view> cast_target(std::string_view message) {
  // For a message such as "cannot assign 'string' (expected 'number')" the text after the opening
  // part is "number')", and dropping its last two characters leaves "number". The result is a view
  // into the message and must not outlive it.
  constexpr std::string_view assign = "cannot assign ";
  if (message.starts_with(assign)) {
    constexpr std::string_view expected = "(expected '";
    const std::size_t at = message.find(expected, assign.size());
    if (at == std::string_view::npos) return std::nullopt;
    const std::string_view rest = message.substr(at + expected.size());
    if (rest.size() < 2 || !rest.ends_with("')")) return std::nullopt;
    return rest.substr(0, rest.size() - 2);
  }
  // These messages put the type between backticks right after the prefix, so it runs up to the
  // next backtick.
  for (const std::string_view prefix : {std::string_view("expected return type `"), std::string_view("expected `")}) {
    if (!message.starts_with(prefix)) continue;
    const std::string_view rest = message.substr(prefix.size());
    return rest.substr(0, rest.find('`'));
  }
  return std::nullopt;
}

// "0" or "\"\"" for a number or a string that may be nil.
std::optional<std::string> nil_fallback(const core::ValueType& shown) {
  // Wrapper kinds are peeled off first, however deeply they nest, so that a wrapped union is
  // judged by its members. The pointer stays within `shown`, which the caller keeps alive.
  const core::ValueType* type = &shown;
  while (type->is(core::TypeKind::Secret) || type->is(core::TypeKind::CaseInsensitive) ||
         type->is(core::TypeKind::OpaqueAlias)) {
    type = &type->inner();
  }
  if (!type->is(core::TypeKind::Union)) return std::nullopt;
  const core::ValueType* only = nullptr;
  // Exactly one member besides nil may remain: `number|nil` gives "0", while `number|string|nil`
  // gives nothing because no single fallback fits both. Members are compared as they stand,
  // without peeling wrappers again.
  for (const auto& member : type->members()) {
    if (member.is(core::TypeKind::Nil)) continue;
    if (only != nullptr) return std::nullopt;
    only = &member;
  }
  if (only == nullptr) return std::nullopt;
  if (only->is(core::TypeKind::Number)) return "0";
  if (only->is(core::TypeKind::String)) return "\"\"";
  return std::nullopt;
}

// The class's field names of the message, in their order, and the class.
std::optional<std::pair<std::vector<std::string_view>, std::string_view>> missing_fields_of(std::string_view message) {
  // Worked example: "missing required fields 'a', 'b' in class 'C'" leaves "a', 'b' in class 'C'"
  // after its prefix. The names and the class are views into the message. At most one prefix can
  // match, since the two differ right after "field".
  std::string_view rest;
  for (const std::string_view prefix :
       {std::string_view("missing required field '"), std::string_view("missing required fields '")}) {
    if (message.starts_with(prefix)) rest = message.substr(prefix.size());
  }
  constexpr std::string_view in_class = "' in class '";
  const std::size_t cut = rest.find(in_class);
  // An empty `rest` is tested first, so `back()` is not reached for an empty message. The last
  // test keeps the length computed for the class name from wrapping below zero. In the example
  // `cut` is 6, the separator takes 12 characters, and the class name is the one character before
  // the final quote.
  if (rest.empty() || cut == std::string_view::npos || message.back() != '\'' || cut + in_class.size() >= rest.size()) {
    return std::nullopt;
  }
  const std::string_view class_name = rest.substr(cut + in_class.size(), rest.size() - cut - in_class.size() - 1);
  if (class_name.empty()) return std::nullopt;
  std::vector<std::string_view> names;
  std::string_view list = rest.substr(0, cut);
  // Each turn takes the name before "', '" and drops it with the four separator characters. The
  // last name has no separator after it and is added after the loop, which also covers a message
  // with a single field.
  for (std::size_t sep; (sep = list.find("', '")) != std::string_view::npos; list.remove_prefix(sep + 4)) {
    names.push_back(list.substr(0, sep));
  }
  names.push_back(list);
  for (const auto& n : names)
    if (n.empty()) return std::nullopt;
  return std::pair{names, class_name};
}

}  // namespace

// Lua source for a placeholder of the given type. A null type, and kinds without a case here, give
// "nil".
std::string default_value_text(const core::ValueType* type) {
  if (type == nullptr) return "nil";
  switch (type->kind()) {
    case core::TypeKind::Boolean:
      return "false";
    case core::TypeKind::Number:
      return "0";
    case core::TypeKind::String:
      return "\"\"";
    case core::TypeKind::Function:
      return "function() end";
    case core::TypeKind::Table:
      return "{}";
    case core::TypeKind::Union:
      // The first member that is not nil decides, so `nil|boolean|string` yields "false"; the
      // order of the members matters.
      for (const auto& member : type->members())
        if (!member.is(core::TypeKind::Nil)) return default_value_text(&member);
      return "nil";
    case core::TypeKind::OpaqueAlias:
    case core::TypeKind::Secret:
    case core::TypeKind::CaseInsensitive:
      return default_value_text(&type->inner());
    default:
      return "nil";
  }
}

// Puts the cast directly after the diagnostic's range and leaves the expression itself untouched.
// For the type `number` the inserted text is ` --[[@as number]]`. A message of another shape
// yields no action.
OptionalAction cast_fix(const ActionDocument& doc, const ContextDiagnostic& d) {
  const auto target = cast_target(d.message);
  if (!target || target->empty() || !d.usable) return std::nullopt;
  const std::string type(*target);
  // A "]" in the type would close a level-0 long comment early.
  const std::string cast = type.find(']') == std::string::npos ? " --[[@as " + type + "]]" : " --[=[@as " + type + "]=]";
  return quick_fix_action(doc.uri, d, "Cast to `" + type + "`", doc.insert_at(d.end, cast));
}

// Rewrites `a + b` to `(a or 0) + b` when `a` may be nil. The analysis tells which operands need a
// fallback, and the syntax tree tells where their text lies; both are matched to the diagnostic by
// its exact range.
OptionalAction possibly_nil_fallback_fix(const ActionDocument& doc, const ContextDiagnostic& d) {
  if (!d.usable || !doc.analysed()) return std::nullopt;
  const engine::analysis::FileAnalysis& file = *doc.file;
  const engine::analysis::Expr::Binary* binary = nullptr;
  for (const auto& site : file.binary_op_sites) {
    if (site.start != d.start || site.end != d.end) continue;
    binary = file.expr(site.expr).as<engine::analysis::Expr::Binary>();
    break;
  }
  if (binary == nullptr) return std::nullopt;
  std::optional<std::string> fallbacks[2];
  const engine::analysis::ExprId operands[2] = {binary->lhs, binary->rhs};
  for (int i = 0; i < 2; ++i) {
    // An operand whose type is unknown, or has no fallback, leaves its slot empty and is not
    // edited.
    if (const auto shown = engine::analysis::queries::expr_display_type(file, operands[i])) fallbacks[i] = nil_fallback(*shown);
  }
  if (!fallbacks[0] && !fallbacks[1]) return std::nullopt;
  const auto node = node_with_range(*doc.tree, syntax::SyntaxKind::BinaryExpression, d.start, d.end);
  if (!node) return std::nullopt;
  const auto children = node->child_expressions();
  // Slot `i` of `fallbacks` is paired with child `i` of the node, which holds only when the node
  // has just the left and the right operand.
  if (children.size() != 2) return std::nullopt;
  std::vector<TextEdit> edits;
  std::string single;
  for (int i = 0; i < 2; ++i) {
    if (!fallbacks[i]) continue;
    const auto r = children[i].node().text_range();
    const auto operand = r ? doc.slice(r->start, r->end) : std::nullopt;
    if (!operand) return std::nullopt;
    // The parentheses are needed because `or` has the lowest precedence in Lua: `a or 0 + b` would
    // mean `a or (0 + b)`. Both edits use offsets of the unedited text.
    edits.push_back(doc.replace(r->start, r->end, "(" + std::string(*operand) + " or " + *fallbacks[i] + ")"));
    single = *fallbacks[i];
  }
  const std::string title = edits.size() == 1 ? "Provide fallback `or " + single + "` for possibly-nil value"
                                              : "Provide fallbacks for possibly-nil values";
  return quick_fix_action(doc.uri, d, title, std::move(edits));
}

// Takes the field names and the class from the message, looks up each field's type in the class,
// and inserts one line per field before the closing brace. For `local p = {}` lacking a number
// field `x`, the result has `x = 0,` on a line of its own, indented by four spaces.
OptionalAction fill_missing_fields_fix(const ActionDocument& doc, const ContextDiagnostic& d) {
  if (!d.usable || !doc.file) return std::nullopt;
  const auto parsed = missing_fields_of(d.message);
  if (!parsed) return std::nullopt;
  const auto& [names, class_name] = *parsed;
  const engine::analysis::TableIndex* table = doc.file->classes.get(class_name);
  if (table == nullptr) return std::nullopt;
  const std::string_view text = doc.text;
  const std::uint32_t h = d.start, e = d.end;
  // A range that no longer spans a constructor would put the fields into other code.
  if (e == 0 || e > text.size() || h >= e || text[h] != '{' || text[e - 1] != '}') return std::nullopt;
  // The guard for zero matters because `h - 1` would wrap around. The indent is that of the line
  // on which the opening brace stands.
  const std::size_t nl = h == 0 ? std::string_view::npos : text.rfind('\n', h - 1);
  const std::size_t line_start = nl == std::string_view::npos ? 0 : nl + 1;
  const std::string indent(leading_ws(text.substr(line_start, h - line_start)));
  const std::string field_indent = indent + "    ";
  const std::string_view inside = trim_ws_end(text.substr(h + 1, e - 1 - (h + 1)));
  std::string inserted = !inside.empty() && !inside.ends_with(",") && !inside.ends_with(";") ? "," : "";
  const auto& fields = doc.file->table(*table).fields;
  for (const auto name : names) {
    // A field that is not found, or has no type, is still written, with "nil" as its value.
    const auto* field = fields.find(name);
    const core::ValueType* type = field != nullptr && field->ty ? &*field->ty : nullptr;
    inserted += "\n" + field_indent + std::string(name) + " = " + default_value_text(type) + ",";
  }
  const std::size_t brace_line = text.rfind('\n', e - 1);
  std::uint64_t at = e - 1;
  // The newline must come after the opening brace, otherwise the brace is not alone on a line of
  // the constructor. Inserting before that newline keeps the brace's own indentation; in the other
  // case the added newline and indent move the brace to a new line.
  if (brace_line != std::string_view::npos && brace_line > h && all_ws(text.substr(brace_line + 1, e - 1 - brace_line - 1))) {
    at = brace_line;  // the brace stands alone: the fields end the line before it
  } else {
    inserted += "\n" + indent;
  }
  const std::string title =
      names.size() == 1 ? "Fill missing field `" + std::string(names[0]) + "`" : "Fill all missing fields";
  return quick_fix_action(doc.uri, d, title, doc.insert_at(at, std::move(inserted)));
}

}  // namespace orvane::server::lsp::code_actions
