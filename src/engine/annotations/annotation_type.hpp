// AnnotationType: the parsed form of a type written in a `---@` doc comment, and its parser.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/boxed_optional.hpp"
#include "core/small_string.hpp"
#include "engine/annotations/tagged_variant.hpp"

namespace orvane::engine::annotations {

class AnnotationType;
struct ParamInfo;
struct TuplePosition;
struct TableEntry;

// Owning pointer with deep copy and structural equality.
template <class T>
class Box {
 public:
  Box() : p_(std::make_unique<T>()) {}
  Box(T value) : p_(std::make_unique<T>(std::move(value))) {}  // NOLINT: implicit by design
  Box(const Box& o) : p_(std::make_unique<T>(*o.p_)) {}
  Box(Box&& o) noexcept = default;
  Box& operator=(const Box& o) {
    if (this != &o) p_ = std::make_unique<T>(*o.p_);
    return *this;
  }
  Box& operator=(Box&& o) noexcept = default;
  ~Box() = default;

  T& operator*() { return *p_; }
  const T& operator*() const { return *p_; }
  T* operator->() { return p_.get(); }
  const T* operator->() const { return p_.get(); }
  friend bool operator==(const Box& a, const Box& b) { return *a.p_ == *b.p_; }

 private:
  std::unique_ptr<T> p_;
};

namespace ty {
struct Simple {
  std::string text;
  friend bool operator==(const Simple&, const Simple&) = default;
};
struct Union {
  std::vector<AnnotationType> members;
  friend bool operator==(const Union&, const Union&) = default;
};
struct Array {
  Box<AnnotationType> inner;
  friend bool operator==(const Array&, const Array&) = default;
};
struct Parameterized {
  std::string name;
  std::vector<AnnotationType> args;
  friend bool operator==(const Parameterized&, const Parameterized&) = default;
};
struct Backtick {
  Box<AnnotationType> inner;
  friend bool operator==(const Backtick&, const Backtick&) = default;
};
struct Fun {
  std::vector<ParamInfo> params;
  std::vector<AnnotationType> returns;
  bool is_vararg = false;
  friend bool operator==(const Fun&, const Fun&) = default;
};
struct NonNil {
  Box<AnnotationType> inner;
  friend bool operator==(const NonNil&, const NonNil&) = default;
};
struct Intersection {
  std::vector<AnnotationType> members;
  friend bool operator==(const Intersection&, const Intersection&) = default;
};
struct TableLiteral {
  std::vector<TableEntry> entries;  // written order, duplicates kept
  friend bool operator==(const TableLiteral&, const TableLiteral&) = default;
};
struct VarArgs {
  Box<AnnotationType> inner;
  friend bool operator==(const VarArgs&, const VarArgs&) = default;
};
struct IndexedAccess {
  std::string name;
  Box<AnnotationType> key;
  friend bool operator==(const IndexedAccess&, const IndexedAccess&) = default;
};
struct KeyOf {
  std::string name;
  friend bool operator==(const KeyOf&, const KeyOf&) = default;
};
struct Tuple {
  std::vector<TuplePosition> positions;
  core::BoxedOptional<std::string> description;  // boxed: few tuples carry one
  friend bool operator==(const Tuple&, const Tuple&) = default;
};
}  // namespace ty

// The variant order is fixed: debug output and the serialized stub store use it.
enum class AnnotationKind : std::uint8_t {
  Simple = 0,
  Union,
  Array,
  Parameterized,
  Backtick,
  Fun,
  NonNil,
  Intersection,
  TableLiteral,
  VarArgs,
  IndexedAccess,
  KeyOf,
  Tuple,
};

// Generics, functions and indexed access are wider than a name and rarer: they are held on the
// heap, so every type (and each parameter, field and entry that holds one) is a name and a tag.
class AnnotationType
    : public TaggedVariant<AnnotationKind, ty::Simple, ty::Union, ty::Array, HeapAlternative<ty::Parameterized>,
                           ty::Backtick, HeapAlternative<ty::Fun>, ty::NonNil, ty::Intersection, ty::TableLiteral,
                           ty::VarArgs, HeapAlternative<ty::IndexedAccess>, ty::KeyOf, ty::Tuple> {
 public:
  using TaggedVariant::TaggedVariant;

  // The text of a Simple type, or nullptr.
  const std::string* simple_text() const {
    const auto* s = as<ty::Simple>();
    return s ? &s->text : nullptr;
  }
  bool is_simple(std::string_view text) const {
    const auto* s = as<ty::Simple>();
    return s && s->text == text;
  }

  // Compact annotation syntax (never fails).
  std::string to_text() const;

  // Shorthand constructors (defined below, once the records they destroy are complete).
  static AnnotationType simple(std::string text);
  static AnnotationType union_of(std::vector<AnnotationType> members);
  static AnnotationType array(AnnotationType inner);
  static AnnotationType non_nil(AnnotationType inner);
  static AnnotationType var_args(AnnotationType inner);
  static AnnotationType backtick(AnnotationType inner);
  static AnnotationType parameterized(std::string name, std::vector<AnnotationType> args);
  static AnnotationType intersection(std::vector<AnnotationType> members);
  static AnnotationType optional_of(AnnotationType inner);  // Union([inner, nil])

  // The type is Simple(name), or a union, intersection or non-nil wrapper of one that mentions
  // it; arrays, generics and functions never do.
  bool mentions_name(std::string_view name) const;
  // The first name of the list that a backtick type (directly, in a union, or under a non-nil
  // wrapper) spells; a bare Simple type gives none.
  std::optional<std::string> is_one_of_names(std::span<const std::string> names) const;
  // The name N of a backtick type `N` (under non-nil wrappers, or the first union member
  // that gives one).
  std::optional<std::string_view> backtick_name() const;
};

struct ParamInfo {
  core::SmallString name;  // "..." for a typed variadic parameter
  [[no_unique_address]] AnnotationType typ;  // `optional` sits in its tail padding
  bool optional = false;
  core::BoxedOptional<std::string> description;  // boxed: few parameters carry one
  friend bool operator==(const ParamInfo&, const ParamInfo&) = default;
};

struct TuplePosition {
  AnnotationType typ;
  std::optional<std::string> name;
  friend bool operator==(const TuplePosition&, const TuplePosition&) = default;
};

struct TableEntry {
  std::string key;  // field name, "[digits]" as written, or "[n]" for bracket lists
  AnnotationType typ;
  friend bool operator==(const TableEntry&, const TableEntry&) = default;
};

inline AnnotationType AnnotationType::simple(std::string text) { return ty::Simple{std::move(text)}; }
inline AnnotationType AnnotationType::union_of(std::vector<AnnotationType> members) {
  return ty::Union{std::move(members)};
}
inline AnnotationType AnnotationType::array(AnnotationType inner) { return ty::Array{std::move(inner)}; }
inline AnnotationType AnnotationType::non_nil(AnnotationType inner) { return ty::NonNil{std::move(inner)}; }
inline AnnotationType AnnotationType::var_args(AnnotationType inner) { return ty::VarArgs{std::move(inner)}; }
inline AnnotationType AnnotationType::backtick(AnnotationType inner) { return ty::Backtick{std::move(inner)}; }
inline AnnotationType AnnotationType::parameterized(std::string name, std::vector<AnnotationType> args) {
  return ty::Parameterized{std::move(name), std::move(args)};
}
inline AnnotationType AnnotationType::intersection(std::vector<AnnotationType> members) {
  return ty::Intersection{std::move(members)};
}

struct OverloadSig {
  std::vector<ParamInfo> params;
  std::vector<AnnotationType> returns;
  bool is_vararg = false;
  bool is_return_only = false;
  friend bool operator==(const OverloadSig&, const OverloadSig&) = default;
};

// One independent parse: open depth and whether the nesting limit was hit.
struct TypeParseState {
  std::uint32_t depth = 0;
  bool overflowed = false;
};

inline constexpr std::uint32_t MAX_TYPE_NESTING = 64;

// The one entry point for parsing a type; every recursive step goes through it.
AnnotationType parse_annotation_type(std::string_view text, TypeParseState& state);
// Convenience: a fresh state for one parse.
AnnotationType parse_annotation_type(std::string_view text);
// The ordered type rules; called only by parse_annotation_type.
AnnotationType parse_type_expression(std::string_view text, TypeParseState& state);
std::optional<OverloadSig> parse_fun_signature(std::string_view text, TypeParseState& state);
// The `---@overload` texts that read as `fun(...)` signatures, in order; the others are dropped.
std::vector<OverloadSig> parse_overload_signatures(const std::vector<std::string>& texts);

// Splits at `sep` outside quotes and brackets; pieces are untrimmed, at least one.
std::vector<std::string_view> split_top_level(std::string_view text, char sep);
// Comma splitting of fun parameter and return lists; at least one piece.
std::vector<std::string_view> split_signature_list(std::string_view text);
// Offset of the bracket closing the one the text begins with.
std::optional<std::size_t> find_matching_close(std::string_view text);

// Reads one tuple position: leading type expression and an optional identifier name.
TuplePosition parse_tuple_position(std::string_view piece, TypeParseState& state);

}  // namespace orvane::engine::annotations
