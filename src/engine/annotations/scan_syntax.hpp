// Small read-only questions the declaration scans ask of the syntax tree: how a table field splits.
#pragma once

#include <optional>
#include <string>

#include "syntax/ast.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::annotations {

struct FieldKeyValue {
  syntax::AstExpr value;
  std::string key;          // a bracket key's unquoted string content
  syntax::TextRange key_range;  // the key's Name token, or a bracket key's whole literal
};
// Key and value of a named field or of a field with a string-literal bracket key; none for a
// positional field or another bracket key.
std::optional<FieldKeyValue> field_key_value(const syntax::SyntaxNode& field);

}  // namespace orvane::engine::annotations
