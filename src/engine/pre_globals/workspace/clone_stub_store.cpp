// The copy-on-write clone of the stub store that every workspace-layer build starts from.
#include <tbb/parallel_invoke.h>

#include "engine/pre_globals/workspace/workspace_builder.hpp"

namespace orvane::engine::pre_globals::workspace {

WorkspaceBuilder clone_stub_store(const model::PreResolvedGlobals& stub_store, bool implicit_protected_prefix) {
  WorkspaceBuilder builder;
  // The four largest maps on the pool; a caller outside it waits in its arena.
  tbb::parallel_invoke(
      [&] {
        tbb::parallel_invoke([&] { builder.classes = stub_store.classes; },
                             [&] { builder.aliases = stub_store.aliases; });
      },
      [&] {
        tbb::parallel_invoke([&] { builder.scope0_symbols = stub_store.scope0_symbols; },
                             [&] { builder.framexml_scope0_symbols = stub_store.framexml_scope0_symbols; });
      });
  // Copies of layered vectors and shared maps share the base and copy the rest.
  builder.scopes = stub_store.scopes;
  builder.symbols = stub_store.symbols;
  builder.functions = stub_store.functions;
  builder.exprs = stub_store.exprs;
  builder.tables = stub_store.tables;
  builder.alias_string_literals = stub_store.alias_string_literals;
  builder.alias_fun_types = stub_store.alias_fun_types;
  builder.parameterized_aliases = stub_store.parameterized_aliases;
  builder.alias_generic_constraints = stub_store.alias_generic_constraints;
  builder.tuple_form_aliases = stub_store.tuple_form_aliases;
  builder.symbol_locations = stub_store.symbol_locations;
  builder.function_locations = stub_store.function_locations;
  builder.field_locations = stub_store.field_locations;
  builder.alias_locations = stub_store.alias_locations;
  builder.string_values = stub_store.string_values;
  builder.number_values = stub_store.number_values;
  builder.addon_table_idx = stub_store.addon_table_idx;
  builder.base = &stub_store;
  builder.implicit_protected_prefix = implicit_protected_prefix;
  return builder;
}

}  // namespace orvane::engine::pre_globals::workspace
