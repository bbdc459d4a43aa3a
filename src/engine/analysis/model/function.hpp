// Function: one function with its parameters, returns, overloads and everything
// its annotations declare. The stored order is stored_fields.hpp's (two members unstored).
// Members that few functions set are boxed: one pointer each while unset.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/boxed_optional.hpp"
#include "core/boxed_table.hpp"
#include "core/boxed_vector.hpp"
#include "core/flavor.hpp"
#include "core/inferred_guard.hpp"
#include "core/overload.hpp"
#include "core/secrets.hpp"
#include "core/value_type.hpp"
#include "engine/analysis/model/def_node.hpp"
#include "engine/analysis/model/flag_list.hpp"
#include "engine/analysis/model/maps.hpp"
#include "engine/analysis/model/optional_box.hpp"
#include "engine/annotations/annotation_type.hpp"
#include "engine/annotations/generics.hpp"
#include "engine/annotations/optional_text_list.hpp"

namespace orvane::engine::analysis::model {

using annotations::AnnotationType;

// How a returned value is projected: Params(name) or Return(name, optional index).
using ProjectionKind = annotations::UtilityReference;

struct GenericParam {
  std::string name;
  std::optional<core::ValueType> constraint;
  friend bool operator==(const GenericParam&, const GenericParam&) = default;
};
struct GenericConstraintText {
  std::string name;
  std::optional<std::string> constraint;
  friend bool operator==(const GenericConstraintText&, const GenericConstraintText&) = default;
};
// A builder method adds a field to the built type.
struct BuildsField {
  std::uint64_t param = 0;
  core::ValueType type;
  bool flag = false;
  friend bool operator==(const BuildsField&, const BuildsField&) = default;
};
struct TypeNarrows {
  std::uint64_t subject = 0;
  std::uint64_t class_name = 0;
  friend bool operator==(const TypeNarrows&, const TypeNarrows&) = default;
};
// The event family name and the position of the event-name parameter.
struct EventParams {
  std::string family;
  std::uint64_t position = 0;
  friend bool operator==(const EventParams&, const EventParams&) = default;
};
struct RequiresConstraint {
  std::string type_param;
  std::string constraint;
  friend bool operator==(const RequiresConstraint&, const RequiresConstraint&) = default;
};

struct Function {
  DefNode def_node;
  // The function's own scope: its parameters and return slots.
  ScopeIndex scope;
  // The flags sit together, so they fill one word instead of a padded word each.
  bool deprecated = false;
  bool nodiscard = false;
  bool noreturn = false;
  bool is_vararg = false;
  bool returns_self = false;
  bool explicit_void_return = false;
  bool implicit_nil_return = false;
  bool constructor = false;
  bool built_extends = false;
  bool returns_built = false;
  bool has_vararg_return = false;
  bool returns_class_name = false;
  bool returns_enum = false;
  core::FlavorSet flavors;
  core::FlavorSet flavor_guard;
  std::vector<SymbolIndex> args;
  std::vector<SymbolIndex> rets;
  std::vector<core::ValueType> return_annotations;
  std::vector<AnnotationType> return_annotations_raw;
  // Text lists are most often all blank: such a list is its length alone, with no heap block.
  annotations::OptionalTextList return_labels;
  annotations::OptionalTextList return_descriptions;
  core::BoxedVector<core::ResolvedOverload> overloads;
  core::BoxedOptional<std::string> doc;
  core::BoxedOptional<std::string> deprecated_message;  // not stored
  core::BoxedVector<GenericParam> generics;
  core::BoxedVector<GenericConstraintText> generic_constraints_raw;
  // Indexed by parameter position; an unannotated parameter holds an empty Simple.
  std::vector<AnnotationType> param_annotations;
  annotations::OptionalTextList param_descriptions;
  core::BoxedOptional<std::string> defclass;
  core::BoxedOptional<std::string> defclass_parent;
  core::BoxedOptional<AnnotationType> vararg_annotation;
  core::BoxedOptional<std::string> vararg_description;
  // Indexed by parameter position; a function's few flags take no heap block.
  FlagList param_optional;
  core::BoxedOptional<BuildsField> builds_field;
  core::BoxedOptional<std::uint64_t> built_name;
  core::BoxedOptional<std::string> returns_built_parent;
  core::BoxedOptional<TypeNarrows> type_narrows;
  core::BoxedOptional<std::string> type_narrows_class;
  core::BoxedVector<std::string> see;
  core::BoxedTable<std::unordered_map<std::uint64_t, ProjectionKind, core::IdHash>> return_projections;
  core::BoxedOptional<ProjectionKind> vararg_projection;
  core::BoxedOptional<EventParams> event_params;
  core::BoxedOptional<std::uint64_t> narrows_arg;
  core::BoxedOptional<std::uint64_t> stores_into;
  core::BoxedVector<RequiresConstraint> requires_constraints;
  core::BoxedOptional<std::vector<AnnotationType>> returns_self_type_args;
  core::SecretMetaBox secret;
  OptionalBox<core::InferredGuard> inferred_guard;  // not stored

  friend bool operator==(const Function&, const Function&) = default;
};

}  // namespace orvane::engine::analysis::model
