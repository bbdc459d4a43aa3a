// AnnotationBlock: everything one run of doc-comment lines says about the node that follows it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/boxed_optional.hpp"
#include "core/boxed_vector.hpp"
#include "core/flavor.hpp"
#include "core/secrets.hpp"
#include "core/small_string.hpp"
#include "engine/annotations/annotation_type.hpp"
#include "engine/annotations/event_payload.hpp"
#include "engine/annotations/field_type.hpp"
#include "engine/annotations/type_text.hpp"
#include "syntax/text_range.hpp"

namespace orvane::syntax {
class SyntaxNode;
}

namespace orvane::engine::annotations {

// 0 public (also when nothing is stated), 1 private, 2 protected.
using Visibility = std::uint8_t;
inline constexpr Visibility VISIBILITY_PUBLIC = 0;
inline constexpr Visibility VISIBILITY_PRIVATE = 1;
inline constexpr Visibility VISIBILITY_PROTECTED = 2;

// A 1-based argument number as written in a tag.
using ArgPosition = std::uint64_t;

struct ParamDoc {
  std::string name;
  std::optional<std::string> description;
  AnnotationType typ;
  bool optional = false;
  friend bool operator==(const ParamDoc&, const ParamDoc&) = default;
};

// 32 bytes: a big table literal's member list holds one per field, most with a short name
// and a shared plain type, so a field costs no block of its own and frees none.
struct FieldDoc {
  core::SmallString name;
  FieldType typ;
  Visibility visibility = VISIBILITY_PUBLIC;
  friend bool operator==(const FieldDoc&, const FieldDoc&) = default;
};

struct AccessorDoc {
  std::string name;
  Visibility visibility = VISIBILITY_PUBLIC;
  friend bool operator==(const AccessorDoc&, const AccessorDoc&) = default;
};

struct GenericDoc {
  std::string name;
  std::optional<std::string> constraint;
  friend bool operator==(const GenericDoc&, const GenericDoc&) = default;
};

struct RequiresDoc {
  std::string name;
  std::string constraint;  // never empty
  friend bool operator==(const RequiresDoc&, const RequiresDoc&) = default;
};

struct SecretWhenDoc {
  std::string name;
  std::optional<std::string> detail;
  friend bool operator==(const SecretWhenDoc&, const SecretWhenDoc&) = default;
};

struct EventPayload {
  std::string key;
  std::vector<EventPayloadParam> params;
  std::uint64_t line = 0;  // 0-based index among the lines given to the parser
  friend bool operator==(const EventPayload&, const EventPayload&) = default;
};

struct AnnotationBlock {
  std::vector<ParamDoc> params;
  // The three return lists always have the same length.
  std::vector<AnnotationType> return_types;
  std::vector<std::optional<std::string>> return_names;
  std::vector<std::optional<std::string>> return_descriptions;
  std::optional<AnnotationType> declared_type;
  std::vector<AnnotationType> declared_type_rest;
  std::optional<std::string> type_name;
  bool is_enum = false;
  bool enum_is_key = false;
  core::BoxedVector<std::string> class_generic_names;
  core::BoxedVector<std::optional<std::string>> class_generic_constraints;
  core::BoxedVector<std::string> class_parents;
  std::vector<FieldDoc> fields;
  std::unordered_map<std::string, std::string> field_descriptions;
  core::BoxedOptional<std::pair<std::string, AnnotationType>> alias;
  core::BoxedVector<std::string> alias_generic_names;
  core::BoxedVector<std::optional<std::string>> alias_generic_constraints;
  core::BoxedVector<AnnotationType> alias_values;
  bool alias_opaque = false;
  bool alias_case_insensitive = false;
  core::BoxedVector<std::string> overloads;
  core::BoxedVector<GenericDoc> generics;
  core::BoxedVector<RequiresDoc> requires_;
  core::BoxedVector<AccessorDoc> accessors;
  core::BoxedVector<std::string> constructor_names;
  bool is_constructor = false;
  core::BoxedVector<std::string> see_also;
  core::BoxedVector<std::vector<std::string>> correlated;
  bool deprecated = false;
  core::BoxedOptional<std::string> deprecated_message;
  bool is_meta = false;
  bool nodiscard = false;
  bool noreturn = false;
  Visibility visibility = VISIBILITY_PUBLIC;
  core::BoxedOptional<std::string> defclass_name;
  core::BoxedOptional<std::string> defclass_parent;
  std::optional<ArgPosition> built_name_arg;
  bool built_extends = false;
  core::BoxedOptional<std::pair<ArgPosition, AnnotationType>> builds_field;
  bool returns_class_name = false;
  bool returns_enum = false;
  std::optional<ArgPosition> creates_global_arg;
  std::optional<ArgPosition> narrows_arg;
  std::optional<ArgPosition> stores_into_arg;
  core::BoxedOptional<std::pair<std::uint64_t, std::uint64_t>> type_narrows_args;
  core::BoxedOptional<std::string> type_narrows_name;
  core::FlavorSet flavor_narrows;
  core::BoxedOptional<std::string> event_name;
  core::BoxedOptional<std::string> event_detail;
  core::BoxedVector<EventPayload> event_payloads;
  core::BoxedOptional<std::pair<std::string, ArgPosition>> generates_events;
  std::optional<ArgPosition> callback_event_arg;
  core::BoxedVector<SecretWhenDoc> secret_when;
  core::BoxedOptional<core::SecretArgs> secret_args;
  core::BoxedVector<std::string> secret_aspects;
  core::BoxedOptional<core::SecretGuard> secret_guard;
  core::BoxedOptional<core::SecretExemption> secret_unless;
  core::BoxedOptional<core::SecretClears> secret_clears;
  core::BoxedOptional<core::SecretRestrictionGuard> secret_restriction_guard;
  core::BoxedOptional<core::SecretSatisfies> secret_satisfies;
  core::BoxedVector<core::SecretPrecondition> secret_preconditions;
  std::optional<std::string> description;
  std::optional<syntax::TextSize> class_line_start;

  static AnnotationBlock default_block() { return AnnotationBlock{}; }
  friend bool operator==(const AnnotationBlock&, const AnnotationBlock&) = default;
};

// Fills the tag records of the given lines, in order; description and class_line_start stay absent.
AnnotationBlock parse_annotation_lines(std::span<const std::string> lines);
AnnotationBlock parse_annotation_lines(std::span<const std::string_view> lines);

// The block of the doc-comment run directly above `node`; empty when there is none.
AnnotationBlock collect_annotation_block(const syntax::SyntaxNode& node);
// Whether the run `collect_annotation_block` reads holds any comment (a cheap test before it).
bool has_comment_run_above(const syntax::SyntaxNode& node);

// The `declared_type` and `declared_type_rest` of a block, read alone.
struct DeclaredTypes {
  std::optional<AnnotationType> first;
  std::vector<AnnotationType> rest;
};
// `declared_type` and `declared_type_rest` of `collect_annotation_block(node)`, reading only
// the run's `@type` lines: no other tag writes them.
DeclaredTypes collect_declared_types(const syntax::SyntaxNode& node);

}  // namespace orvane::engine::annotations
