// Types guessed for the fields class discovery finds: a call's declared return, or the kind of a value.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/annotations/annotation_type.hpp"
#include "syntax/ast.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::annotations {

using FunctionReturnsMap = std::unordered_map<std::string, std::vector<AnnotationType>>;
using FieldTypeMap = std::unordered_map<std::string, AnnotationType>;
using FieldClassMap = std::unordered_map<std::string, std::string>;
using ClassFieldTypesMap = std::unordered_map<std::string, FieldTypeMap>;

// What a guess consults, all borrowed: dotted function path -> declared returns; the scanned
// class's field types and the classes its fields hold; class -> field -> type. The optional
// stub maps sit under the first and last: an entry there counts only where the maps above
// have none, as if the two had been merged with the upper one written last.
struct FieldTypeMaps {
  FieldTypeMaps(const FunctionReturnsMap& returns, const FieldTypeMap& fields, const FieldClassMap& classes,
                const ClassFieldTypesMap& class_fields, const FunctionReturnsMap* returns_below = nullptr,
                const ClassFieldTypesMap* class_fields_below = nullptr)
      : function_returns(returns), field_types(fields), field_classes(classes), class_field_types(class_fields),
        stub_function_returns(returns_below), stub_class_field_types(class_fields_below) {}

  const FunctionReturnsMap& function_returns;
  const FieldTypeMap& field_types;
  const FieldClassMap& field_classes;
  const ClassFieldTypesMap& class_field_types;
  const FunctionReturnsMap* stub_function_returns;
  const ClassFieldTypesMap* stub_class_field_types;

  const std::vector<AnnotationType>* returns_of(const std::string& path) const;
  const AnnotationType* class_field_type(const std::string& class_name, const std::string& field) const;
};

// A class name, when present, says the value is an instance of that class and wins over the type.
struct CallResultType {
  std::optional<std::string> class_name;
  AnnotationType type;
  friend bool operator==(const CallResultType&, const CallResultType&) = default;
};

// The first usable declared return: `self` stands for the class (skipped without one), `built`
// is skipped, `built:X` gives X.
std::optional<AnnotationType> first_declared_return_type(const std::vector<AnnotationType>& types,
                                                         std::optional<std::string_view> class_name);

// A declared return list marks a built value: `built` or `built:` with a name after it.
bool has_built_marker_type(const std::vector<AnnotationType>& types);

// Never fails: `any` where nothing is known.
AnnotationType infer_value_type(const syntax::AstExpr& value, const FieldTypeMaps& maps);

// Chains are followed from the innermost call outwards, whatever their length.
std::optional<CallResultType> infer_call_result_type(const syntax::SyntaxNode& call, const FieldTypeMaps& maps);

}  // namespace orvane::engine::annotations
