// FieldValueKind: the kind of value a scanned global or table field was assigned.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/boxed_optional.hpp"
#include "core/boxed_vector.hpp"
#include "core/small_string.hpp"
#include "engine/annotations/literal_text.hpp"
#include "engine/annotations/member_name.hpp"
#include "engine/annotations/tagged_variant.hpp"

namespace orvane::engine::annotations {

class FieldValueKind;
struct TableFieldKind;

namespace value_kind {
// The literal's source text, quotes included, when the value is a string literal.
struct String {
  LiteralText text;
  friend bool operator==(const String&, const String&) = default;
};
// The literal's text ("-" prefixed for a negated literal) when the value is a number literal.
struct Number {
  LiteralText text;
  friend bool operator==(const Number&, const Number&) = default;
};
struct Boolean {
  friend bool operator==(const Boolean&, const Boolean&) = default;
};
struct Nil {
  friend bool operator==(const Nil&, const Nil&) = default;
};
// The table's fields in source order, each with the kind of its value.
struct Table {
  std::vector<TableFieldKind> entries;
  friend bool operator==(const Table&, const Table&) = default;
};
struct Function {
  friend bool operator==(const Function&, const Function&) = default;
};
// The result of a call; the field order is the stored order.
struct FunctionCall {
  std::vector<std::string> callee;
  std::optional<core::SmallString> first_string_arg;  // unquoted; in line, as most are short
  // All arguments' texts when each is a string literal. Boxed, as the next: most calls have none.
  core::BoxedVector<std::string> string_args;
  // Per argument position (a method call's receiver first), the global path it names; empty
  // when every position would be absent.
  core::BoxedVector<std::optional<std::vector<std::string>>> arg_paths;
  friend bool operator==(const FunctionCall&, const FunctionCall&) = default;
};
// A reference to another name or path, segment by segment.
struct FieldRef {
  std::vector<std::string> path;
  friend bool operator==(const FieldRef&, const FieldRef&) = default;
};
// Nothing usable is known, or kinds that disagree were merged.
struct Unknown {
  friend bool operator==(const Unknown&, const Unknown&) = default;
};
// A field assigned in function code from a variable other than `self`, named by no constructor.
struct Injected {
  friend bool operator==(const Injected&, const Injected&) = default;
};
}  // namespace value_kind

// The stored variant index of a FieldValueKind.
enum class FieldValueKindIndex : std::uint8_t {
  String = 0,
  Number,
  Boolean,
  Nil,
  Table,
  Function,
  FunctionCall,
  FieldRef,
  Unknown,
  Injected,
};

// Ten variants; the variant index is the stored index and never changes. Copies read as deep
// copies; equality is structural (lists in order, absent equal only to absent). Blank is
// `Unknown`. No alternative is wider than a pointer, which keeps every kind (and the records
// and table entries that hold one) small: a call, a table's entries and a reference's path are
// shared by their copies until one is changed (the records of the globals a table local is
// published under all hold the local's one list, and the scan lets equal calls share one).
class FieldValueKind
    : public TaggedVariant<FieldValueKindIndex, value_kind::String, value_kind::Number, value_kind::Boolean,
                           value_kind::Nil, SharedAlternative<value_kind::Table>, value_kind::Function,
                           SharedAlternative<value_kind::FunctionCall>,
                           SharedAlternative<value_kind::FieldRef>, value_kind::Unknown, value_kind::Injected> {
 public:
  using Kind = FieldValueKindIndex;
  using TaggedVariant::TaggedVariant;
  FieldValueKind();  // defined below, once `TableFieldKind` is complete

  // String and Number without their literal text, also inside tables (a call keeps its contents).
  static FieldValueKind erase_literals(FieldValueKind kind);
  // Two tables of the same keys unify key by key (in `a`'s order); equal kinds stay; anything
  // else is Unknown.
  static FieldValueKind unify(FieldValueKind a, FieldValueKind b);
  // Nil becomes Unknown, also inside tables at every depth.
  static FieldValueKind nil_to_unknown(FieldValueKind kind);
};

// One entry of a `Table` kind: the field's key and the kind of its value. Built as (key, kind);
// the key (keys are short) is held in the seven bytes after the kind's index, so an entry is
// 16 bytes.
struct TableFieldKind {
  TableFieldKind() = default;
  TableFieldKind(MemberName field_key, FieldValueKind field_kind)
      : kind(std::move(field_kind)), key(std::move(field_key)) {}

  [[no_unique_address]] FieldValueKind kind;
  MemberName key;
  friend bool operator==(const TableFieldKind&, const TableFieldKind&) = default;
};

inline FieldValueKind::FieldValueKind() : TaggedVariant(value_kind::Unknown{}) {}

}  // namespace orvane::engine::annotations
