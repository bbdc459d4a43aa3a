// TableInfo: one table shape or class with its fields; FieldInfo: one field.
// Field order is the stored order; the members after the stored ones are unstored. Texts and
// annotations that few fields carry are boxed, since a table's fields are kept by the thousand.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/boxed_optional.hpp"
#include "core/value_type.hpp"
#include "engine/analysis/model/maps.hpp"
#include "engine/analysis/model/optional_box.hpp"
#include "engine/analysis/model/ordered_map.hpp"
#include "engine/annotations/annotation_type.hpp"

namespace orvane::engine::analysis::model {

// Visibility bytes of fields and of field_visibility.
inline constexpr std::uint8_t VISIBILITY_PUBLIC = 0;
inline constexpr std::uint8_t VISIBILITY_PRIVATE = 1;
inline constexpr std::uint8_t VISIBILITY_PROTECTED = 2;

// TableInfo::kind.
inline constexpr std::uint8_t TABLE_NOT_ENUM = 0;
inline constexpr std::uint8_t TABLE_NUMBER_ENUM = 1;
inline constexpr std::uint8_t TABLE_STRING_ENUM = 2;

struct FieldInfo {
  // The field's value (for a declared field without code, a constant made for it).
  ExprId value_expr;
  // Further assignments of the same field.
  std::vector<ExprId> other_exprs;
  std::uint8_t visibility = VISIBILITY_PUBLIC;
  std::optional<core::ValueType> ty;
  core::BoxedOptional<std::string> signature_text;
  core::BoxedOptional<annotations::AnnotationType> annotation;
  // Set by `T!`; read as "reading the field adds nil".
  bool optional = false;
  std::optional<TextRange> name_range;
  // Flavor-guard byte, the field counterpart of Symbol::flag_a.
  std::uint8_t flag_c = 0;
  // Not imported into a class that declares its own fields.
  bool weak = false;
  // ---- not stored
  core::BoxedOptional<std::string> description;
  // The type came from an assigned value; such a field never replaces one that is not.
  bool inferred = false;
  // Hover writes the field from its record (its declared type text); no writer sets it yet.
  bool record_display = false;
  // The line that declared a private or protected visibility, when this file declared it.
  std::optional<TextRange> visibility_range;

  friend bool operator==(const FieldInfo&, const FieldInfo&) = default;
};

using FieldMap = OrderedStringMap<FieldInfo>;

struct ParentTypeArgs {
  TableIndex parent;
  std::vector<core::ValueType> args;
  friend bool operator==(const ParentTypeArgs&, const ParentTypeArgs&) = default;
};

using KeyValueAnnotations = std::pair<annotations::AnnotationType, annotations::AnnotationType>;

struct TableInfo {
  FieldMap fields;
  std::optional<std::string> name;
  std::vector<std::string> decl_strings;
  std::vector<std::string> generic_params;
  std::vector<std::optional<std::string>> generic_constraints_raw;
  // Direct parents in declaration order; may form cycles (walks keep visited sets).
  std::vector<TableIndex> parents;
  // Positional entries of a table constructor.
  std::vector<ExprId> items;
  std::optional<core::ValueType> key_type;
  std::optional<core::ValueType> value_type;
  // Key and value templates of a generic class.
  OptionalBox<KeyValueAnnotations> generic_kv_annotations;
  OrderedStringMap<std::uint8_t> field_visibility;
  // The function run when the table is called.
  std::optional<FunctionIndex> call_signature;
  // Constructor method names of a class declaration.
  OrderedStringSet declared_name_set;
  // Followed after `parents` by field lookups.
  std::optional<TableIndex> extends;
  std::uint8_t kind = TABLE_NOT_ENUM;
  bool key_enum = false;
  // The @correlated field-name groups of the declaration.
  std::vector<std::vector<std::string>> paths;
  // The table this one derives from (a generic instance's class); lookups continue there.
  std::optional<TableIndex> base;
  // Set by call resolution on tables a call builds.
  std::optional<std::uint64_t> builder;
  std::vector<std::string> decl_strings_b;

  // ---- not stored
  std::vector<ParentTypeArgs> parent_type_args;
  std::optional<std::string> description;
  std::optional<core::ValueType> extra_type;
  std::uint64_t item_count = 0;
  std::uint64_t count_b = 0;
  bool is_map_type = false;
  bool is_array_type = false;
  bool has_declared_fields = false;
  bool is_class = false;
  bool declared_shape = false;
  bool stub_mark = false;
  bool call_via_metamethod = false;
  // Flags later steps read; false until a writer sets them.
  bool open_fields = false;
  bool open_shape = false;
  bool not_fresh = false;
  bool union_value_flag = false;
  bool marker_flag = false;
  bool closed = false;
  bool callable = false;
  // The call function is the `fun(...: any)` that a class without call signatures was given.
  bool implicit_call = false;
  // The table owns methods; its own methods assigned some of its fields.
  bool method_owner = false;
  bool own_method_fields = false;
  // A global table of the file that holds a store class with parents.
  bool holds_stub_class_with_parents = false;
  // Left out of type texts; set where the store is built.
  bool excluded = false;
  // A nameless store table that hover names after its first named owner candidate; no
  // writer sets it yet.
  bool borrows_name = false;

  // A plain empty table that carries no typing: no name, own fields, key or value type,
  // base, parents or call function.
  bool is_bare() const noexcept {
    return !name && fields.empty() && !key_type && !value_type && !base && parents.empty() && !call_signature;
  }

  friend bool operator==(const TableInfo&, const TableInfo&) = default;
};

}  // namespace orvane::engine::analysis::model
