// Renumbering the symbol ids of a layer copy past one function whose symbol count changed.
#include "engine/pre_globals/workspace/shifted_symbol_ids.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>

#include "engine/pre_globals/workspace/function_id_index.hpp"
#include "engine/pre_globals/workspace/kept_places.hpp"
#include "engine/pre_globals/workspace/moved_records_patch.hpp"
#include "engine/pre_globals/workspace/stub_base_check.hpp"

namespace orvane::engine::pre_globals::workspace {

namespace model = analysis::model;

namespace {

// One pass of the shift: the ids it moves and the records it leaves to the caller.
struct SymbolShiftPass {
  const model::PreResolvedGlobals& stubs;
  model::PreResolvedGlobals& layer;
  SymbolIdShift& shift;
  FunctionIndex replaced;
  ScopeIndex replaced_scope;
  // Positions in [dropped_from, shift.shifted_from) are old symbols the new records lack.
  std::uint64_t dropped_from = 0;
  std::int64_t delta = 0;
  const FunctionIdIndex* index = nullptr;

  bool moves(SymbolIndex id) const noexcept { return id.is_global() && id.position() >= dropped_from; }
  // The id after the shift; false for a dropped one.
  bool renumber(SymbolIndex& id) const noexcept {
    if (!moves(id)) return true;
    if (id.position() < shift.shifted_from) return false;
    id = SymbolIndex::global(static_cast<std::uint64_t>(static_cast<std::int64_t>(id.position()) + delta));
    return true;
  }
};

// With more symbols than before, the list grows at its end and the symbols from the shifted
// one on move up within the list's own copies of their chunks; the chunks before the replaced
// symbols stay shared with the layer copied.
void grow_symbol_list(SymbolShiftPass& pass) {
  model::LayeredVec<model::Symbol>& list = pass.layer.symbols;
  const std::uint64_t old_len = list.len();
  const auto delta = static_cast<std::uint64_t>(pass.delta);
  for (std::uint64_t i = 0; i < delta; ++i) (void)list.push(model::Symbol{});
  KeptPlaces<model::Symbol> places(list, pass.shift.replaced_from, delta);
  // With as many symbols as before, each one keeps its place.
  for (std::uint64_t i = old_len + delta; delta != 0 && i-- > pass.shift.shifted_from + delta;) {
    model::Symbol& to = places.to(list, i);
    to = std::move(places.from(list, i - delta));
  }
  for (std::size_t k = 0; k < pass.shift.replacement.size(); ++k)
    list.get_mut(pass.shift.replaced_from + k) = std::move(pass.shift.replacement[k]);
}

// The symbol list with the replacement in place and the later symbols moved; symbols hold no
// symbol id, so only their places change. With fewer symbols than before, the symbols from the
// shifted one on move down within the list's own copies of their chunks and the spare places
// at the end go; the chunks before the replaced symbols stay shared with the layer copied.
bool shift_symbol_list(SymbolShiftPass& pass) {
  model::LayeredVec<model::Symbol>& list = pass.layer.symbols;
  if (pass.shift.replaced_from < pass.stubs.symbols.len() || list.len() < pass.shift.shifted_from) return false;
  if (pass.delta >= 0) {
    grow_symbol_list(pass);
    return true;
  }
  const auto dropped = static_cast<std::uint64_t>(-pass.delta);
  if (list.len() - list.base_len() < dropped) return false;
  KeptPlaces<model::Symbol> places(list, pass.shift.replaced_from, dropped);
  for (std::uint64_t i = pass.shift.shifted_from; i < list.len(); ++i) {
    model::Symbol& to = places.to(list, i - dropped);
    to = std::move(places.from(list, i));
  }
  for (std::uint64_t k = 0; k < dropped; ++k) list.pop_back();
  for (std::size_t k = 0; k < pass.shift.replacement.size(); ++k)
    list.get_mut(pass.shift.replaced_from + k) = std::move(pass.shift.replacement[k]);
  return true;
}

// The locations remade over the stub store's shared map: every entry the layer holds apart from
// it goes to the new overlay under its shifted id.
bool shift_symbol_locations(SymbolShiftPass& pass) {
  const model::SharedMap<SymbolIndex, core::ExternalLocation>& held = pass.layer.symbol_locations;
  const model::SharedMap<SymbolIndex, core::ExternalLocation>& stub = pass.stubs.symbol_locations;
  model::SharedMap<SymbolIndex, core::ExternalLocation> fresh = stub;
  if (map_over_stub_base(held, stub)) {
    // The stub's entries come with the copy: only the layer's own are renumbered into it.
    for (const auto& [id, location] : held.overlay()) {
      if (pass.shift.unlocated && id == *pass.shift.unlocated) continue;
      SymbolIndex moved = id;
      if (!pass.renumber(moved)) return false;
      fresh.get_mut_copy(moved) = location;
    }
    pass.layer.symbol_locations = std::move(fresh);
    return true;
  }
  bool kept = true;
  std::size_t stub_entries = 0;
  held.for_each([&](SymbolIndex id, const core::ExternalLocation& location) {
    const core::ExternalLocation* shared = stub.get(id);
    if (shared) ++stub_entries;
    if (shared == &location || !kept) return;
    if (pass.shift.unlocated && id == *pass.shift.unlocated) return;
    SymbolIndex moved = id;
    if (!pass.renumber(moved)) {
      kept = false;
      return;
    }
    fresh.get_mut_copy(moved) = location;
  });
  // A stub entry the layer lacks would come back from the stub map.
  if (!kept || stub_entries != stub.size()) return false;
  pass.layer.symbol_locations = std::move(fresh);
  return true;
}

// A record list's elements that may hold moved ids: those the layer does not share with the
// stub store (a stub record holds stub ids only), each written only when it holds one; a
// record `reach` read as it is now is tested by its reach.
template <class T, class Renumber>
bool shift_record_list(const SymbolShiftPass& pass, model::LayeredVec<T>& list, const model::LayeredVec<T>& stub,
                       std::uint64_t skip, const FunctionIdReachList<T>* reach, const Renumber& renumber) {
  auto visit = [&](std::uint64_t i) {
    return i == skip || shifted_symbol_reach(list.get(i)) <= pass.dropped_from || renumber(list.get_mut(i));
  };
  const std::uint64_t end = list.len();
  const bool indexed = reach && reach->applies(stub.len(), end);
  return for_each_unshared(list, stub, indexed ? reach->first : end, visit) &&
         (!indexed || for_each_reaching(
                          list, end, *reach, [&](const FunctionIdReach& r) { return r.symbol <= pass.dropped_from; },
                          visit, [&](std::uint64_t i) { return i == skip || renumber(list.get_mut(i)); }));
}

bool shift_scopes(SymbolShiftPass& pass) {
  return shift_record_list(
      pass, pass.layer.scopes, pass.stubs.scopes, pass.replaced_scope.position(),
      pass.index ? &pass.index->scopes : nullptr, [&](model::Scope& scope) {
        for (auto& entry : scope.symbols) {
          if (!pass.renumber(entry.second)) return false;
        }
        return true;
      });
}

bool shift_functions(SymbolShiftPass& pass) {
  return shift_record_list(
      pass, pass.layer.functions, pass.stubs.functions, pass.replaced.position(),
      pass.index ? &pass.index->functions : nullptr, [&](model::Function& function) {
        for (std::vector<SymbolIndex>* ids : {&function.args, &function.rets}) {
          for (SymbolIndex& id : *ids) {
            if (!pass.renumber(id)) return false;
          }
        }
        return true;
      });
}

bool shift_exprs(SymbolShiftPass& pass) {
  return shift_record_list(pass, pass.layer.exprs, pass.stubs.exprs, pass.layer.exprs.len(),
                           pass.index ? &pass.index->exprs : nullptr,
                           [&](model::Expr& expr) { return pass.renumber(expr.as<model::Expr::SymbolRef>()->symbol); });
}

bool shift_symbol_map(SymbolShiftPass& pass, model::SymbolMap& map) {
  for (auto& entry : map) {
    if (!pass.renumber(entry.second)) return false;
  }
  return true;
}

// A map or set keyed by symbol id, rebuilt only when some key moves; the entries are moved
// over, not copied.
template <class Keyed, class Key>
bool shift_keys(SymbolShiftPass& pass, Keyed& keyed, const Key& key_of) {
  if (std::none_of(keyed.begin(), keyed.end(), [&](const auto& entry) { return pass.moves(key_of(entry)); }))
    return true;
  Keyed out;
  out.reserve(keyed.size());
  for (auto it = keyed.begin(); it != keyed.end();) {
    auto node = keyed.extract(it++);
    if constexpr (requires { node.key(); }) {
      if (!pass.renumber(node.key())) return false;
    } else {
      if (!pass.renumber(node.value())) return false;
    }
    out.insert(std::move(node));
  }
  keyed = std::move(out);
  return true;
}

template <class Map>
bool shift_map_keys(SymbolShiftPass& pass, Map& map) {
  return shift_keys(pass, map, [](const auto& entry) { return entry.first; });
}

bool shift_set_keys(SymbolShiftPass& pass, model::IdSet<SymbolIndex>& set) {
  return shift_keys(pass, set, [](SymbolIndex id) { return id; });
}

bool shift_file_lists(SymbolShiftPass& pass, core::PathMap<std::vector<SymbolIndex>>& lists) {
  for (auto& entry : lists) {
    for (SymbolIndex& id : entry.second) {
      if (!pass.renumber(id)) return false;
    }
  }
  return true;
}

struct SymbolIdHolder {
  const char* field;
  bool (*shift)(SymbolShiftPass&);
};

// Every store field that holds a symbol id or position. The other fields hold none: names,
// paths, positions in texts, and scope, function, table and expression ids, which the shift
// leaves alone. The size check stops the build when the store gains a field, so that this table
// is reviewed with it. Each step writes its own field only, so they run side by side; the large
// ones come first.
static_assert(sizeof(model::PreResolvedGlobals) == 4640, "a field was added to the store: list its symbol ids here");
constexpr std::array<SymbolIdHolder, 17> SHIFTED_SYMBOL_ID_HOLDERS{{
    {"symbols", shift_symbol_list},
    {"functions", shift_functions},
    {"exprs", shift_exprs},
    {"symbol_locations", shift_symbol_locations},
    {"scopes", shift_scopes},
    {"stub_symbols_end", [](SymbolShiftPass& p) { return p.layer.stub_symbols_end <= p.shift.replaced_from; }},
    {"scope0_symbols", [](SymbolShiftPass& p) { return shift_symbol_map(p, p.layer.scope0_symbols); }},
    {"framexml_scope0_symbols",
     [](SymbolShiftPass& p) { return shift_symbol_map(p, p.layer.framexml_scope0_symbols); }},
    {"string_values", [](SymbolShiftPass& p) { return shift_map_keys(p, p.layer.string_values); }},
    {"number_values", [](SymbolShiftPass& p) { return shift_map_keys(p, p.layer.number_values); }},
    {"value_global_sites", [](SymbolShiftPass& p) { return shift_map_keys(p, p.layer.value_global_sites); }},
    {"file_deferred_globals", [](SymbolShiftPass& p) { return shift_file_lists(p, p.layer.file_deferred_globals); }},
    {"symbol_name_ids", [](SymbolShiftPass& p) { return shift_map_keys(p, p.layer.symbol_name_ids); }},
    {"seed_symbols", [](SymbolShiftPass& p) { return shift_set_keys(p, p.layer.seed_symbols); }},
    {"deferred_global_writers",
     [](SymbolShiftPass& p) { return shift_map_keys(p, p.layer.deferred_global_writers); }},
    {"root_restricted_globals", [](SymbolShiftPass& p) { return shift_set_keys(p, p.layer.root_restricted_globals); }},
    {"deferred_global_keys", [](SymbolShiftPass& p) { return shift_map_keys(p, p.layer.deferred_global_keys); }},
}};

}  // namespace

namespace {

std::uint64_t symbol_reach_of(SymbolIndex id) noexcept { return id.is_global() ? id.position() + 1 : 0; }

}  // namespace

std::uint64_t shifted_symbol_reach(const model::Scope& scope) {
  std::uint64_t most = 0;
  for (const auto& entry : scope.symbols) most = std::max(most, symbol_reach_of(entry.second));
  return most;
}

std::uint64_t shifted_symbol_reach(const model::Function& function) {
  std::uint64_t most = 0;
  for (SymbolIndex id : function.args) most = std::max(most, symbol_reach_of(id));
  for (SymbolIndex id : function.rets) most = std::max(most, symbol_reach_of(id));
  return most;
}

std::uint64_t shifted_symbol_reach(const model::Expr& expr) {
  const auto* ref = expr.as<model::Expr::SymbolRef>();
  return ref ? symbol_reach_of(ref->symbol) : 0;
}

bool shift_layer_symbol_ids(const model::PreResolvedGlobals& stub_store, model::PreResolvedGlobals& layer,
                            SymbolIdShift&& shift, FunctionIndex replaced, ScopeIndex replaced_scope,
                            RecordMoves* moves, const FunctionIdIndex* index) {
  if (shift.shifted_from < shift.replaced_from) return false;
  const std::int64_t delta = shift.delta();
  const std::uint64_t dropped_from =
      delta < 0 ? static_cast<std::uint64_t>(static_cast<std::int64_t>(shift.shifted_from) + delta)
                : shift.shifted_from;
  SymbolShiftPass pass{stub_store, layer, shift, replaced, replaced_scope, dropped_from, delta, index};
  std::array<bool, SHIFTED_SYMBOL_ID_HOLDERS.size()> shifted{};
  // A caller outside the pool waits in its arena.
  tbb::parallel_for(
      tbb::blocked_range<std::size_t>(0, shifted.size(), 1),
      [&](const tbb::blocked_range<std::size_t>& range) {
        for (std::size_t i = range.begin(); i != range.end(); ++i) shifted[i] = SHIFTED_SYMBOL_ID_HOLDERS[i].shift(pass);
      },
      tbb::simple_partitioner());
  if (!std::all_of(shifted.begin(), shifted.end(), [](bool ok) { return ok; })) return false;
  if (moves) {
    for (std::vector<SymbolIndex>* keys : {&moves->symbols, &moves->value_sites}) {
      for (SymbolIndex& id : *keys) {
        if (!pass.renumber(id)) return false;
      }
    }
  }
  return true;
}

}  // namespace orvane::engine::pre_globals::workspace
