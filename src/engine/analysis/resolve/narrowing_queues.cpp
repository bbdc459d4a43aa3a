// The narrowing steps' shared fact reading and version queueing.
#include "engine/analysis/resolve/narrowing_queues.hpp"

#include "engine/analysis/versions.hpp"

namespace orvane::engine::analysis::resolve {

std::optional<NarrowKind> recorded_narrow_kind(const AnalysisData& data, SymbolIndex symbol, ScopeIndex scope) {
  // The fact is held in a local that is not const, so the cases below can move its name out
  // instead of copying it.
  SymbolFact fact = symbol_fact_at(data, symbol, scope);
  switch (fact.kind) {
    case SymbolFact::Kind::None: return std::nullopt;
    case SymbolFact::Kind::NonNil: return narrow::NonNil{};
    case SymbolFact::Kind::Truthy: return narrow::Truthy{};
    case SymbolFact::Kind::Falsy: return narrow::Falsy{};
    case SymbolFact::Kind::TypeIs: return narrow::ClassEq{std::move(fact.name)};
    case SymbolFact::Kind::TypeIsNot:
      return narrow::NumberCompare{static_cast<OperatorCode>(fact.byte), std::move(fact.name)};
  }
  // Reached only when the kind matches no case above; the switch has no default, so compilers can
  // warn about an unhandled new kind.
  return std::nullopt;
}

void queue_sourced_version(const AnalysisData& data, std::vector<VersionKey>& pending_versions, SymbolIndex symbol,
                           std::uint64_t version) {
  // Pairs already in the list are not looked for, so queueing the same version twice leaves two
  // entries.
  if (data.version(symbol, version).source) pending_versions.emplace_back(symbol, version);
}

}  // namespace orvane::engine::analysis::resolve
