// Field shapes of table constructors: one entry per field with a static key, plus one synthetic
// entry, "[any]" for fields without a usable key or "[string]" for a string-keyed map.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/annotations/external_global.hpp"
#include "engine/annotations/field_value_kind.hpp"
#include "engine/annotations/scan_context.hpp"
#include "engine/annotations/scan_syntax.hpp"
#include "syntax/ast.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::annotations {

inline constexpr std::string_view ANY_KEY = "[any]";
inline constexpr std::string_view STRING_KEY = "[string]";

// The shape of a constructor, each field's kind from `field_value_kind`.
std::vector<ScannedField> table_constructor_fields(const syntax::SyntaxNode& table, const ValueKindContext& context);
// The same for a file-level value, every Nil kind made Unknown.
std::vector<ScannedField> scan_table_constructor_fields(const syntax::SyntaxTree& tree, std::uint32_t table,
                                                        const ValueKindContext& context);
// The same entries as (key, kind) pairs.
std::vector<TableFieldKind> table_field_pairs(const syntax::SyntaxNode& table, const ValueKindContext& context);

// The kind of a constructor field's value at file level: by its syntax, else a name set from a
// call or a call itself; Unknown where a type comment or cast decides instead.
FieldValueKind field_value_kind(const syntax::SyntaxNode& field, const syntax::AstExpr& value,
                                const ValueKindContext& context);

// The kind of a value inside a function body (`annotated` carries its doc comments: the Field,
// or the statement): calls through `call_value_kind`, constructors by their shape, field by field.
FieldValueKind table_value_kind(const syntax::SyntaxNode& annotated, const syntax::AstExpr& value,
                                const ValueKindContext& context, const CallValueContext& calls);

// The shape rule, each keyed field's kind from `kind_of(field, split)`.
template <class KindOf>
std::vector<ScannedField> table_shape(const syntax::SyntaxNode& table, const KindOf& kind_of);

std::vector<TableFieldKind> shape_pairs(std::vector<ScannedField> shape);

// ---- template bodies

namespace detail {
void close_table_shape(std::vector<ScannedField>& fields, bool unnamed, bool bracketed);
}  // namespace detail

template <class KindOf>
std::vector<ScannedField> table_shape(const syntax::SyntaxNode& table, const KindOf& kind_of) {
  // The fields are counted first, so the list is sized once, with room for the entry a bracketed
  // key adds at the close. A bracket only counts while every field has a key, when a field with
  // one is the only kind that can carry it, so it is read from every field here.
  std::size_t count = 0;
  bool bracketed = false;
  for (syntax::SyntaxElement e : table.children()) {
    if (!e.is_node() || e.kind() != syntax::SyntaxKind::Field) continue;
    ++count;
    if (!bracketed && e.as_node().has_child_of_kind(syntax::SyntaxKind::LeftSquareBracket)) bracketed = true;
  }
  std::vector<ScannedField> fields;
  bool unnamed = false;
  for (syntax::SyntaxElement e : table.children()) {
    if (!e.is_node() || e.kind() != syntax::SyntaxKind::Field) continue;
    const syntax::SyntaxNode field = e.as_node();
    auto split = field_key_value(field);
    if (!split) {
      unnamed = true;
      continue;
    }
    FieldValueKind kind = kind_of(field, *split);
    // Reserved at the first keyed field: a pure array keeps no list at all.
    if (fields.empty()) fields.reserve(count + (bracketed ? 1 : 0));
    fields.emplace_back(std::move(split->key), std::move(kind), split->key_range);
  }
  detail::close_table_shape(fields, unnamed, bracketed);
  return fields;
}

}  // namespace orvane::engine::annotations
