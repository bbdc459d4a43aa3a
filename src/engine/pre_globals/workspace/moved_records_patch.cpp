// Moving the layer's positions of a file's later function records by one delta.
#include "engine/pre_globals/workspace/moved_records_patch.hpp"

#include <algorithm>
#include <string_view>
#include <vector>

#include "engine/pre_globals/global_symbol_passes.hpp"
#include "engine/pre_globals/workspace/layer_copy.hpp"
#include "engine/pre_globals/workspace/layer_name_checks.hpp"
#include "engine/pre_globals/workspace/workspace_definition_sites.hpp"

namespace orvane::engine::pre_globals::workspace {

namespace {

namespace move_kinds = annotations::global_kind;

std::optional<syntax::TextSize> move_offset(syntax::TextSize offset, std::int64_t delta) {
  const std::int64_t moved = static_cast<std::int64_t>(offset) + delta;
  if (moved < 0 || moved > static_cast<std::int64_t>(UINT32_MAX)) return std::nullopt;
  return static_cast<syntax::TextSize>(moved);
}

// `after` is `before` with its four declaration offsets moved by `delta`. The scan's working
// facts and the call offset hold positions too; a record carrying them is not taken.
bool move_record_is(const annotations::ExternalGlobal& before, const annotations::ExternalGlobal& after,
                    std::int64_t delta) {
  if (before.init_call_offset || after.init_call_offset) return false;
  if (!(before.working() == annotations::WorkingGlobalFacts{}) ||
      !(after.working() == annotations::WorkingGlobalFacts{}))
    return false;
  const std::optional<syntax::TextSize> decl_start = move_offset(before.decl_start, delta);
  const std::optional<syntax::TextSize> decl_end = move_offset(before.decl_end, delta);
  const std::optional<syntax::TextSize> name_start = move_offset(before.name_start, delta);
  const std::optional<syntax::TextSize> name_end = move_offset(before.name_end, delta);
  if (decl_start != after.decl_start || decl_end != after.decl_end || name_start != after.name_start ||
      name_end != after.name_end)
    return false;
  annotations::ExternalGlobal aligned = after;
  aligned.decl_start = before.decl_start;
  aligned.decl_end = before.decl_end;
  aligned.name_start = before.name_start;
  aligned.name_end = before.name_end;
  return aligned == before;
}

bool move_at_or_after(const core::ExternalLocation& location, const std::string& path, syntax::TextSize from) {
  return location.start >= from && location.path == path;
}

template <class Map>
bool move_sites_untouched(const Map& sites, const std::string& path, syntax::TextSize from) {
  for (const auto& [key, list] : sites) {
    for (const core::ExternalLocation& site : list) {
      if (move_at_or_after(site, path, from)) return false;
    }
  }
  return true;
}

// Nothing but the moved records' own locations and sites holds a position of the file at or
// after `from`: every other place the layer keeps a position of a file is checked to be clear.
bool move_rest_untouched(const model::PreResolvedGlobals& layer, const std::string& path, syntax::TextSize from,
                         const std::vector<MovedFunction>& moved, const std::vector<std::string_view>& names) {
  bool clear = true;
  layer.function_locations.for_each([&](FunctionIndex id, const core::ExternalLocation& location) {
    if (clear && move_at_or_after(location, path, from))
      clear = std::any_of(moved.begin(), moved.end(), [&](const MovedFunction& m) { return m.function == id; });
  });
  layer.symbol_locations.for_each([&](SymbolIndex id, const core::ExternalLocation& location) {
    if (clear && move_at_or_after(location, path, from))
      clear = std::any_of(moved.begin(), moved.end(), [&](const MovedFunction& m) { return m.symbol == id; });
  });
  if (!clear) return false;
  for (const auto& [name, list] : layer.workspace_global_sites) {
    for (const core::ExternalLocation& site : list) {
      if (move_at_or_after(site, path, from) && std::find(names.begin(), names.end(), name) == names.end())
        return false;
    }
  }
  for (const auto* located : {&layer.class_locations, &layer.alias_locations}) {
    for (const auto& [name, location] : *located) {
      if (move_at_or_after(location, path, from)) return false;
    }
  }
  layer.field_locations.for_each([&](TableIndex, const model::StringMap<core::ExternalLocation>& fields) {
    for (const auto& [name, location] : fields) {
      if (move_at_or_after(location, path, from)) clear = false;
    }
  });
  for (const auto& [event, located] : layer.event_locations) {
    for (const auto& [name, location] : located) {
      if (move_at_or_after(location, path, from)) clear = false;
    }
  }
  if (!clear || !move_sites_untouched(layer.workspace_class_sites, path, from) ||
      !move_sites_untouched(layer.workspace_alias_sites, path, from) ||
      !move_sites_untouched(layer.workspace_function_sites, path, from) ||
      !move_sites_untouched(layer.expr_definition_sites, path, from))
    return false;
  if (const auto calls = layer.file_call_sites.find(path); calls != layer.file_call_sites.end()) {
    for (const model::FileDefinitionSite& site : calls->second) {
      if (site.offset >= from) return false;
    }
  }
  // Call keys keep ranges apart from any path: any of the file's is doubt.
  if (const auto keys = layer.file_call_keys.find(path); keys != layer.file_call_keys.end() && !keys->second.empty())
    return false;
  // A class field's range is packed with its start in the high half.
  for (const auto& [key, site] : layer.class_field_sites) {
    if (static_cast<syntax::TextSize>(site.range >> 32) >= from && site.path == path) return false;
  }
  for (const auto& [id, site] : layer.value_global_sites) {
    if (site.start >= from && site.path == path) return false;
  }
  return true;
}

}  // namespace

std::optional<std::int64_t> record_move_delta(const annotations::ExternalGlobal& before,
                                              const annotations::ExternalGlobal& after) {
  const std::int64_t delta =
      static_cast<std::int64_t>(after.decl_start) - static_cast<std::int64_t>(before.decl_start);
  if (delta == 0 || !move_record_is(before, after, delta)) return std::nullopt;
  return delta;
}

std::optional<model::PreResolvedGlobals> move_workspace_functions(const model::PreResolvedGlobals& stub_store,
                                                                  const model::PreResolvedGlobals& previous,
                                                                  const std::string& path, syntax::TextSize moved_from,
                                                                  std::span<const annotations::ExternalGlobal> before,
                                                                  std::span<const annotations::ExternalGlobal> after) {
  const std::optional<std::vector<MovedFunction>> moves = plan_function_moves(previous, stub_store, path, moved_from, before);
  if (!moves) return std::nullopt;
  std::optional<model::PreResolvedGlobals> copied(copy_layer_on_pool(previous));
  if (!apply_function_moves(*copied, *moves, after)) return std::nullopt;
  return copied;
}

std::optional<std::vector<MovedFunction>> plan_function_moves(const model::PreResolvedGlobals& layer,
                                                              const model::PreResolvedGlobals& stub_store,
                                                              const std::string& path, syntax::TextSize moved_from,
                                                              std::span<const annotations::ExternalGlobal> before) {
  std::vector<MovedFunction> moved;
  std::vector<std::string_view> names;
  moved.reserve(before.size());
  names.reserve(before.size());
  for (const annotations::ExternalGlobal& old_record : before) {
    if (!old_record.kind.as<move_kinds::Function>() || old_record.name.empty() || old_record.is_relevant_to_index())
      return std::nullopt;
    if (old_record.decl_start < moved_from || !old_record.source_path || old_record.source_path->string() != path)
      return std::nullopt;
    if (std::find(names.begin(), names.end(), std::string_view(old_record.name)) != names.end()) return std::nullopt;
    // The name's workspace symbol holds one function, declared at this record only.
    const std::optional<BoundFunction> bound = layer_bound_function(stub_store, layer, old_record.name);
    if (!bound) return std::nullopt;
    const SymbolIndex symbol = bound->symbol;
    const std::optional<FunctionIndex> function = bound->function;
    const std::optional<core::ExternalLocation> location = symbol_declaration_location(old_record);
    const core::ExternalLocation* function_at = layer.function_locations.get(*function);
    const core::ExternalLocation* symbol_at = layer.symbol_locations.get(symbol);
    if (!location || !function_at || *function_at != *location || !symbol_at || *symbol_at != *location)
      return std::nullopt;
    const auto sites = layer.workspace_global_sites.find(old_record.name);
    if (sites == layer.workspace_global_sites.end() || sites->second.size() != 1 ||
        sites->second.front() != global_definition_site(old_record))
      return std::nullopt;
    if (std::any_of(moved.begin(), moved.end(), [&](const MovedFunction& m) { return m.function == *function; }))
      return std::nullopt;
    moved.push_back(MovedFunction{symbol, *function});
    names.push_back(old_record.name);
  }
  if (!move_rest_untouched(layer, path, moved_from, moved, names)) return std::nullopt;
  return moved;
}

bool apply_function_moves(model::PreResolvedGlobals& layer, const std::vector<MovedFunction>& moves,
                          std::span<const annotations::ExternalGlobal> after) {
  if (moves.size() != after.size()) return false;
  for (std::size_t i = 0; i < after.size(); ++i) {
    const std::optional<core::ExternalLocation> location = symbol_declaration_location(after[i]);
    const std::optional<core::ExternalLocation> site = global_definition_site(after[i]);
    const auto sites = layer.workspace_global_sites.find(after[i].name);
    if (!location || !site || sites == layer.workspace_global_sites.end() || sites->second.size() != 1) return false;
    layer.function_locations.get_mut_copy(moves[i].function) = *location;
    layer.symbol_locations.get_mut_copy(moves[i].symbol) = *location;
    sites->second.front() = *site;
  }
  return true;
}

}  // namespace orvane::engine::pre_globals::workspace
