// ValueType: the type of a Lua value, with its function and table shapes.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/external_location.hpp"
#include "core/ids.hpp"

namespace orvane::core {

// The variant index; the stored form of a type writes it, so order matters.
enum class TypeKind : std::uint8_t {
  Any = 0,
  Nil = 1,
  Boolean = 2,
  Number = 3,
  String = 4,
  Function = 5,
  Table = 6,
  Union = 7,
  Intersection = 8,
  TypeVariable = 9,
  Userdata = 10,
  Thread = 11,
  OpaqueAlias = 12,
  NumberLiteral = 13,
  KeyOf = 14,
  Secret = 15,
  CaseInsensitive = 16,
  FunctionSig = 17,
  TableShape = 18,
};
inline constexpr std::size_t kTypeKindCount = 19;

std::string_view kind_name(TypeKind kind) noexcept;

struct FunctionShape;
struct TableShape;
class NarrowContext;

// Lua type bits: the results of Lua's type() a value can give.
namespace lua_type_bit {
inline constexpr std::uint8_t kNil = 1, kBoolean = 2, kNumber = 4, kString = 8, kTable = 16, kFunction = 32,
                              kUserdataOrThread = 64, kAny = 255;
}

namespace detail {
// The head of every heap node: how many values hold it. A copied node is a
// fresh one, held once.
struct TypeNodeBase {
  TypeNodeBase() noexcept = default;
  TypeNodeBase(const TypeNodeBase&) noexcept {}
  TypeNodeBase& operator=(const TypeNodeBase&) = delete;
  std::atomic<std::size_t> refs{1};
};
}  // namespace detail

// A tagged value. Payload-free, boolean and index variants live inline; the
// rest hold one heap node, immutable while shared: a copy takes a reference
// (O(1), safe across threads), and a write through a `_mut` accessor or an
// `into_` taker first gives the value a node of its own (copy-on-write). So
// values behave as deep copies. A reference from a `_mut` accessor must not be
// written through after the value was copied again.
class ValueType {
 public:
  ValueType() noexcept : kind_(TypeKind::Any) {}
  ~ValueType() {
    if (owns_node()) drop();
  }
  ValueType(const ValueType& other) noexcept
      : kind_(other.kind_), has_(other.has_), flag_(other.flag_), word_(other.word_) {
    if (owns_node()) node_base()->refs.fetch_add(1, std::memory_order_relaxed);
  }
  ValueType(ValueType&& other) noexcept : kind_(other.kind_), has_(other.has_), flag_(other.flag_), word_(other.word_) {
    other.kind_ = TypeKind::Any;
    other.has_ = false;
    other.word_ = 0;
  }
  ValueType& operator=(const ValueType& other) noexcept {
    ValueType copy(other);
    swap(copy);
    return *this;
  }
  ValueType& operator=(ValueType&& other) noexcept {
    // `other` may live inside this value's node: detach it before releasing.
    ValueType taken(std::move(other));
    swap(taken);
    return *this;
  }
  void swap(ValueType& other) noexcept {
    std::swap(kind_, other.kind_);
    std::swap(has_, other.has_);
    std::swap(flag_, other.flag_);
    std::swap(word_, other.word_);
  }

  // ---- construction
  static ValueType any() noexcept { return ValueType(TypeKind::Any); }
  static ValueType nil() noexcept { return ValueType(TypeKind::Nil); }
  static ValueType boolean() noexcept { return ValueType(TypeKind::Boolean); }
  static ValueType boolean(std::optional<bool> value) noexcept;
  static ValueType boolean_literal(bool value) noexcept { return boolean(std::optional<bool>(value)); }
  static ValueType number() noexcept { return ValueType(TypeKind::Number); }
  static ValueType string() noexcept { return ValueType(TypeKind::String); }
  static ValueType string_literal(std::string text);
  static ValueType function() noexcept { return ValueType(TypeKind::Function); }
  static ValueType function(std::optional<FunctionIndex> index) noexcept;
  static ValueType table() noexcept { return ValueType(TypeKind::Table); }
  static ValueType table(std::optional<TableIndex> index) noexcept;
  // A Union of exactly these members, with no normalisation. Only for values
  // that were normalised before (the stored form), and for the few unions a call
  // keeps as written: a call's own union of candidates, an expanded key-of, and a
  // two-member demand. Everything else uses union_of.
  static ValueType union_unchecked(std::vector<ValueType> members);
  static ValueType empty_union() { return union_unchecked({}); }
  static ValueType intersection(std::vector<ValueType> members);
  static ValueType type_variable(std::string name);
  static ValueType userdata() noexcept { return ValueType(TypeKind::Userdata); }
  static ValueType thread() noexcept { return ValueType(TypeKind::Thread); }
  static ValueType opaque_alias(std::string name, ValueType aliased);
  static ValueType number_literal(std::string text);
  static ValueType key_of(std::string type_name);
  static ValueType secret(ValueType inner);
  static ValueType case_insensitive(ValueType inner);
  static ValueType function_sig(FunctionShape shape);
  static ValueType table_shape(TableShape shape);

  // ---- inspection
  TypeKind kind() const noexcept { return kind_; }
  bool is(TypeKind k) const noexcept { return kind_ == k; }
  // Boolean, String, Function or Table without its literal or index.
  bool is_plain() const noexcept;
  bool is_plain_boolean() const noexcept { return kind_ == TypeKind::Boolean && !has_; }
  bool is_plain_string() const noexcept { return kind_ == TypeKind::String && !has_; }
  bool is_plain_table() const noexcept { return kind_ == TypeKind::Table && !has_; }
  bool is_plain_function() const noexcept { return kind_ == TypeKind::Function && !has_; }
  bool is_boolean_literal(bool value) const noexcept { return kind_ == TypeKind::Boolean && has_ && flag_ == value; }
  bool is_string_literal() const noexcept { return kind_ == TypeKind::String && has_; }
  bool is_empty_union() const noexcept;
  // Secret wrapping Any: the narrowing fact "the value is secret".
  bool is_secret_any() const noexcept;
  // Both hold the same heap node: one is a copy of the other, unwritten since.
  bool shares_node(const ValueType& other) const noexcept {
    return owns_node() && other.owns_node() && word_ == other.word_;
  }

  // Boolean: the truth value of a literal.
  std::optional<bool> boolean_value() const noexcept;
  // String literal text, or nullptr for the plain string (and other variants).
  const std::string* string_text() const noexcept;
  std::optional<FunctionIndex> function_index() const noexcept;
  std::optional<TableIndex> table_index() const noexcept;
  // Members of Union and Intersection.
  std::span<const ValueType> members() const noexcept;
  std::vector<ValueType>& members_mut();
  // The text of TypeVariable, NumberLiteral, KeyOf and the name of OpaqueAlias.
  const std::string& text() const;
  // The inner type of Secret and CaseInsensitive, the aliased type of OpaqueAlias.
  const ValueType& inner() const;
  ValueType& inner_mut();
  const FunctionShape& function_shape() const;
  FunctionShape& function_shape_mut();
  const TableShape& table_shape() const;
  TableShape& table_shape_mut();

  // Takes the inner (or aliased) type of a wrapper out (copied when the node
  // is shared); the value is left Any.
  ValueType into_inner() &&;
  // Takes the member list of a Union or Intersection out, as into_inner does.
  std::vector<ValueType> into_members() &&;

  // ---- equality and hashing (TableShape field_defs and closed are ignored)
  bool eq(const ValueType& other) const;
  friend bool operator==(const ValueType& a, const ValueType& b) { return a.eq(b); }
  std::size_t hash() const;
  bool is_literal() const;

  // ---- union building
  static ValueType union_of(std::vector<ValueType> types);
  static ValueType union_pair(ValueType a, ValueType b);

  // ---- assignability
  bool is_assignable_to(const ValueType& target) const;
  ValueType canonicalize_string_literal(const ValueType& target) const;

  // ---- predicates
  bool contains_secret() const;
  bool contains_any() const;
  // Any or a Function without id, also as a member of a union or intersection.
  bool contains_any_or_bare_function() const;
  // Function or FunctionSig, also as a member of a union or intersection.
  bool is_function_like() const;
  bool includes_nil() const;
  bool is_numeric() const;
  bool is_string_or_number_like() const;
  bool members_are_scalar() const;
  bool is_always_falsy() const;
  bool is_always_truthy() const;
  bool contains_type_variable() const;
  bool mentions_type_variable(std::string_view name) const;

  // ---- transforms
  std::optional<ValueType> truthy_member() const;
  ValueType truthy_part() const;
  std::optional<ValueType> falsy_member() const;
  ValueType falsy_part() const;
  ValueType without_secret() const;
  ValueType widen_literals() const;
  ValueType widen_number_literals() &&;
  ValueType make_secret() &&;
  // A narrowed type combined with a type fact: made secret when the fact is a secret.
  static ValueType inherit_secrecy(ValueType narrowed, const ValueType& fact);
  ValueType without_nil() const;
  ValueType into_unwrapped() &&;
  // The innermost type under Secret, CaseInsensitive and OpaqueAlias wrappers, in place.
  const ValueType& unwrapped() const noexcept;
  ValueType make_case_insensitive() &&;
  ValueType mark_listed_secret(std::span<const ValueType> listed) const;
  // As mark_listed_secret, but a payload counts only as it stands: its own
  // wrappers are not opened.
  ValueType rewrap_secret_members(std::span<const ValueType> payloads) &&;

  // ---- table shape lookups (through aliases, member-wise over unions and intersections)
  const ExternalLocation* find_shape_field_def(std::string_view name) const;
  void collect_indexed_shapes(std::vector<const TableShape*>& out) const;
  void collect_shape_field_names(std::vector<std::string>& out) const;
  void collect_field_types(std::string_view name, std::vector<ValueType>& out) const;

  // ---- secret values
  std::uint8_t lua_type_bits() const;
  std::vector<ValueType> secret_inner_types() const;
  bool is_secret_boolean() const;

  // ---- narrowing by type
  ValueType narrow_to_type(const ValueType& narrowing, const NarrowContext& ctx) const;
  ValueType exclude_type(const ValueType& excluded, const NarrowContext& ctx) const;
  std::optional<ValueType> exclude_type_checked(const ValueType& excluded, const NarrowContext& ctx) const;
  bool narrow_matches(const ValueType& narrowing, const NarrowContext& ctx) const;

 private:
  explicit ValueType(TypeKind kind) noexcept : kind_(kind) {}
  bool owns_node() const noexcept {
    constexpr auto bit = [](TypeKind k) { return std::uint32_t{1} << static_cast<unsigned>(k); };
    constexpr std::uint32_t kNodeKinds = bit(TypeKind::Union) | bit(TypeKind::Intersection) |
                                         bit(TypeKind::TypeVariable) | bit(TypeKind::OpaqueAlias) |
                                         bit(TypeKind::NumberLiteral) | bit(TypeKind::KeyOf) | bit(TypeKind::Secret) |
                                         bit(TypeKind::CaseInsensitive) | bit(TypeKind::FunctionSig) |
                                         bit(TypeKind::TableShape);
    if (kind_ == TypeKind::String) return has_;
    return ((kNodeKinds >> static_cast<unsigned>(kind_)) & 1u) != 0;
  }
  detail::TypeNodeBase* node_base() const noexcept {
    return reinterpret_cast<detail::TypeNodeBase*>(static_cast<std::uintptr_t>(word_));
  }
  template <typename Node>
  const Node& node() const noexcept {
    return *static_cast<const Node*>(node_base());
  }
  // The node, first copied when shared: the only way to a writable node.
  template <typename Node>
  Node& own_node() {
    detach();
    return *static_cast<Node*>(node_base());
  }
  void set_node(detail::TypeNodeBase* node) noexcept { word_ = reinterpret_cast<std::uintptr_t>(node); }
  bool sole_holder() const noexcept { return node_base()->refs.load(std::memory_order_acquire) == 1; }
  void detach();
  void drop() noexcept;

  TypeKind kind_;
  bool has_ = false;   // optional payload present (literal, index, string text)
  bool flag_ = false;  // the truth value of a boolean literal
  // FunctionIndex / TableIndex value, or the address of the held node.
  std::uint64_t word_ = 0;
};
static_assert(sizeof(ValueType) == 16);

struct ShapeParam {
  std::string name;
  ValueType ty;
  bool optional = false;
};

struct FunctionShape {
  std::vector<ShapeParam> params;
  std::vector<ValueType> returns;
  bool is_vararg = false;

  bool eq(const FunctionShape& other) const;
  friend bool operator==(const FunctionShape& a, const FunctionShape& b) { return a.eq(b); }
};

struct TableShapeField {
  std::string name;
  ValueType type;
};
struct TableShapeFieldDef {
  std::string name;
  ExternalLocation location;
};

struct TableShape {
  std::vector<TableShapeField> fields;
  std::vector<TableShapeFieldDef> field_defs;
  std::optional<ValueType> value_type;
  std::optional<ValueType> key_type;
  bool closed = false;

  // Both lists stably sorted by name (byte order); no value or key type, not closed.
  static TableShape create(std::vector<TableShapeField> fields, std::vector<TableShapeFieldDef> field_defs);
  // Fields stably sorted by name, no field definitions, the value type present.
  static TableShape with_value_type(std::vector<TableShapeField> fields, std::optional<ValueType> key_type,
                                    ValueType value_type);
  // Equal entries and value/key types; field_defs and closed are not compared.
  bool eq(const TableShape& other) const;
  friend bool operator==(const TableShape& a, const TableShape& b) { return a.eq(b); }
};

// Consults the analysis for the value-enumeration kind of a table
// (0 none, 1 number values, 2 string values); an unknown local id stops the unit of work.
class NarrowContext {
 public:
  virtual ~NarrowContext() = default;
  virtual std::uint8_t table_enum_kind(TableIndex table) const = 0;
};

// Rewrites the list by the literal absorption rules of union building.
void normalize_union_members(std::vector<ValueType>& members);

// The spelling of a string literal of `target` equal to `text` under ASCII case folding.
const std::string* find_case_insensitive_literal(const ValueType& target, std::string_view text);

struct ScalarKindFlags {
  bool has_number = false;
  bool has_string = false;
  bool has_other = false;
  friend bool operator==(ScalarKindFlags, ScalarKindFlags) = default;
};
// Absent, Any and Nil entries are skipped.
ScalarKindFlags scalar_kind_flags(std::span<const std::optional<ValueType>> types);

// One-line debug text: Union([Number, Nil]), Function(Some(FunctionIndex(12))), ...
std::string to_debug_string(const ValueType& type);
std::string to_debug_string(const std::optional<ValueType>& type);
std::string to_debug_string(const FunctionShape& shape);
std::string to_debug_string(const TableShape& shape);
// A debug-quoted text: "a\"b".
std::string debug_quote(std::string_view text);

}  // namespace orvane::core

template <>
struct std::hash<orvane::core::ValueType> {
  std::size_t operator()(const orvane::core::ValueType& t) const { return t.hash(); }
};
