// The local filter and the find_locals list.
#include "server/plugins/query/locals.hpp"

namespace orvane::server::plugins::query {

using model::Expr;

namespace {

// Decides which symbols satisfy a plug-in's name and initialiser filters. Both entry points
// translate the init text to an expression kind and then apply the same predicate, one to a single
// symbol and the other to the whole list, so their answers agree. An unrecognised text becomes no
// kind, which the predicate reads as no restriction.
std::optional<model::ExprKind> init_filter_kind(std::string_view init) noexcept {
  if (init == "call") return model::ExprKind::Call;
  if (init == "function") return model::ExprKind::FunctionLiteral;
  if (init == "table") return model::ExprKind::TableConstructor;
  return std::nullopt;
}

bool local_matches_kind(const PluginSnapshot& snapshot, const model::Symbol& symbol,
                        std::optional<std::string_view> name, std::optional<model::ExprKind> init_kind) noexcept {
  // Scope 0 is the root scope. Symbols without versions must be turned away here because front()
  // below needs at least one.
  if (symbol.scope.value() != 0 || symbol.versions.empty()) return false;
  const std::string* text = symbol.name.text();
  if (!text) return false;
  // The empty filter is refused explicitly, so it cannot match even a symbol whose name text is
  // empty.
  if (name && (name->empty() || *text != *name)) return false;
  if (!init_kind) return true;
  const std::optional<model::ExprId>& source = symbol.versions.front().source;
  // A first version with no recorded source cannot satisfy an init filter, though it passes when
  // none is given.
  if (!source) return false;
  const Expr* value = snapshot.expr_at(source->value());
  return value && value->kind() == *init_kind;
}

}  // namespace

bool local_matches_filter(const PluginSnapshot& snapshot, std::uint64_t symbol, std::optional<std::string_view> name,
                          std::optional<std::string_view> init) noexcept {
  const model::Symbol* found = snapshot.symbol_at(symbol);
  if (!found) return false;
  return local_matches_kind(snapshot, *found, name, init ? init_filter_kind(*init) : std::nullopt);
}

std::vector<std::uint64_t> find_matching_locals(const PluginSnapshot& snapshot, std::optional<std::string_view> name,
                                                std::optional<std::string_view> init) {
  std::vector<std::uint64_t> found;
  if (name && name->empty()) return found;
  // Translated once, before the loop, since the filter is the same for every symbol.
  const std::optional<model::ExprKind> init_kind = init ? init_filter_kind(*init) : std::nullopt;
  const auto& symbols = snapshot.symbols();
  for (std::uint64_t p = 0; p < symbols.size(); ++p)
    if (local_matches_kind(snapshot, symbols[p], name, init_kind)) found.push_back(p);
  return found;
}

}  // namespace orvane::server::plugins::query
