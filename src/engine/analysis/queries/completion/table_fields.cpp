// Fields for a table constructor expected to be of one or more classes.
#include "engine/analysis/queries/completion/table_fields.hpp"

#include "engine/analysis/queries/completion/item_conventions.hpp"
#include "engine/analysis/queries/display.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::engine::analysis::queries {

namespace {

// Offers the fields a table constructor can still take, given the classes its table is expected to
// be of. complete_table_fields goes from the cursor to the innermost enclosing constructor, from
// that node's text range to the table built for it, and from that table to its expected classes.
// It gathers candidate fields from the classes and their direct parents, then hands them to
// table_field_completion_item, which may turn a candidate down. A lookup that fails on the way
// ends the query with nullopt.
std::optional<syntax::SyntaxNode> enclosing_table_constructor(const syntax::SyntaxToken& token) {
  std::optional<syntax::SyntaxNode> node = token.parent();
  while (node && node->kind() != syntax::SyntaxKind::TableConstructor) node = node->parent();
  return node;
}

// Goes by the function's first argument, whose name must be exactly `self`. A type that is
// missing, is no function or carries no function index counts as a plain field, so such a field is
// still offered.
bool is_method_value(const FileAnalysis& file, const std::optional<core::ValueType>& type) {
  if (!type || type->kind() != core::TypeKind::Function) return false;
  const std::optional<FunctionIndex> id = type->function_index();
  if (!id) return false;
  const Function& f = file.function(*id);
  if (f.args.empty()) return false;
  const std::string* first = file.symbol(f.args.front()).name.text();
  return first && *first == "self";
}

}  // namespace

std::optional<CompletionItem> table_field_completion_item(std::string_view name, const FieldInfo& field,
                                                          const StringSet& literal_fields, const FileAnalysis& file,
                                                          std::string_view prefix) {
  if (literal_fields.contains(name)) return std::nullopt;
  if (is_method_value(file, expr_display_type(file, field.value_expr))) return std::nullopt;
  if (!matches_lower_prefix(name, prefix)) return std::nullopt;
  return CompletionItem{.label = std::string(name), .kind = CompletionItemKind::Field, .sort_text = local_sort_text(name)};
}

std::optional<std::vector<CompletionItem>> complete_table_fields(const FileAnalysis& file,
                                                                 const syntax::SyntaxTree& tree,
                                                                 std::string_view source, TextSize offset) {
  // The token is looked up at offset - 1, the character before the cursor, so offset 0 has nothing
  // to look at. An offset equal to the source size is valid: the cursor then stands at the end of
  // the text.
  if (offset == 0 || offset > source.size()) return std::nullopt;
  const syntax::TokenAtOffset at = tree.token_at_offset(offset - 1);
  if (at.is_none()) return std::nullopt;
  const std::optional<syntax::SyntaxNode> constructor = enclosing_table_constructor(at.left);
  if (!constructor) return std::nullopt;
  const syntax::TextRange range = constructor->text_range().value_or(syntax::TextRange{0, 0});
  const auto made = file.table_constructor_ranges.find(range);
  if (made == file.table_constructor_ranges.end()) return std::nullopt;
  const TableIndex literal = made->second;
  const auto expected = file.calls.table_literal_classes.find(literal);
  if (expected == file.calls.table_literal_classes.end()) return std::nullopt;

  const std::string prefix = typed_word_before(source, offset).prefix;
  StringSet literal_fields;
  for (const auto& [name, field] : file.table(literal).fields) literal_fields.insert(name);

  std::vector<std::pair<std::string_view, const FieldInfo*>> candidates;
  StringSet taken;
  // The first table to supply a name wins, so a class's field hides the same name in its parents,
  // and an earlier class hides a later one. The candidates hold views and pointers into the field
  // maps, which must stay unchanged until the items are built.
  const auto take = [&](TableIndex table) {
    for (const auto& [name, field] : file.table(table).fields) {
      if (taken.insert(name).second) candidates.emplace_back(name, &field);
    }
  };
  for (const TableIndex cls : expected->second) {
    take(cls);
    for (const TableIndex parent : file.table(cls).parents) take(parent);
  }

  std::vector<CompletionItem> items;
  for (const auto& [name, field] : candidates) {
    if (auto item = table_field_completion_item(name, *field, literal_fields, file, prefix)) items.push_back(std::move(*item));
  }
  if (items.empty()) return std::nullopt;
  sort_by_sort_text(items);
  return items;
}

}  // namespace orvane::engine::analysis::queries
