// Expr: one node of a file's expression IR. The order of the 22 variants and of
// their fields is the stored order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "core/value_type.hpp"
#include "engine/analysis/model/argument_block.hpp"
#include "engine/analysis/model/compact_list.hpp"
#include "engine/analysis/model/maps.hpp"
#include "engine/analysis/model/merge_sources.hpp"
#include "syntax/ast.hpp"

namespace orvane::engine::analysis::model {

// A Lua operator of Expr::Binary and Expr::Unary: codes 0 to 16 are the syntax
// layer's operators in the same order, 17 marks a missing operator token.
enum class OperatorCode : std::uint8_t {
  // The values are written out because they are a stored form; a renumbering changes what existing
  // codes mean.
  Or = 0,
  And = 1,
  Not = 2,
  Less = 3,
  Greater = 4,
  LessEqual = 5,
  GreaterEqual = 6,
  NotEqual = 7,
  Equal = 8,
  Concat = 9,
  Add = 10,
  Sub = 11,
  Mul = 12,
  Div = 13,
  Mod = 14,
  Len = 15,
  Pow = 16,
  None = 17,
};
// Counts None as well, so valid codes run from 0 to 17.
inline constexpr std::uint8_t OPERATOR_CODE_COUNT = 18;

// The six comparisons (`<` to `==`), whose result is a boolean whatever the operands.
constexpr bool is_comparison(OperatorCode op) noexcept {
  // Works because the comparisons are contiguous, codes 3 to 8: Not (2) and Concat (9) fall just
  // outside. An operator placed between them would count as a comparison.
  return op >= OperatorCode::Less && op <= OperatorCode::Equal;
}

// A plain cast with no lookup; the assertions below are what make it correct.
constexpr OperatorCode operator_code(syntax::Operator op) noexcept { return static_cast<OperatorCode>(op); }
// An absent operator becomes None (17), so callers need no separate flag for it.
constexpr OperatorCode operator_code(std::optional<syntax::Operator> op) noexcept {
  return op ? operator_code(*op) : OperatorCode::None;
}

// One assertion per operator, so reordering either enum stops the build instead of silently
// turning one operator into another. An operator added to the syntax layer needs its own code and
// line here, since the cast accepts a value without a matching enumerator.
static_assert(static_cast<int>(syntax::Operator::Or) == static_cast<int>(OperatorCode::Or));
static_assert(static_cast<int>(syntax::Operator::And) == static_cast<int>(OperatorCode::And));
static_assert(static_cast<int>(syntax::Operator::Not) == static_cast<int>(OperatorCode::Not));
static_assert(static_cast<int>(syntax::Operator::Less) == static_cast<int>(OperatorCode::Less));
static_assert(static_cast<int>(syntax::Operator::Greater) == static_cast<int>(OperatorCode::Greater));
static_assert(static_cast<int>(syntax::Operator::LessEqual) == static_cast<int>(OperatorCode::LessEqual));
static_assert(static_cast<int>(syntax::Operator::GreaterEqual) == static_cast<int>(OperatorCode::GreaterEqual));
static_assert(static_cast<int>(syntax::Operator::NotEqual) == static_cast<int>(OperatorCode::NotEqual));
static_assert(static_cast<int>(syntax::Operator::Equal) == static_cast<int>(OperatorCode::Equal));
static_assert(static_cast<int>(syntax::Operator::Concat) == static_cast<int>(OperatorCode::Concat));
static_assert(static_cast<int>(syntax::Operator::Add) == static_cast<int>(OperatorCode::Add));
static_assert(static_cast<int>(syntax::Operator::Sub) == static_cast<int>(OperatorCode::Sub));
static_assert(static_cast<int>(syntax::Operator::Mul) == static_cast<int>(OperatorCode::Mul));
static_assert(static_cast<int>(syntax::Operator::Div) == static_cast<int>(OperatorCode::Div));
static_assert(static_cast<int>(syntax::Operator::Mod) == static_cast<int>(OperatorCode::Mod));
static_assert(static_cast<int>(syntax::Operator::Len) == static_cast<int>(OperatorCode::Len));
static_assert(static_cast<int>(syntax::Operator::Pow) == static_cast<int>(OperatorCode::Pow));

// What an Expr::OverloadReturn selector requires of an argument.
namespace narrow {
// The empty kinds carry no data, so two of the same kind are equal; the variant's index tells
// NonNil, Truthy and Falsy apart.
struct NonNil {
  friend bool operator==(NonNil, NonNil) { return true; }
};
struct Truthy {
  friend bool operator==(Truthy, Truthy) { return true; }
};
struct Falsy {
  friend bool operator==(Falsy, Falsy) { return true; }
};
struct ClassEq {
  // Compared as exact text, so two selectors are equal only if they spell the class alike.
  std::string class_name;
  friend bool operator==(const ClassEq&, const ClassEq&) = default;
};
// The argument compares with a number literal (operator code, literal text).
struct NumberCompare {
  // Defaults to Equal, unlike Binary and Unary, where an unset operator is None.
  OperatorCode op = OperatorCode::Equal;
  // Kept as literal text, so equality is textual: "1" and "1.0" make different selectors though
  // the numbers are equal.
  std::string number;
  friend bool operator==(const NumberCompare&, const NumberCompare&) = default;
};
}  // namespace narrow
using NarrowKind = std::variant<narrow::NonNil, narrow::Truthy, narrow::Falsy, narrow::ClassEq, narrow::NumberCompare>;

// Pairs one argument with one requirement; an OverloadReturn holds a list of these. Left unset,
// kind is NonNil, the first alternative of NarrowKind.
struct NarrowSelector {
  std::uint64_t argument = 0;
  NarrowKind kind;
  friend bool operator==(const NarrowSelector&, const NarrowSelector&) = default;
};

// Each enumerator must have the position of its alternative in Expr::Variant, because kind() casts
// the variant's index straight to this type.
enum class ExprKind : std::uint8_t {
  Constant = 0,
  SymbolRef,
  Binary,
  Unary,
  SameAs,
  Call,
  FunctionLiteral,
  TableConstructor,
  FieldAccess,
  BracketIndex,
  VarargValue,
  NonNilView,
  TruthyView,
  FalsyView,
  ClassNarrow,
  OverloadReturn,
  WidenWith,
  NarrowExcludeType,
  NarrowByType,
  CallReturn,
  BranchMerge,
  Unknown,
};
// Must grow together with ExprKind and Expr::Variant; an assertion below ties it to the variant's
// size.
inline constexpr std::uint8_t EXPR_KIND_COUNT = 22;

// A tagged union: each nested struct is one alternative and the variant's index is the node's
// kind. Operands such as lhs, callee and inner are ExprId values rather than nested Expr objects,
// so copying a node does not copy the expressions it refers to, and those ids mean something only
// beside the collection they index.
class Expr {
 public:
  struct Constant {
    core::ValueType type;
    friend bool operator==(const Constant&, const Constant&) = default;
  };
  struct SymbolRef {
    SymbolIndex symbol;
    // Part of equality, so references to one symbol at versions 0 and 1 are different expressions.
    std::uint64_t version = 0;
    friend bool operator==(const SymbolRef&, const SymbolRef&) = default;
  };
  struct Binary {
    // The enum covers unary operators too, so the type alone does not keep Not or Len out of a
    // Binary; whoever builds the node picks a fitting code.
    OperatorCode op = OperatorCode::None;
    ExprId lhs;
    ExprId rhs;
    friend bool operator==(const Binary&, const Binary&) = default;
  };
  struct Unary {
    OperatorCode op = OperatorCode::None;
    ExprId operand;
    friend bool operator==(const Unary&, const Unary&) = default;
  };
  struct SameAs {
    // SameAs, NonNilView, TruthyView and FalsyView have the same single field, and only the
    // alternative chosen separates them. Build them by type name: NonNilView{x} and TruthyView{x}
    // never compare equal as Expr values, even for the same x.
    ExprId inner;
    friend bool operator==(const SameAs&, const SameAs&) = default;
  };
  struct Call {
    ExprId callee;
    // The argument ids; args.ranges() holds one range per argument.
    ArgumentBlock args;
    // Which of the call's results this expression stands for (0: the first).
    std::uint32_t result_index = 0;
    // Takes part in equality, so the same call written at two places gives two unequal nodes.
    TextRange range;
    bool as_statement = false;
    bool method_call = false;
    friend bool operator==(const Call&, const Call&) = default;
  };
  struct FunctionLiteral {
    FunctionIndex function;
    friend bool operator==(const FunctionLiteral&, const FunctionLiteral&) = default;
  };
  struct TableConstructor {
    TableIndex table;
    friend bool operator==(const TableConstructor&, const TableConstructor&) = default;
  };
  struct FieldAccess {
    ExprId receiver;
    std::string name;
    // Empty when no range is recorded for the name. It counts in equality, so accesses with the
    // same receiver and name still differ if their ranges do.
    std::optional<TextRange> name_range;
    friend bool operator==(const FieldAccess&, const FieldAccess&) = default;
  };
  struct BracketIndex {
    ExprId receiver;
    ExprId key;
    // The key's text when it is statically a string; "[1]" for a number key.
    std::optional<std::string> key_name;
    friend bool operator==(const BracketIndex&, const BracketIndex&) = default;
  };
  struct VarargValue {
    std::uint64_t index = 0;
    bool file_level = false;
    friend bool operator==(const VarargValue&, const VarargValue&) = default;
  };
  struct NonNilView {
    ExprId inner;
    friend bool operator==(const NonNilView&, const NonNilView&) = default;
  };
  struct TruthyView {
    ExprId inner;
    friend bool operator==(const TruthyView&, const TruthyView&) = default;
  };
  struct FalsyView {
    ExprId inner;
    friend bool operator==(const FalsyView&, const FalsyView&) = default;
  };
  struct ClassNarrow {
    // inner and witness share a type, so swapping them in a brace initializer compiles; keep this
    // field order when building the node.
    ExprId inner;
    ExprId witness;
    friend bool operator==(const ClassNarrow&, const ClassNarrow&) = default;
  };
  struct OverloadReturn {
    // fallback and callee are both ExprId, so their order in an initializer matters just as in
    // ClassNarrow.
    ExprId fallback;
    ExprId callee;
    std::uint64_t return_index = 0;
    // Compared element by element in order: the same selectors listed in another order make an
    // unequal node.
    std::vector<NarrowSelector> selectors;
    friend bool operator==(const OverloadReturn&, const OverloadReturn&) = default;
  };
  struct WidenWith {
    // WidenWith, NarrowExcludeType and NarrowByType have identical fields, so code that handles
    // one must test for that exact alternative rather than for the shape of its data.
    ExprId inner;
    core::ValueType type;
    friend bool operator==(const WidenWith&, const WidenWith&) = default;
  };
  struct NarrowExcludeType {
    ExprId inner;
    core::ValueType type;
    friend bool operator==(const NarrowExcludeType&, const NarrowExcludeType&) = default;
  };
  struct NarrowByType {
    ExprId inner;
    core::ValueType type;
    friend bool operator==(const NarrowByType&, const NarrowByType&) = default;
  };
  struct CallReturn {
    ExprId callee;
    std::uint64_t index = 0;
    // An empty value is distinct from any id, so a node without an argument never equals one with
    // an argument.
    std::optional<ExprId> argument;
    friend bool operator==(const CallReturn&, const CallReturn&) = default;
  };
  struct BranchMerge {
    MergeSources sources;
    friend bool operator==(const BranchMerge&, const BranchMerge&) = default;
  };
  // Holds nothing, so any two Unknown nodes are equal; equality here does not mean that the two
  // source expressions match.
  struct Unknown {
    friend bool operator==(Unknown, Unknown) { return true; }
  };

  using Variant = std::variant<Constant, SymbolRef, Binary, Unary, SameAs, Call, FunctionLiteral, TableConstructor,
                               FieldAccess, BracketIndex, VarargValue, NonNilView, TruthyView, FalsyView, ClassNarrow,
                               OverloadReturn, WidenWith, NarrowExcludeType, NarrowByType, CallReturn, BranchMerge,
                               Unknown>;

  // Names Unknown explicitly because a default-built variant would hold its first alternative,
  // Constant.
  Expr() : v_(Unknown{}) {}
  // Lets a node struct convert directly, as in Expr e = Expr::SameAs{id}. Expr itself is excluded
  // because for a non-const Expr the forwarding reference would match better than the copy
  // constructor and take over the copy.
  template <class T, class = std::enable_if_t<std::is_constructible_v<Variant, T&&> &&
                                              !std::is_same_v<std::decay_t<T>, Expr>>>
  Expr(T&& value) : v_(std::forward<T>(value)) {}  // NOLINT: implicit by design
  // A default alternative T, to be filled where it lies.
  template <class T>
  explicit Expr(std::in_place_type_t<T> tag) : v_(tag) {}

  // For example, a Call sits at index 5 and gives ExprKind::Call, also 5. No mapping table exists,
  // so both orders must agree.
  ExprKind kind() const noexcept { return static_cast<ExprKind>(v_.index()); }
  template <class T>
  const T* as() const noexcept {
    // Null when the node holds another alternative, so callers can test and read in one step. The
    // pointer goes into this node and lasts only while the node stays in place and keeps its
    // alternative.
    return std::get_if<T>(&v_);
  }
  template <class T>
  T* as() noexcept {
    // Fields can be edited through this pointer, but the kind cannot change that way.
    return std::get_if<T>(&v_);
  }
  const Variant& variant() const noexcept { return v_; }
  // Assigning a different alternative through this reference changes kind() and invalidates
  // pointers obtained earlier from as().
  Variant& variant() noexcept { return v_; }

  // The variant compares indexes first and then the fields of the shared alternative, so nodes of
  // different kinds are never equal.
  friend bool operator==(const Expr&, const Expr&) = default;

 private:
  Variant v_;
};

// The position of each variant is its stored index.
template <class T>
inline constexpr std::size_t expr_index = [] {
  // The fold below tests positions from left to right and stops at the first match: for Binary, 0
  // and 1 fail and 2 sets i. A type that is not in the variant leaves 0, the index of Constant.
  std::size_t i = 0;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    ((std::is_same_v<T, std::variant_alternative_t<I, Expr::Variant>> ? (i = I, true) : false) || ...);
  }(std::make_index_sequence<std::variant_size_v<Expr::Variant>>{});
  return i;
}();
// Adding an alternative without raising the count stops the build here.
static_assert(std::variant_size_v<Expr::Variant> == EXPR_KIND_COUNT);
// These pin each alternative to its number. Inserting one in the middle shifts those after it and
// fails here; reordering fields inside a struct does not, so that order must be kept by hand.
static_assert(expr_index<Expr::Constant> == 0);
static_assert(expr_index<Expr::SymbolRef> == 1);
static_assert(expr_index<Expr::Binary> == 2);
static_assert(expr_index<Expr::Unary> == 3);
static_assert(expr_index<Expr::SameAs> == 4);
static_assert(expr_index<Expr::Call> == 5);
static_assert(expr_index<Expr::FunctionLiteral> == 6);
static_assert(expr_index<Expr::TableConstructor> == 7);
static_assert(expr_index<Expr::FieldAccess> == 8);
static_assert(expr_index<Expr::BracketIndex> == 9);
static_assert(expr_index<Expr::VarargValue> == 10);
static_assert(expr_index<Expr::NonNilView> == 11);
static_assert(expr_index<Expr::TruthyView> == 12);
static_assert(expr_index<Expr::FalsyView> == 13);
static_assert(expr_index<Expr::ClassNarrow> == 14);
static_assert(expr_index<Expr::OverloadReturn> == 15);
static_assert(expr_index<Expr::WidenWith> == 16);
static_assert(expr_index<Expr::NarrowExcludeType> == 17);
static_assert(expr_index<Expr::NarrowByType> == 18);
static_assert(expr_index<Expr::CallReturn> == 19);
static_assert(expr_index<Expr::BranchMerge> == 20);
static_assert(expr_index<Expr::Unknown> == 21);
// Checks just the last enumerator. Together with the count it catches a missing entry, but two
// swapped in the middle of ExprKind would still compile, so edit both lists in step.
static_assert(static_cast<std::size_t>(ExprKind::Unknown) == expr_index<Expr::Unknown>);
// A variant is at least as large as its largest alternative plus its index, so one widened struct
// can enlarge every node, including small ones such as SameAs.
static_assert(sizeof(Expr) <= 64, "an expression fits a cache line");

// The NarrowKind variants in stored order.
static_assert(std::is_same_v<std::variant_alternative_t<0, NarrowKind>, narrow::NonNil>);
// Truthy and Falsy, at 1 and 2, have no assertion of their own; their order rests on the
// NarrowKind declaration.
static_assert(std::is_same_v<std::variant_alternative_t<3, NarrowKind>, narrow::ClassEq>);
// A new kind belongs after this one, so that positions 0 to 4 keep their meaning.
static_assert(std::is_same_v<std::variant_alternative_t<4, NarrowKind>, narrow::NumberCompare>);

}  // namespace orvane::engine::analysis::model
