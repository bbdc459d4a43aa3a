// Functions from declared signatures: the borrowed view of one function declaration and
// the builder that turns it into a Function record of the store.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "core/flavor.hpp"
#include "core/inferred_guard.hpp"
#include "core/secrets.hpp"
#include "engine/analysis/model/def_node.hpp"
#include "engine/analysis/model/function.hpp"
#include "engine/analysis/model/optional_box.hpp"
#include "engine/annotations/annotation_block.hpp"
#include "engine/annotations/annotation_type.hpp"
#include "engine/pre_globals/store_build_view.hpp"

namespace orvane::engine::pre_globals {

// One declared parameter: name, annotation, optional flag, description. "..." is the variadic one.
using ParamEntry = annotations::ParamInfo;

// The empty definition location of records made from annotations.
inline constexpr model::DefNode EMPTY_DEF_NODE{0, 2, std::nullopt};

// A borrowed view of one function declaration; lists point into the declaration.
struct DeclaredSignature {
  // ---- converted
  std::span<const ParamEntry> params;
  std::span<const annotations::AnnotationType> returns;
  std::span<const std::optional<std::string>> return_labels;
  std::span<const std::optional<std::string>> return_descriptions;
  std::span<const annotations::OverloadSig> overloads;
  std::span<const annotations::GenericDoc> generics;
  // Read in the owner's record: the caller keeps it alive and unmoved until the function is made.
  std::optional<std::string_view> owner_class;
  std::span<const std::string> owner_generics;
  // An explicit `self` parameter of a method.
  const ParamEntry* self_param = nullptr;
  bool is_method = false;
  // The argument position and the field annotation of `---@builds-field`.
  const std::pair<std::uint64_t, annotations::AnnotationType>* builds_field_source = nullptr;

  // ---- taken over unchanged
  model::DefNode def_node = EMPTY_DEF_NODE;
  std::optional<std::uint64_t> built_name;
  std::optional<model::TypeNarrows> type_narrows;
  std::optional<std::uint64_t> narrows_arg;
  std::optional<std::uint64_t> stores_into;
  std::span<const std::string> see;
  std::span<const annotations::RequiresDoc> requires_constraints;
  // Texts and the secret mark are read in the declaration, null when it has none: the
  // function's record takes its own copy, one instead of two.
  const std::string* doc = nullptr;
  const std::string* deprecated_message = nullptr;
  const std::string* defclass = nullptr;
  const std::string* defclass_parent = nullptr;
  const std::string* type_narrows_class = nullptr;
  const core::SecretMetaBox* secret = nullptr;
  model::OptionalBox<core::InferredGuard> inferred_guard;
  bool deprecated = false;
  bool nodiscard = false;
  bool noreturn = false;
  bool built_extends = false;
  bool returns_class_name = false;
  bool returns_enum = false;
  bool implicit_nil_return = false;
  core::FlavorSet flavors;
  core::FlavorSet flavor_guard;
};

// Appends the function's scope, its parameter and return-slot symbols and the Function
// record (types converted against the view's store) and returns the new function's id.
FunctionIndex function_from_signature(const DeclaredSignature& signature, StoreBuildView& view);

}  // namespace orvane::engine::pre_globals
