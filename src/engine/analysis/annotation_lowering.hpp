// Annotation types lowered into the analysis' value types inside one file's context. Arrays,
// maps, table literals, generic class instances and `fun(...)` types append records; aliases
// with parameters are expanded under the context's expansion stack. Nothing is reported.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"
#include "engine/annotations/annotation_type.hpp"
#include "engine/annotations/generics.hpp"

namespace orvane::engine::analysis {

// The generic parameters in scope; a name is generic when byte-equal to an entry's name.
using GenericScope = std::span<const annotations::GenericDecl>;

// The names of the store's event types, built once per store.
const std::unordered_set<std::string>& event_type_names(const PreResolvedGlobals& store);

// The full lowering; no type when nothing usable can be made of the annotation. Lowering the
// same annotation twice creates two sets of records.
std::optional<core::ValueType> annotation_to_value_type(AnalysisContext& ctx, const annotations::AnnotationType& annotation,
                                                        GenericScope generics);

// annotation_to_value_type with `lowering_declared_shape` set to `declared_shape` for the call
// and restored after it (also when the call throws).
std::optional<core::ValueType> lower_with_declared_shape(AnalysisContext& ctx,
                                                         const annotations::AnnotationType& annotation,
                                                         GenericScope generics, bool declared_shape);

// The parts of a Fun: a new function with its own scope, parameter and return-slot symbols.
// Always a Function with the new id.
core::ValueType lower_fun_annotation(AnalysisContext& ctx, std::span<const annotations::ParamInfo> params,
                                     std::span<const annotations::AnnotationType> returns, bool is_vararg,
                                     GenericScope generics);

// A generic class with its key and value templates instantiated; absent types where the
// templates gave none or the expansion was refused.
struct GenericInstance {
  std::optional<core::ValueType> key_type;
  TableIndex class_id;
  std::optional<core::ValueType> value_type;
};
// Nothing when the name is no generic class taking that many arguments.
std::optional<GenericInstance> instantiate_generic_class(AnalysisContext& ctx, std::string_view name,
                                                         std::span<const annotations::AnnotationType> args,
                                                         GenericScope generics);

// A new table holding one field per named entry that lowers. Always a Table with the new id.
core::ValueType lower_table_literal_annotation(AnalysisContext& ctx, std::span<const annotations::TableEntry> entries,
                                               GenericScope generics);

// The body of the parameterized alias of that name with its parameters replaced by `args`;
// nothing when no alias has the name, or the first map holding it takes another count.
std::optional<annotations::AnnotationType> expand_parameterized_alias(const AnalysisContext& ctx, std::string_view name,
                                                                      std::span<const annotations::AnnotationType> args);

// Lowering's default path, which creates nothing: with `prefer_stub_types` the store's own
// maps first, then the file's; otherwise the file's (its own names before the store's).
std::optional<core::ValueType> resolve_annotation_in_context(const AnalysisContext& ctx,
                                                             const annotations::AnnotationType& annotation,
                                                             GenericScope generics);

// The record-free conversion over the file's maps (its own entries answer before the store's).
std::optional<core::ValueType> resolve_annotation_type(const annotations::AnnotationType& annotation,
                                                       GenericScope generics, const ClassView& classes,
                                                       const AliasView& aliases);

}  // namespace orvane::engine::analysis
