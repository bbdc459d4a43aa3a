// Changing one workspace global value's literal or name in a copy of a finished layer.
#include "engine/pre_globals/workspace/changed_value_patch.hpp"

#include <string>
#include <string_view>
#include <utility>

#include "engine/pre_globals/global_symbol_passes.hpp"
#include "engine/pre_globals/scanned_globals.hpp"
#include "engine/pre_globals/workspace/layer_copy.hpp"
#include "engine/pre_globals/workspace/layer_name_checks.hpp"
#include "engine/pre_globals/workspace/workspace_definition_sites.hpp"

namespace orvane::engine::pre_globals::workspace {

namespace {

namespace value_kinds = annotations::global_kind;

// Both records are plain values of one kind that differ at most in their name, their number or
// string literal, and so in where the name and the declaration end.
bool revalue_records_differ_in_literal_or_name(const annotations::ExternalGlobal& before,
                                               const annotations::ExternalGlobal& after) {
  const auto* old_value = before.kind.as<value_kinds::Value>();
  const auto* new_value = after.kind.as<value_kinds::Value>();
  if (!old_value || !new_value || before.name.empty() || after.name.empty()) return false;
  if (before.is_relevant_to_index() || after.is_relevant_to_index()) return false;
  // The kind keeps the literal's text: two numbers or two strings differ in it alone.
  using Literal = annotations::FieldValueKindIndex;
  const Literal kind = old_value->value.kind();
  if (!(old_value->value == new_value->value) &&
      (kind != new_value->value.kind() || (kind != Literal::Number && kind != Literal::String)))
    return false;
  annotations::ExternalGlobal aligned = after;
  aligned.kind = before.kind;
  aligned.name = before.name;
  aligned.name_end = before.name_end;
  aligned.decl_end = before.decl_end;
  if (aligned.rare().number_value != before.rare().number_value)
    aligned.edit_rare().number_value = before.rare().number_value;
  if (aligned.rare().string_value != before.rare().string_value)
    aligned.edit_rare().string_value = before.rare().string_value;
  return aligned == before;
}

// The layer holds the record's literal for the symbol as the record states it.
bool revalue_literal_is(const model::IdMap<SymbolIndex, std::string>& held, SymbolIndex symbol,
                        const core::BoxedOptional<std::string>& literal) {
  const auto at = held.find(symbol);
  if (!literal) return at == held.end();
  return at != held.end() && at->second == *literal;
}

void revalue_set_literal(model::IdMap<SymbolIndex, std::string>& held, SymbolIndex symbol,
                         const core::BoxedOptional<std::string>& literal) {
  if (literal) {
    held.insert_or_assign(symbol, *literal);
  } else {
    held.erase(symbol);
  }
}

}  // namespace

std::optional<model::PreResolvedGlobals> revalue_workspace_global(const model::PreResolvedGlobals& stub_store,
                                                                  const model::PreResolvedGlobals& previous,
                                                                  const annotations::ExternalGlobal& before,
                                                                  const annotations::ExternalGlobal& after,
                                                                  const std::function<bool()>& others_mention) {
  if (before == after || !revalue_records_differ_in_literal_or_name(before, after)) return std::nullopt;
  const std::string& old_name = before.name;
  const std::string& new_name = after.name;
  const bool renamed = old_name != new_name;
  if (stub_store_knows_name(stub_store, old_name) || stub_store_knows_name(stub_store, new_name)) return std::nullopt;
  if (layer_keys_name(previous, old_name) || layer_keys_name(previous, new_name)) return std::nullopt;
  if (renamed && !layer_global_name_free(previous, new_name)) return std::nullopt;

  // The old name is a workspace symbol declared at this record only, its literal the record's,
  // and no value source of the layer's names it (a source keeps the name and the value's text).
  const auto bound = previous.scope0_symbols.find(model::SymbolNameRef::name(old_name));
  if (bound == previous.scope0_symbols.end()) return std::nullopt;
  const SymbolIndex symbol = bound->second;
  if (!symbol.is_global() || symbol.position() < stub_store.symbols.len() || symbol.position() >= previous.symbols.len())
    return std::nullopt;
  if (previous.value_global_sites.contains(symbol) || previous.deferred_global_keys.contains(symbol) ||
      previous.seed_symbols.contains(symbol) || previous.symbol_name_ids.contains(symbol))
    return std::nullopt;
  // Its one writer is the record's file (a writer is a path, named by neither name nor literal).
  if (const auto writers = previous.deferred_global_writers.find(symbol); writers != previous.deferred_global_writers.end()) {
    if (!before.source_path || writers->second.size() != 1 || writers->second.front().path != before.source_path->string())
      return std::nullopt;
  }
  if (!revalue_literal_is(previous.number_values, symbol, before.rare().number_value) ||
      !revalue_literal_is(previous.string_values, symbol, before.rare().string_value))
    return std::nullopt;
  // The symbol's location is the declaration's, with its name's range or without: the one the
  // layer holds for the old record is taken for the new.
  const core::ExternalLocation* held = previous.symbol_locations.get(symbol);
  const std::optional<core::ExternalLocation> old_named = symbol_declaration_location(before);
  const std::optional<core::ExternalLocation> old_plain = declaration_location(before);
  if (!held || !old_named || !old_plain || (*held != *old_named && *held != *old_plain)) return std::nullopt;
  const std::optional<core::ExternalLocation> new_location =
      *held == *old_named ? symbol_declaration_location(after) : declaration_location(after);
  if (!new_location) return std::nullopt;
  const std::optional<core::ExternalLocation> old_site = global_definition_site(before);
  const std::optional<core::ExternalLocation> new_site = global_definition_site(after);
  if (!old_site || !new_site || !layer_single_global_site_is(previous, old_name, *old_site)) return std::nullopt;

  // The caller's test (and for a rename the renamed site map, a whole copy: its key changes) run
  // beside the copy, which is dropped when the test finds a mention.
  GlobalSiteMap sites;
  std::optional<model::PreResolvedGlobals> copied = copy_layer_unless(previous, others_mention, [&] {
    if (renamed) sites = renamed_global_sites(previous, old_name, new_name, *new_site);
  });
  if (!copied) return std::nullopt;
  model::PreResolvedGlobals& layer = *copied;
  revalue_set_literal(layer.number_values, symbol, after.rare().number_value);
  revalue_set_literal(layer.string_values, symbol, after.rare().string_value);
  layer.symbol_locations.get_mut_copy(symbol) = *new_location;
  if (renamed) {
    rename_layer_global(layer, symbol, old_name, new_name, std::move(sites));
  } else {
    layer.workspace_global_sites.replace(old_name)->front() = *new_site;
  }
  return copied;
}

}  // namespace orvane::engine::pre_globals::workspace
