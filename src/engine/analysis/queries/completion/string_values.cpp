// The first source that knows the expected type wins, so a comparison's other side outranks
// the parameter the literal may also be passed for. Sources that may know a type without
// values (a checked `string`, an overload set of names) give way to the next when they do.
#include "engine/analysis/queries/completion/string_values.hpp"

#include <algorithm>

#include "engine/analysis/annotation_checks.hpp"
#include "engine/analysis/queries/access_paths/name_target.hpp"
#include "engine/analysis/queries/access_paths/offset_lookups.hpp"
#include "engine/analysis/queries/call_argument_position.hpp"
#include "engine/analysis/queries/callback_event_completion.hpp"
#include "engine/analysis/queries/completion/string_literal_values.hpp"
#include "engine/analysis/queries/display.hpp"
#include "engine/analysis/queries/symbol_at_offset.hpp"
#include "engine/analysis/table_hierarchy.hpp"
#include "syntax/ast.hpp"
#include "syntax/syntax_kind.hpp"
#include "syntax/unicode.hpp"

namespace orvane::engine::analysis::queries {

namespace {

using syntax::SyntaxKind;

// With more values than this the list is cut to what was typed; shorter ones the client filters.
constexpr std::size_t kUnfilteredValueLimit = 100;

bool range_holds(const std::optional<syntax::TextRange>& range, syntax::TextRange inner) {
  return range && range->start <= inner.start && inner.end <= range->end;
}

bool yields_values(const std::optional<core::ValueType>& type) {
  if (!type) return false;
  std::vector<std::string> values;
  string_literal_values(*type, values);
  return !values.empty();
}

std::vector<std::string> sorted_unique(std::vector<std::string> values) {
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  return values;
}

std::optional<core::ValueType> union_or_none(const std::vector<std::string>& values) {
  if (values.empty()) return std::nullopt;
  return string_literal_union(values);
}

// ---- the other side of a comparison
std::optional<core::ValueType> member_access_type(const FileAnalysis& file, TextSize name_start) {
  for (std::size_t i = 0; i < file.exprs.size(); ++i) {
    const auto* access = file.exprs[i].as<Expr::FieldAccess>();
    if (access && access->name_range && access->name_range->start == name_start)
      return expr_display_type(file, ExprId(i));
  }
  return std::nullopt;
}

std::optional<core::ValueType> operand_type(const FileAnalysis& file, const syntax::SyntaxTree& tree,
                                            const syntax::SyntaxNode& operand) {
  if (operand.kind() == SyntaxKind::FunctionCall || operand.kind() == SyntaxKind::MethodCall) {
    const std::optional<ExprId> call = call_expr_of_node(file, operand);
    return call ? expr_display_type(file, *call) : std::nullopt;
  }
  std::optional<TextSize> name_start;
  for (const syntax::SyntaxElement element : operand.descendants()) {
    if (element.is_token() && element.kind() == SyntaxKind::Name) name_start = element.as_token().text_range().start;
  }
  if (!name_start) return std::nullopt;
  if (ident_at_offset(file, tree, *name_start)) return member_access_type(file, *name_start);
  const std::optional<NameAtOffset> name = symbol_at_offset(file, tree, *name_start);
  if (!name) return std::nullopt;
  if (const core::ValueType* at_reference = symbol_type_at(file, name->symbol, *name_start)) return *at_reference;
  const core::ValueType* last = last_version_type(file, name->symbol);
  return last ? std::optional<core::ValueType>(*last) : std::nullopt;
}

// The type of the other operand of the nearest `==` or `~=` around the literal; none lets the
// argument sources try (outer comparisons are not searched).
std::optional<core::ValueType> compared_type(const FileAnalysis& file, const syntax::SyntaxTree& tree,
                                             const syntax::SyntaxToken& string) {
  const syntax::TextRange at = string.text_range();
  for (std::optional<syntax::SyntaxNode> node = string.parent(); node; node = node->parent()) {
    if (node->kind() != SyntaxKind::BinaryExpression) continue;
    const std::optional<syntax::Operator> op = node->binary_operator();
    if (op != syntax::Operator::Equal && op != syntax::Operator::NotEqual) continue;
    const std::vector<syntax::AstExpr> operands = node->child_expressions();
    if (operands.size() != 2) return std::nullopt;
    const bool in_first = range_holds(operands[0].node().text_range(), at);
    const bool in_second = range_holds(operands[1].node().text_range(), at);
    if (in_first == in_second) return std::nullopt;
    return operand_type(file, tree, (in_first ? operands[1] : operands[0]).node());
  }
  return std::nullopt;
}

// ---- the parameter the literal is passed for
std::vector<annotations::GenericDecl> callee_generic_decls(const Function& callee) {
  std::vector<annotations::GenericDecl> out;
  for (const GenericConstraintText& generic : callee.generic_constraints_raw)
    out.push_back(annotations::GenericDecl{generic.name, generic.constraint});
  return out;
}

const GenericConstraintText* callee_generic(const Function& callee, std::string_view name) {
  for (const GenericConstraintText& generic : callee.generic_constraints_raw) {
    if (generic.name == name) return &generic;
  }
  return nullptr;
}

std::optional<core::ValueType> checked_argument_type(const ResolvedCall& call, syntax::TextRange at) {
  for (const ArgumentCheck& check : call.checks) {
    if (check.argument_range.start <= at.start && at.end <= check.argument_range.end) return check.expected;
  }
  return std::nullopt;
}

std::optional<core::ValueType> event_names_type(const FileAnalysis& file, const annotations::AnnotationType& annotation) {
  const std::string* name = annotation.simple_text();
  if (name == nullptr || !file.shared) return std::nullopt;
  const auto events = file.shared->event_types.find(*name);
  if (events == file.shared->event_types.end()) return std::nullopt;
  std::vector<std::string> names;
  for (const auto& [event, payload] : events->second) names.push_back(event);
  return union_or_none(sorted_unique(std::move(names)));
}

std::optional<core::ValueType> overload_values_type(const Function& callee, std::uint64_t parameter) {
  std::vector<std::string> values;
  for (const core::ResolvedOverload& overload : callee.overloads) {
    if (overload.is_return_only || parameter >= overload.params.size() || !overload.params[parameter].typ) continue;
    std::vector<std::string> own;
    string_literal_values(*overload.params[parameter].typ, own);
    for (std::string& value : own) {
      if (values.empty() || values.back() != value) values.push_back(std::move(value));
    }
  }
  return union_or_none(values);
}

// A `keyof T` generic: the field names of the table the call bound T to.
std::optional<core::ValueType> keyof_generic_type(const FileAnalysis& file, const CallArgumentPosition& position,
                                                  const Function& callee, const annotations::AnnotationType& annotation) {
  const std::string* name = annotation.simple_text();
  if (name == nullptr) return std::nullopt;
  const GenericConstraintText* generic = callee_generic(callee, *name);
  if (generic == nullptr || !generic->constraint) return std::nullopt;
  const std::optional<std::string> operand = keyof_operand(*generic->constraint);
  if (!operand) return std::nullopt;
  std::optional<TableIndex> table;
  if (*operand == "self") {
    table = position.resolved_call->receiver_table;
  } else {
    for (const GenericBinding& binding : position.resolved_call->bindings) {
      if (binding.name == *operand) table = first_table_id(binding.type);
    }
  }
  if (!table) return std::nullopt;
  return union_or_none(sorted_unique(class_field_names(file, *table)));
}

// A generic in backticks: the class names, those deriving from its constraint when it has one.
std::optional<core::ValueType> class_name_generic_type(const FileAnalysis& file, const Function& callee,
                                                       const annotations::AnnotationType& annotation) {
  const std::optional<std::string> name = backtick_generic_name(annotation);
  if (!name) return std::nullopt;
  const GenericConstraintText* generic = callee_generic(callee, *name);
  if (generic == nullptr) return std::nullopt;
  std::optional<TableIndex> base;
  if (generic->constraint) {
    const std::vector<annotations::GenericDecl> generics = callee_generic_decls(callee);
    const std::optional<core::ValueType> lowered =
        constraint_type_of_annotation(file, annotations::parse_annotation_type(*generic->constraint), generics);
    base = lowered ? lowered->table_index() : std::nullopt;
    if (!base) return std::nullopt;
  }
  StringSet seen;
  std::vector<std::string> names;
  IdSet<TableIndex> visited;
  const auto offer = [&](std::string_view class_name, TableIndex table) {
    if (seen.contains(class_name)) return;
    seen.insert(std::string(class_name));
    if (base) {
      visited.clear();
      if (!table_inherits_from(file, table, *base, visited)) return;
    }
    names.emplace_back(class_name);
  };
  file.classes.for_each(offer);
  if (file.shared) {
    for (const auto& [class_name, table] : file.shared->classes) offer(class_name, table);
  }
  return union_or_none(sorted_unique(std::move(names)));
}

std::optional<core::ValueType> argument_type(const FileAnalysis& file, const syntax::SyntaxTree& tree,
                                             const syntax::SyntaxToken& string) {
  const std::optional<CallArgumentPosition> position = call_argument_position(file, tree, string.index());
  if (!position) return std::nullopt;
  std::optional<core::ValueType> checked = checked_argument_type(*position->resolved_call, string.text_range());
  if (yields_values(checked)) return checked;
  if (!position->resolved_call->function) return std::nullopt;
  const Function& callee = file.function(*position->resolved_call->function);
  const std::uint64_t parameter = position->parameter_index;
  const annotations::AnnotationType* annotation =
      parameter < callee.param_annotations.size() && !callee.param_annotations[parameter].is_simple("")
          ? &callee.param_annotations[parameter]
          : nullptr;
  if (annotation != nullptr) {
    std::optional<core::ValueType> declared =
        constraint_type_of_annotation(file, *annotation, callee_generic_decls(callee));
    if (yields_values(declared)) return declared;
    if (std::optional<core::ValueType> alias = alias_string_literals_of(file, *annotation)) return alias;
    if (std::optional<core::ValueType> events = event_names_type(file, *annotation)) return events;
  }
  std::optional<core::ValueType> overloads = overload_values_type(callee, parameter);
  if (yields_values(overloads)) return overloads;
  if (annotation != nullptr) {
    if (std::optional<core::ValueType> keys = keyof_generic_type(file, *position, callee, *annotation)) return keys;
    if (std::optional<core::ValueType> classes = class_name_generic_type(file, callee, *annotation)) return classes;
  }
  return std::nullopt;
}

std::optional<core::ValueType> callback_event_type(const FileAnalysis& file, const syntax::SyntaxTree& tree,
                                                   const syntax::SyntaxToken& string) {
  const std::optional<CallbackEventAnswer> answer = complete_callback_event(file, string, tree);
  if (!answer) return std::nullopt;
  return union_or_none(sorted_unique(std::vector<std::string>(answer->events.begin(), answer->events.end())));
}

// What the user typed after the opening quote, up to the cursor.
std::string_view typed_content(std::string_view literal, TextSize literal_start, TextSize offset) {
  if (literal.empty() || offset <= literal_start) return {};
  std::string_view content = literal.substr(1);
  if (!content.empty() && (content.back() == '"' || content.back() == '\'')) content.remove_suffix(1);
  return content.substr(0, std::min<std::size_t>(content.size(), offset - literal_start - 1));
}

std::string value_sort_text(std::size_t position) {
  std::string digits = std::to_string(position);
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
  return digits;
}

}  // namespace

std::optional<std::string> backtick_generic_name(const annotations::AnnotationType& annotation) {
  const std::optional<std::string_view> name = annotation.backtick_name();
  if (!name) return std::nullopt;
  return std::string(*name);
}

std::optional<std::vector<CompletionItem>> complete_string_values(const FileAnalysis& file,
                                                                  const syntax::SyntaxTree& tree,
                                                                  std::string_view source, TextSize offset,
                                                                  const syntax::SyntaxToken& string) {
  std::optional<core::ValueType> expected = compared_type(file, tree, string);
  if (!expected) expected = argument_type(file, tree, string);
  if (!expected) expected = callback_event_type(file, tree, string);
  if (!expected) return std::nullopt;
  std::vector<std::string> values;
  string_literal_values(*expected, values);
  if (values.empty()) return std::nullopt;

  const syntax::TextRange range = string.text_range();
  if (range.end > source.size() || range.start >= range.end) return std::nullopt;
  const std::string_view literal = source.substr(range.start, range.end - range.start);
  // A long-bracket literal has no quote to close: a value and a quote written into it would
  // break the code.
  if (!literal.starts_with('"') && !literal.starts_with('\'')) return std::nullopt;
  if (values.size() > kUnfilteredValueLimit) {
    const std::string_view typed = typed_content(literal, range.start, offset);
    if (!typed.empty()) {
      const std::string typed_upper = syntax::unicode::to_upper(typed);
      std::erase_if(values, [&](const std::string& value) {
        return !syntax::unicode::to_upper(value).starts_with(typed_upper);
      });
      if (values.empty()) return std::nullopt;
    }
  }

  const char quote = literal.starts_with('\'') ? '\'' : '"';
  std::vector<CompletionItem> items;
  items.reserve(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    CompletionItem item;
    item.label = values[i];
    item.kind = CompletionItemKind::EnumMember;
    item.sort_text = value_sort_text(i);
    item.filter_text = quote + values[i] + quote;
    item.insert_text = values[i] + quote;
    item.insert_text_format = InsertTextFormat::PlainText;
    CompletionData data;
    data.replace_start = range.start + 1;
    data.replace_end = range.end;
    item.data = data;
    items.push_back(std::move(item));
  }
  return items;
}

}  // namespace orvane::engine::analysis::queries
