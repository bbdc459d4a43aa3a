// The key-of argument hover: a key string hovers as the member it names.
#include "engine/analysis/queries/keyof_hover.hpp"

#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/queries/display.hpp"
#include "engine/analysis/queries/function_docs.hpp"
#include "engine/analysis/queries/function_text.hpp"
#include "engine/analysis/queries/hover_symbol.hpp"
#include "engine/analysis/queries/keyof_argument.hpp"
#include "engine/analysis/queries/left_token_at.hpp"

namespace orvane::engine::analysis::queries {

// Turns a string token into a table and key, finds that field in the table, and builds the hover
// from the field's type. A function with a known index is shown as a signature block with its
// docs; any other field is shown as its name and type. Each lookup depends on the one before it,
// and a miss gives no hover.
std::optional<HoverResult> keyof_hover_at(const FileAnalysis& file, const syntax::SyntaxTree& tree, TextSize offset) {
  const std::optional<syntax::SyntaxToken> token = left_token_at(tree, offset);
  if (!token || token->kind() != syntax::SyntaxKind::String) return std::nullopt;
  const std::optional<KeyofArgument> argument = keyof_argument_at(file, tree, token->index());
  if (!argument) return std::nullopt;
  const FieldInfo* field = find_field(file, argument->table, argument->key);
  if (!field) return std::nullopt;
  const std::optional<core::ValueType> type = expr_display_type(file, field->value_expr);
  // A function type without an index has no record to read arguments from, so it falls through to
  // the field form below.
  if (type && type->is(core::TypeKind::Function) && type->function_index()) {
    const FunctionIndex function = *type->function_index();
    const model::Function& record = file.function(function);
    const std::string* first = record.args.empty() ? nullptr : file.symbol(record.args.front()).name.text();
    // The first parameter's name alone decides the form: "self" gives "(method)" and a ":" before
    // the key, while another name or no parameters gives "(function)" and ".".
    const bool method = first && *first == "self";
    const std::optional<std::string>& owner = file.table(argument->table).name;
    // A table without a name has nothing to qualify with, so the key stands alone.
    const std::string name = owner ? qualified_member_name(*owner, method ? ":" : ".", argument->key) : argument->key;
    return HoverResult{"(" + std::string(method ? "method" : "function") + ") " +
                           function_block_text(file, function, name, method),
                       function_doc_markdown(file, function)};
  }
  return HoverResult{"(field) " + argument->key + ": " + field_type_text(file, *field, 0), std::nullopt};
}

}  // namespace orvane::engine::analysis::queries
