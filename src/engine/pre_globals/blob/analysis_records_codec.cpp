// Stored form of the scope, symbol and expression records.
#include "engine/pre_globals/blob/analysis_records_codec.hpp"

#include <fmt/format.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <tuple>
#include <utility>
#include <variant>

#include "engine/pre_globals/blob/stored_record.hpp"

namespace orvane::engine::pre_globals::blob {

using namespace analysis::model;

namespace {

// Converts scope, symbol and expression records to and from their stored form, each Codec pairing
// a write with a read that takes the same fields in the same order. Plain records go through the
// shared stored-field helpers. Variants store the number of their alternative first, and the
// reader makes that alternative current before filling its fields, so the numbering of the
// alternatives is part of the format. Expressions share one field list for both directions, except
// calls, which have a layout of their own.
constexpr std::uint32_t SYMBOL_NAME_VARIANTS = 3;
constexpr std::uint32_t NARROW_KIND_VARIANTS = 5;
// Adding an alternative to NarrowKind stops the build here; otherwise write could store an index
// that read, bounded by the old count, does not accept.
static_assert(std::variant_size_v<NarrowKind> == NARROW_KIND_VARIANTS);

// Makes alternative `index` (already checked against the count) the variant's value.
template <class Variant, std::size_t... I>
void emplace_alternative(Variant& v, std::size_t index, std::index_sequence<I...>) {
  (void)((index == I ? (v.template emplace<I>(), true) : false) || ...);
}
// Turns a run-time index into a compile-time one by testing each position in turn: for index 2 the
// fold compares 0, 1 and 2, emplaces the third alternative and stops there. An index past the last
// alternative would match nothing and leave the old value in place.
template <class Variant>
void emplace_alternative(Variant& v, std::size_t index) {
  emplace_alternative(v, index, std::make_index_sequence<std::variant_size_v<Variant>>{});
}

// The stored fields of each expression variant but Call, in stored order.
template <class A>
auto expr_fields(A& a) {
  using T = std::remove_const_t<A>;
  // The tuple holds references, const when writing and mutable when reading, so one list serves
  // both directions. An alternative without a branch falls through to the empty tuple and stores
  // its number alone, so a new alternative with fields needs a branch here.
  if constexpr (std::is_same_v<T, Expr::Constant>) return std::tie(a.type);
  else if constexpr (std::is_same_v<T, Expr::SymbolRef>) return std::tie(a.symbol, a.version);
  else if constexpr (std::is_same_v<T, Expr::Binary>) return std::tie(a.op, a.lhs, a.rhs);
  else if constexpr (std::is_same_v<T, Expr::Unary>) return std::tie(a.op, a.operand);
  else if constexpr (std::is_same_v<T, Expr::SameAs>) return std::tie(a.inner);
  else if constexpr (std::is_same_v<T, Expr::FunctionLiteral>) return std::tie(a.function);
  else if constexpr (std::is_same_v<T, Expr::TableConstructor>) return std::tie(a.table);
  else if constexpr (std::is_same_v<T, Expr::FieldAccess>) return std::tie(a.receiver, a.name, a.name_range);
  else if constexpr (std::is_same_v<T, Expr::BracketIndex>) return std::tie(a.receiver, a.key, a.key_name);
  else if constexpr (std::is_same_v<T, Expr::VarargValue>) return std::tie(a.index, a.file_level);
  else if constexpr (std::is_same_v<T, Expr::NonNilView>) return std::tie(a.inner);
  else if constexpr (std::is_same_v<T, Expr::TruthyView>) return std::tie(a.inner);
  else if constexpr (std::is_same_v<T, Expr::FalsyView>) return std::tie(a.inner);
  else if constexpr (std::is_same_v<T, Expr::ClassNarrow>) return std::tie(a.inner, a.witness);
  else if constexpr (std::is_same_v<T, Expr::OverloadReturn>)
    return std::tie(a.fallback, a.callee, a.return_index, a.selectors);
  // The expression comes before the type on disk.
  else if constexpr (std::is_same_v<T, Expr::WidenWith>) return std::tie(a.inner, a.type);
  else if constexpr (std::is_same_v<T, Expr::NarrowExcludeType>) return std::tie(a.inner, a.type);
  else if constexpr (std::is_same_v<T, Expr::NarrowByType>) return std::tie(a.inner, a.type);
  else if constexpr (std::is_same_v<T, Expr::CallReturn>) return std::tie(a.callee, a.index, a.argument);
  else if constexpr (std::is_same_v<T, Expr::BranchMerge>) return std::tie(a.sources);
  else return std::tie();
}

// The stored form names the call's result by a u64; in memory it is 32 bits.
void write_call(Encoder& e, const Expr::Call& call) {
  write_value(e, call.callee, "Expr::Call");
  // On disk the ids and the ranges are two lists of their own.
  e.write_count(call.args.size());
  // Three arguments are stored as the count 3, three ids, the count 3 again and three ranges, not
  // as id and range pairs.
  for (const ExprId id : call.args) write_value(e, id, "Expr::Call");
  e.write_count(call.args.ranges().size());
  for (const TextRange& range : call.args.ranges()) write_value(e, range, "Expr::Call");
  e.write_u64(call.result_index);
  write_value(e, call.range, "Expr::Call");
  e.write_bool(call.as_statement);
  e.write_bool(call.method_call);
}

void read_call(Decoder& d, Expr::Call& call) {
  read_value(d, call.callee);
  // Both lists are read whole before the argument block is built, because the first range comes
  // only after the last id.
  CompactList<ExprId> ids;
  CompactList<TextRange> ranges;
  read_value(d, ids);
  read_value(d, ranges);
  call.args = ArgumentBlock(ids, ranges);
  const std::uint64_t result = d.read_u64();
  // The check has to come before the narrowing cast: 4294967295 still fits, while 4294967296 would
  // silently become 0.
  if (result > std::numeric_limits<std::uint32_t>::max()) {
    throw platform::binary::DecodeError(
        fmt::format("invalid value: integer `{}`, expected a call result index below 2^32", result));
  }
  call.result_index = static_cast<std::uint32_t>(result);
  read_value(d, call.range);
  call.as_statement = d.read_bool();
  call.method_call = d.read_bool();
}

}  // namespace

void Codec<DefNode>::write(Encoder& e, const DefNode& value) { write_stored_fields(e, value); }
void Codec<DefNode>::read(Decoder& d, DefNode& value) { read_stored_fields(d, value); }

void Codec<SymbolName>::write(Encoder& e, const SymbolName& value) {
  // The enumerator's own value is stored, so renumbering SymbolNameKind changes the format. A file
  // return has no fields and ends after this number.
  e.write_variant(static_cast<std::uint32_t>(value.kind()));
  if (const std::string* text = value.text()) {
    e.write_string(*text, "SymbolIdentifier::Name");
  } else if (const auto* ret = value.function_ret()) {
    e.write_u64(ret->function.value());
    e.write_u64(ret->index);
  }
}

void Codec<SymbolName>::read(Decoder& d, SymbolName& value) {
  switch (static_cast<SymbolNameKind>(d.read_variant(SYMBOL_NAME_VARIANTS))) {
    case SymbolNameKind::Name: value = SymbolName::name(d.read_string()); return;
    case SymbolNameKind::FunctionRet: {
      // The id is read in a statement of its own: as two arguments of one call, the reads could
      // run in either order and swap the id with the position.
      const FunctionIndex function(d.read_u64());
      value = SymbolName::function_ret(function, d.read_u64());
      return;
    }
    case SymbolNameKind::FileReturn: value = SymbolName::file_return(); return;
  }
}

bool Codec<SymbolName>::less(const SymbolName& a, const SymbolName& b) {
  // Past this line both names are of the same kind, so an accessor that finds a value in `a` can
  // be dereferenced for `b` as well.
  if (a.kind() != b.kind()) return a.kind() < b.kind();
  if (a.text()) return *a.text() < *b.text();
  if (const auto* ra = a.function_ret()) {
    const auto* rb = b.function_ret();
    // The function id decides first and the position only breaks ties: (2, 5) comes before (3, 0),
    // and (3, 0) before (3, 1).
    return std::pair(ra->function.value(), ra->index) < std::pair(rb->function.value(), rb->index);
  }
  // Two file returns are equivalent, so neither is less than the other, as a strict ordering
  // requires.
  return false;
}

void Codec<Scope>::write(Encoder& e, const Scope& value) { write_stored_fields(e, value); }
void Codec<Scope>::read(Decoder& d, Scope& value) { read_stored_fields(d, value); }

void Codec<SymbolVersion>::write(Encoder& e, const SymbolVersion& value) { write_stored_fields(e, value); }
void Codec<SymbolVersion>::read(Decoder& d, SymbolVersion& value) { read_stored_fields(d, value); }

// `flag_a` and `flag_b` are plain bytes: any value is kept.
void Codec<Symbol>::write(Encoder& e, const Symbol& value) { write_stored_fields(e, value); }
void Codec<Symbol>::read(Decoder& d, Symbol& value) { read_stored_fields(d, value); }

void Codec<OperatorCode>::write(Encoder& e, OperatorCode value) {
  e.write_variant(static_cast<std::uint32_t>(value));
}
void Codec<OperatorCode>::read(Decoder& d, OperatorCode& value) {
  // The count bounds the stored number before the cast turns it into an operator code.
  value = static_cast<OperatorCode>(d.read_variant(OPERATOR_CODE_COUNT));
}

void Codec<NarrowKind>::write(Encoder& e, const NarrowKind& value) {
  // The position in the variant is stored; alternatives other than the two below add nothing after
  // it.
  e.write_variant(static_cast<std::uint32_t>(value.index()));
  if (const auto* class_eq = std::get_if<narrow::ClassEq>(&value)) {
    e.write_string(class_eq->class_name, "NarrowKind::ClassEq");
  } else if (const auto* compare = std::get_if<narrow::NumberCompare>(&value)) {
    Codec<OperatorCode>::write(e, compare->op);
    e.write_string(compare->number, "NarrowKind::NumberCompare");
  }
}

void Codec<NarrowKind>::read(Decoder& d, NarrowKind& value) {
  // The alternative must be in place before the lookups below, which then find the fresh one and
  // not what `value` held earlier. A bare kind is complete after this line.
  emplace_alternative(value, d.read_variant(NARROW_KIND_VARIANTS));
  if (auto* class_eq = std::get_if<narrow::ClassEq>(&value)) {
    class_eq->class_name = d.read_string();
  } else if (auto* compare = std::get_if<narrow::NumberCompare>(&value)) {
    Codec<OperatorCode>::read(d, compare->op);
    compare->number = d.read_string();
  }
}

void Codec<NarrowSelector>::write(Encoder& e, const NarrowSelector& value) {
  e.write_u64(value.argument);
  Codec<NarrowKind>::write(e, value.kind);
}
void Codec<NarrowSelector>::read(Decoder& d, NarrowSelector& value) {
  value.argument = d.read_u64();
  Codec<NarrowKind>::read(d, value.kind);
}

void Codec<Expr>::write(Encoder& e, const Expr& value) {
  // The reader uses this number as the variant index, so kind() must agree with the position of
  // the alternative in the variant.
  e.write_variant(static_cast<std::uint32_t>(value.kind()));
  std::visit(
      [&](const auto& alternative) {
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(alternative)>, Expr::Call>) {
          write_call(e, alternative);
        } else {
          // The comma fold runs left to right, so the fields are written in the order of the
          // tuple: a binary expression gives its operator, then the left and the right operand.
          std::apply([&](const auto&... field) { (write_value(e, field, "Expr"), ...); }, expr_fields(alternative));
        }
      },
      value.variant());
}

void Codec<Expr>::read(Decoder& d, Expr& value) {
  // Emplacing first discards the old expression and gives the visit below an alternative of the
  // stored kind to fill.
  emplace_alternative(value.variant(), d.read_variant(EXPR_KIND_COUNT));
  std::visit(
      [&](auto& alternative) {
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(alternative)>, Expr::Call>) {
          read_call(d, alternative);
        } else {
          // The tuple's references point into the emplaced alternative, so each read lands
          // directly in the expression.
          std::apply([&](auto&... field) { (read_value(d, field), ...); }, expr_fields(alternative));
        }
      },
      value.variant());
}

}  // namespace orvane::engine::pre_globals::blob
