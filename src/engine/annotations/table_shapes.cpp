// Field shapes of table constructors and the kinds of their values.
#include "engine/annotations/table_shapes.hpp"

#include <utility>

#include "engine/annotations/call_local_kinds.hpp"
#include "engine/annotations/call_value_kinds.hpp"
#include "engine/annotations/deep_call.hpp"
#include "engine/annotations/doc_comments.hpp"
#include "engine/annotations/expression_value_kinds.hpp"
#include "engine/annotations/node_reads.hpp"
#include "engine/annotations/scan_syntax.hpp"
#include "engine/annotations/value_recognisers.hpp"

namespace orvane::engine::annotations {

using syntax::AstExpr;
using syntax::SyntaxNode;

namespace detail {

// Adds at most one synthetic entry after the keyed fields, and a field without a key takes
// precedence over a bracketed one. So `{ a = 1, 5 }` ends with a and "[any]", while `{ 1, 2 }`
// stays empty.
void close_table_shape(std::vector<ScannedField>& fields, bool unnamed, bool bracketed) {
  if (unnamed) {
    // A pure array gets no entries at all.
    if (!fields.empty()) fields.emplace_back(std::string(ANY_KEY), value_kind::Unknown{});
    return;
  }
  // Without a bracketed key the table is read as a record, whose own entries are enough.
  if (!bracketed) return;
  std::optional<FieldValueKind> common;
  for (const ScannedField& f : fields) {
    // Unknown unifies with nothing: the rest cannot change it.
    if (common && common->kind() == FieldValueKindIndex::Unknown) break;
    const FieldValueKindIndex kind = f.kind.kind();
    // A nil value says nothing about what the map holds, so it is skipped. If every value is nil,
    // `common` stays empty and no "[string]" entry is added.
    if (kind == FieldValueKindIndex::Nil) continue;
    // A literal erased is its bare kind, made as such instead of copied with its text first.
    FieldValueKind erased = kind == FieldValueKindIndex::String   ? FieldValueKind(value_kind::String{})
                            : kind == FieldValueKindIndex::Number ? FieldValueKind(value_kind::Number{})
                                                                  : FieldValueKind::erase_literals(f.kind);
    // The first kind that is not nil seeds the result and later ones are unified into it. With the
    // values 1 and 2 both sides are already the bare Number here, so differing literals do not
    // count as differing kinds.
    common = common ? FieldValueKind::unify(std::move(*common), std::move(erased)) : std::move(erased);
  }
  // Appended after the loop, because growing `fields` inside it could invalidate the reference
  // `f`.
  if (common) fields.emplace_back(std::string(STRING_KEY), std::move(*common));
}

}  // namespace detail

namespace {

// A `@type` comment on the field, or a cast written on the value: the comment decides the type.
bool has_type_comment(const SyntaxNode& annotated, const AstExpr& value) {
  // Both nodes must be without nearby comments to skip the lookups below: the `@type` comment is
  // looked up from the field, the cast from the value.
  if (!comments_near(annotated) && !comments_near(value.node())) return false;
  return annotation_type_of_comment(annotated).has_value() || as_cast_comment_type(value.node()).has_value();
}

}  // namespace

// Takes the list by value so that keys and kinds can be moved out. Order is kept, and the key
// ranges are dropped.
std::vector<TableFieldKind> shape_pairs(std::vector<ScannedField> shape) {
  std::vector<TableFieldKind> pairs;
  pairs.reserve(shape.size());
  for (ScannedField& f : shape) pairs.emplace_back(std::move(f.key), std::move(f.kind));
  return pairs;
}

std::vector<ScannedField> table_constructor_fields(const SyntaxNode& table, const ValueKindContext& context) {
  return table_shape(table, [&](const SyntaxNode& field, const FieldKeyValue& split) {
    return field_value_kind(field, split.value, context);
  });
}

std::vector<ScannedField> scan_table_constructor_fields(const syntax::SyntaxTree& tree, std::uint32_t table,
                                                        const ValueKindContext& context) {
  std::vector<ScannedField> fields = table_constructor_fields(SyntaxNode(&tree, table), context);
  // Runs after the shape is closed, so a nil field has already been left out of the "[string]"
  // kind. With `["a"] = nil, ["b"] = 1`, a becomes Unknown while "[string]" is still Number.
  for (ScannedField& f : fields) f.kind = FieldValueKind::nil_to_unknown(std::move(f.kind));
  return fields;
}

std::vector<TableFieldKind> table_field_pairs(const SyntaxNode& table, const ValueKindContext& context) {
  return shape_pairs(table_constructor_fields(table, context));
}

FieldValueKind field_value_kind(const SyntaxNode& field, const AstExpr& value, const ValueKindContext& context) {
  // Syntax has the first word. The name and call lookups below run just for values it leaves
  // Unknown.
  FieldValueKind by_syntax = value_kind_of_expression(value, context);
  if (by_syntax.kind() != FieldValueKindIndex::Unknown) return by_syntax;
  const ScanContext& scan = context.context;
  if (value.kind() == AstExpr::Kind::Var) {
    if (has_type_comment(field, value)) return value_kind::Unknown{};
    const SyntaxNode n = value.node();
    // What remains must be one plain name: non-string bracket keys, expression bases and longer
    // paths all end as Unknown.
    if (n.has_non_string_bracket_key() || n.access_base_is_expression()) return value_kind::Unknown{};
    const std::optional<std::string_view> name = sole_path_segment(n);
    if (!name) return value_kind::Unknown{};
    // A name listed with a root is refused when that root is a plain local without a path alias.
    // This has to come before the lookup below, which would otherwise return the kind recorded for
    // the name.
    if (const std::string* root = find_name(context.call_root_names, *name)) {
      if (scan.is_plain_local(*root) && !has_name(scan.local_path_aliases, *root)) return value_kind::Unknown{};
    }
    if (const FieldValueKind* kind = context.call_value_kinds.find(*name)) return *kind;
    return value_kind::Unknown{};
  }
  if (value.kind() == AstExpr::Kind::Call) {
    if (has_type_comment(field, value)) return value_kind::Unknown{};
    const SyntaxNode call = value.node();
    // Checked before the path is built, so a call on a plain local does not become a FunctionCall
    // kind.
    if (scan.call_on_plain_local(call)) return value_kind::Unknown{};
    CallValuePath callee = call_value_path(call, scan);
    return value_kind::FunctionCall{std::move(callee.path), std::move(callee.first_string_argument),
                                    call_string_arguments(call), call_argument_paths(call, scan)};
  }
  return value_kind::Unknown{};
}

// Unlike `field_value_kind`, this descends into nested constructors and hands calls to
// `call_value_kind`. A call with a type comment or cast falls back to what its syntax alone gives.
FieldValueKind table_value_kind(const SyntaxNode& annotated, const AstExpr& value, const ValueKindContext& context,
                                const CallValueContext& calls) {
  if (value.kind() == AstExpr::Kind::Call) {
    if (!has_type_comment(annotated, value)) return call_value_kind(value.node(), calls);
    return value_kind_of_expression(value, context);
  }
  if (value.kind() == AstExpr::Kind::TableConstructor) {
    // `table_shape` calls back into this function for each keyed field, so `{ a = { b = 1 } }`
    // gives a Table holding a, itself a Table holding b. The recursion is as deep as the source
    // nests, and every level goes through `deep_call`.
    std::vector<ScannedField> shape = table_shape(value.node(), [&](const SyntaxNode& field, const FieldKeyValue& split) {
      return detail::deep_call([&] { return table_value_kind(field, split.value, context, calls); });
    });
    return value_kind::Table{shape_pairs(std::move(shape))};
  }
  return value_kind_of_expression(value, context);
}

}  // namespace orvane::engine::annotations
