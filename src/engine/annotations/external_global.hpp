// ExternalGlobal: one scanned declaration that a Lua file makes visible to other files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "core/boxed_optional.hpp"
#include "core/boxed_vector.hpp"
#include "core/cold_box.hpp"
#include "core/flavor.hpp"
#include "core/inferred_guard.hpp"
#include "core/secrets.hpp"
#include "core/shared_cold_box.hpp"
#include "core/shared_list.hpp"
#include "core/shared_optional.hpp"
#include "core/small_string.hpp"
#include "engine/annotations/annotation_block.hpp"
#include "engine/annotations/annotation_type.hpp"
#include "engine/annotations/field_value_kind.hpp"
#include "engine/annotations/flavor_byte.hpp"
#include "engine/annotations/member_name.hpp"
#include "engine/annotations/optional_text_list.hpp"
#include "engine/annotations/shared_path.hpp"
#include "engine/annotations/tagged_variant.hpp"
#include "syntax/text_range.hpp"

namespace orvane::engine::annotations {

// The prefix of a declared type "built:X", which names X the parent of what a builder builds.
inline constexpr std::string_view kBuiltPrefix = "built:";

namespace global_kind {
// `function N()` or `N = function ... end`.
struct Function {
  friend bool operator==(const Function&, const Function&) = default;
};
// A function defined on a table path R.p1...pk.m or R.p1...pk:m (R the record's `name`).
struct Method {
  core::SharedList<std::string> owner_path;  // p1 to pk, possibly none; equal paths share one block
  MemberName name;                           // m
  bool is_method = false;                    // written with `:`
  friend bool operator==(const Method&, const Method&) = default;
};
// A global assigned a table constructor; its fields are in the record's `table_fields`.
struct Table {
  friend bool operator==(const Table&, const Table&) = default;
};
// A member field R.p1...pk.f with the kind of the value assigned to it. Built as (path, name,
// value); the name is held after the value, in the seven bytes its one-byte index leaves, so the
// field is 24 bytes and no kind widens the record beyond that.
struct Field {
  Field() = default;
  Field(core::SharedList<std::string> path, MemberName field_name, FieldValueKind field_value = {})
      : owner_path(std::move(path)), value(std::move(field_value)), name(std::move(field_name)) {}

  core::SharedList<std::string> owner_path;
  [[no_unique_address]] FieldValueKind value;
  MemberName name;
  friend bool operator==(const Field&, const Field&) = default;
};
// A global assigned some other value.
struct Value {
  FieldValueKind value;
  friend bool operator==(const Value&, const Value&) = default;
};
// A global assigned a two-segment path A.b.
struct Alias {
  std::string owner;
  std::string name;
  friend bool operator==(const Alias&, const Alias&) = default;
};
// A dotted member target recorded without a value kind.
struct Member {
  core::SharedList<std::string> owner_path;
  core::SmallString name;
  friend bool operator==(const Member&, const Member&) = default;
};
}  // namespace global_kind

// The stored variant index of a GlobalKind.
enum class GlobalKindIndex : std::uint8_t { Function = 0, Method, Table, Field, Value, Alias, Member };

// What a declaration is and where the declared thing lives; the variant index is stored. Blank is
// `Function`. An alias, the only kind with two names, is rare and held on the heap, so it does
// not widen every record; no other kind is wider than 24 bytes.
class GlobalKind
    : public TaggedVariant<GlobalKindIndex, global_kind::Function, global_kind::Method, global_kind::Table,
                           global_kind::Field, global_kind::Value, HeapAlternative<global_kind::Alias>,
                           global_kind::Member> {
 public:
  using Kind = GlobalKindIndex;
  using TaggedVariant::TaggedVariant;
};

// One field of a table value as the scan sees it (memory only). Built as (key, kind, range); the
// key is held in the seven bytes after the kind's index (field names are short), so a field is
// 24 bytes, and a table's list is kept with its record.
struct ScannedField {
  ScannedField() = default;
  ScannedField(MemberName field_key, FieldValueKind field_kind, syntax::TextRange range = {})
      : kind(std::move(field_kind)), key(std::move(field_key)), key_range(range) {}

  [[no_unique_address]] FieldValueKind kind;
  MemberName key;               // the field's name, or the synthetic "[any]" / "[string]"
  syntax::TextRange key_range;  // 0..0 for a synthetic entry
  friend bool operator==(const ScannedField&, const ScannedField&) = default;
};

// `---@generates-events`: the argument position, then the text.
struct GeneratedEvents {
  std::uint64_t position = 0;
  std::string text;
  friend bool operator==(const GeneratedEvents&, const GeneratedEvents&) = default;
};

// The stored members few records set: declared types and documentation, the builder and
// narrowing positions, the secret facts. They share one box, so a record that sets none of them
// keeps one null pointer for all, and the records of one file whose facts are equal (one return
// type and doc text on many functions) hold one block.
struct RareGlobalFacts {
  core::BoxedVector<AnnotationType> types;                           // stored 3
  OptionalTextList return_labels;                                    // stored 4
  OptionalTextList return_descriptions;                              // stored 5
  core::BoxedVector<OverloadSig> overloads;                          // stored 6
  core::BoxedOptional<std::string> doc;                        // stored 7
  core::BoxedOptional<std::string> deprecated_message;         // memory
  core::BoxedVector<GenericDoc> generics;                            // stored 13
  core::BoxedOptional<std::string> defclass;                   // stored 14
  core::BoxedOptional<std::string> defclass_parent;            // stored 15
  core::BoxedOptional<std::pair<ArgPosition, AnnotationType>> builds_field;  // stored 19
  core::BoxedOptional<ArgPosition> built_name;                 // stored 20
  core::BoxedOptional<std::pair<std::uint64_t, std::uint64_t>> type_narrows;  // stored 22
  core::BoxedOptional<std::string> type_narrows_class;         // stored 23
  core::BoxedOptional<std::string> string_value;               // stored 24
  core::BoxedOptional<std::string> number_value;               // stored 25
  core::BoxedVector<std::string> see;                                // stored 27
  core::BoxedOptional<ArgPosition> narrows_arg;                // stored 31
  core::BoxedOptional<ArgPosition> stores_into;                // stored 32
  core::BoxedOptional<ArgPosition> creates_global;             // stored 33
  core::BoxedOptional<GeneratedEvents> generates_events;       // stored 34
  core::BoxedOptional<ArgPosition> callback_event_arg;         // stored 35
  core::BoxedVector<RequiresDoc> requires_constraints;               // stored 36
  core::SecretMetaBox secret;                                  // stored 41
  friend bool operator==(const RareGlobalFacts&, const RareGlobalFacts&) = default;
};

// The scan's working facts that few records set (memory only): a table's fields, labels and
// sources, the self parameter, the call that gives the value. Their own box, apart from the
// documentation facts: the records that carry one kind seldom carry the other, and a small box
// costs a quarter of a full one.
struct WorkingGlobalFacts {
  core::BoxedOptional<ParamInfo> self_param;
  core::BoxedVector<syntax::TextSize> further_call_offsets;
  core::BoxedOptional<std::string> value_source_label;
  core::BoxedOptional<std::string> owner_label;
  core::BoxedOptional<std::string> constructor_name;
  core::SharedList<ScannedField> table_fields;  // one block with its count; copies share it
  core::BoxedVector<std::string> mixins;
  // Start of the call that gives the value; for a discovered self field its first call site.
  std::optional<syntax::TextSize> init_call_offset;
  friend bool operator==(const WorkingGlobalFacts&, const WorkingGlobalFacts&) = default;
};

// One scanned global. Fields marked "stored" are written to the stub blob in the numbered
// order (the codec keeps it; the declaration order here is for size); the memory-only ones hold
// working facts and are blank in a record read back. A default-built record is the blank
// record; copies read as deep copies, except the path, which records of one file share. The
// members few records set live in two cold boxes (RareGlobalFacts, WorkingGlobalFacts); the
// others that are large are boxed, the parameters are one block that copies share until one is
// changed (the copies placed under other names keep their original's), and so is the inferred
// guard; the flags are single
// bits, kept with the one-byte members in the kind's tail padding: the scan moves records often,
// and a smaller record moves faster and keeps less.
struct ExternalGlobal {
  core::SmallString name;                                      // stored 0
  [[no_unique_address]] GlobalKind kind;                       // stored 1
  Visibility visibility = VISIBILITY_PUBLIC;                   // stored 12
  FlavorByte flavors;                                          // stored 28
  FlavorByte flavor_guard;                                     // stored 29
  // The byte flag the caller attaches to the path (memory).
  std::uint8_t source_marker = 0;
  bool deprecated : 1 = false;                                 // stored 8
  bool nodiscard : 1 = false;                                  // stored 9
  bool noreturn : 1 = false;                                   // stored 10
  bool constructor : 1 = false;                                // stored 11
  bool built_extends : 1 = false;                              // stored 21
  bool may_redefine : 1 = false;                               // stored 26
  bool all_returns_empty : 1 = false;                          // stored 30
  bool returns_class_name : 1 = false;                         // stored 39
  bool returns_enum : 1 = false;                               // stored 40
  bool meta_file : 1 = false;                                  // memory
  bool some_return_has_value : 1 = false;                      // memory
  bool call_created : 1 = false;                               // memory
  bool in_function_body : 1 = false;                           // memory
  bool type_from_class : 1 = false;                            // memory
  bool has_type_annotation : 1 = false;                        // memory
  bool is_hidden : 1 = false;                                  // memory: keeps a member out of qualified names
  bool in_table_constructor : 1 = false;                       // memory
  bool via_alias : 1 = false;                                  // memory
  core::SharedList<ParamInfo> params;                          // stored 2
  SharedPath source_path;                                      // stored 16
  core::SharedColdBox<RareGlobalFacts> rare_box;               // the members in RareGlobalFacts
  core::ColdBox<WorkingGlobalFacts> working_box;               // the members in WorkingGlobalFacts
  core::SharedOptional<core::InferredGuard> inferred_guard;    // memory
  syntax::TextSize decl_start = 0;                             // stored 17
  syntax::TextSize decl_end = 0;                               // stored 18
  syntax::TextSize name_start = 0;                             // stored 37
  syntax::TextSize name_end = 0;                               // stored 38

  // The rarely set members: read through `rare()` (blank while none is set), written through
  // `edit_rare()`, which allocates the box.
  const RareGlobalFacts& rare() const noexcept { return rare_box.get(); }
  RareGlobalFacts& edit_rare() { return rare_box.edit(); }
  // The same for the scan's working facts.
  const WorkingGlobalFacts& working() const noexcept { return working_box.get(); }
  WorkingGlobalFacts& edit_working() { return working_box.edit(); }

  // The display path of a method member ("T:m", "T.p.m"; the namespace table left out).
  std::optional<std::string> qualified_name() const;
  // The full dotted path of a function or method member, `:` written as ".".
  std::optional<std::string> full_path() const;
  // Every type name the parameter, result, overload and field-builder types mention.
  void collect_type_names(std::unordered_set<std::string>& out) const;
  // The global carries a class-building, event or global-creating declaration, or a declared
  // type "built:..." (the globals the stub scan index and the class scans keep).
  bool is_relevant_to_index() const;

  friend bool operator==(const ExternalGlobal&, const ExternalGlobal&) = default;
};

}  // namespace orvane::engine::annotations
