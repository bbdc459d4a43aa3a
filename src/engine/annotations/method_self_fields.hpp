// Fields a method body of a discovered class assigns through `self`, with their guessed types.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/annotations/annotation_type.hpp"
#include "engine/annotations/field_value_types.hpp"
#include "syntax/text_range.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::annotations {

// One field of `self.NAME = value`, its first assignment in walk order.
struct MethodSelfField {
  std::string name;
  AnnotationType type;  // declared, guessed, or `any`
  std::optional<syntax::TextRange> name_range;
  // The value's call, when the field is guessed `any` from a call (typed later, by the analysis).
  std::optional<syntax::TextRange> call_range;
  bool inferred = false;  // no doc-comment type applied
  friend bool operator==(const MethodSelfField&, const MethodSelfField&) = default;
};

// Walks the body with a private copy of `maps.field_types`, which each typed field extends so
// later statements can type calls on `self.NAME`; the caller's map is left alone. The walk
// reads assignments of the block and of nested `do`, loop (`repeat` included) and `if` blocks;
// function bodies are not entered.
std::vector<MethodSelfField> scan_method_self_fields(const syntax::SyntaxTree& tree, std::uint32_t body,
                                                     const FieldTypeMaps& maps);
// The same walk extending `field_types` in place of the copy, for a caller that is done with
// its map (`maps.field_types` is not read).
std::vector<MethodSelfField> scan_method_self_fields(const syntax::SyntaxTree& tree, std::uint32_t body,
                                                     const FieldTypeMaps& maps, FieldTypeMap&& field_types);

}  // namespace orvane::engine::annotations
