// Test helper: flow facts written by hand.
#include "engine/analysis/support/fact_writer.hpp"

namespace orvane::engine::analysis::testing {

// Writes flow facts into a ScopeFacts block, where each sort of fact has its own container, looked
// up by scope first. The methods that take `from` call start, which files the offset in
// fact_starts under the scope and a key of kind and target, and then store the fact itself.
// Without an offset start writes nothing, so an offset recorded earlier for the same key stays in
// place.
void FactWriter::start(ScopeIndex scope, ScopeFactKind kind, const FactTarget& target, std::optional<TextSize> from) {
  if (from) facts_.fact_starts[scope].insert_or_assign(FactKey{kind, target}, *from);
}

FactWriter& FactWriter::non_nil(ScopeIndex scope, FactTarget target, std::optional<TextSize> from) {
  start(scope, ScopeFactKind::NonNil, target, from);
  // This has to come after start, because the insert moves `target` away and start still reads it.
  facts_.non_nil[scope].insert(std::move(target));
  return *this;
}

FactWriter& FactWriter::truthy(ScopeIndex scope, FactTarget target, std::optional<TextSize> from) {
  start(scope, ScopeFactKind::Truthy, target, from);
  facts_.truthy[scope].insert(std::move(target));
  return *this;
}

FactWriter& FactWriter::falsy(ScopeIndex scope, SymbolIndex symbol, std::optional<TextSize> from) {
  // Falsy facts are stored by bare symbol, but start offsets are keyed by FactTarget, so the
  // symbol is wrapped for that key alone.
  start(scope, ScopeFactKind::Falsy, FactTarget::symbol(symbol), from);
  facts_.falsy[scope].insert(symbol);
  return *this;
}

FactWriter& FactWriter::narrowed(ScopeIndex scope, FactTarget target, core::ValueType type,
                                 std::optional<TextSize> from) {
  start(scope, ScopeFactKind::NarrowedType, target, from);
  // A second type for the same scope and target replaces the first; the two are not combined.
  facts_.narrowed_types[scope].insert_or_assign(std::move(target), std::move(type));
  return *this;
}

FactWriter& FactWriter::excluded(ScopeIndex scope, FactTarget target, core::ValueType type,
                                 std::optional<TextSize> from) {
  start(scope, ScopeFactKind::ExcludedType, target, from);
  facts_.excluded_types[scope].insert_or_assign(std::move(target), std::move(type));
  return *this;
}

FactWriter& FactWriter::type_fact(ScopeIndex scope, SymbolIndex symbol, core::ValueType type,
                                  std::optional<TextSize> from) {
  start(scope, ScopeFactKind::TypeFact, FactTarget::symbol(symbol), from);
  facts_.type_facts[scope].insert_or_assign(symbol, std::move(type));
  return *this;
}

FactWriter& FactWriter::class_fact(ScopeIndex scope, FactTarget target, ExprId witness) {
  facts_.class_facts[scope].insert_or_assign(std::move(target), witness);
  return *this;
}

FactWriter& FactWriter::class_eq(ScopeIndex scope, SymbolIndex symbol, std::string class_name) {
  facts_.class_eq_names[scope].insert_or_assign(symbol, std::move(class_name));
  return *this;
}

FactWriter& FactWriter::comparison(ScopeIndex scope, SymbolIndex symbol, OperatorCode op, std::string number) {
  // One comparison is kept per scope and symbol: after `> 1` and then `< 5`, only `< 5` remains.
  facts_.comparisons[scope].insert_or_assign(symbol, Comparison{static_cast<std::uint8_t>(op), std::move(number)});
  return *this;
}

FactWriter& FactWriter::reassigned(ScopeIndex scope, SymbolIndex symbol, TextSize offset) {
  facts_.reassignments[scope].insert_or_assign(symbol, offset);
  return *this;
}

}  // namespace orvane::engine::analysis::testing
