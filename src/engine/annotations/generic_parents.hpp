// Generic parents of class declarations and their index signatures.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/ids.hpp"
#include "core/value_type.hpp"
#include "engine/annotations/declarations.hpp"
#include "engine/annotations/generics.hpp"

namespace orvane::engine::annotations {

struct TypeHead {
  std::string base;
  std::vector<AnnotationType> args;
};
// `Base<A, B>` → (Base, [A, B]); a text without "<" is a bare base name; `table` and `table<...>`,
// the built-in type, give nothing.
std::optional<TypeHead> parse_annotation_type_text(std::string_view text);

struct ParentInstantiation {
  core::TableIndex class_id;
  std::vector<core::ValueType> args;
};

// The registered class of a name (the store's layered map, or a plain string-keyed map).
using ClassLookup = std::function<std::optional<core::TableIndex>(std::string_view)>;
// Lowers a type argument with the class's generic parameters in scope.
using GenericLowering =
    std::function<std::optional<core::ValueType>(const AnnotationType&, std::span<const GenericDecl>)>;

std::vector<ParentInstantiation> generic_parent_arguments(std::span<const std::string> parents,
                                                          std::span<const std::string> generic_names,
                                                          const ClassLookup& classes, const GenericLowering& lower);

// (key type, value type) of a generic class that behaves like a keyed table.
std::optional<std::pair<AnnotationType, AnnotationType>> generic_index_signature(const ClassDeclaration& declaration);

}  // namespace orvane::engine::annotations
