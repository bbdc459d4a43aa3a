// Copying every field of a layer, the large ones as tasks on the pool.
#include "engine/pre_globals/workspace/layer_copy.hpp"

#include <tbb/parallel_invoke.h>

namespace orvane::engine::pre_globals::workspace {

namespace model = analysis::model;

// Every field is named below; a field added to the store must join the copy (and the rename
// patch's tests, which compare patched layers field by field), or this stops the build.
static_assert(sizeof(model::PreResolvedGlobals) == 4640, "a field was added to the store: copy it below");

// Starts from a default-constructed store and assigns its members in three tasks; a member not
// named here keeps its default value. The tasks take no lock because each member is written by
// exactly one of them and `from` is only read. Naming a member in two groups would let two threads
// write it at once, and nothing may change `from` until the call returns.
model::PreResolvedGlobals copy_layer_on_pool(const model::PreResolvedGlobals& from) {
  model::PreResolvedGlobals to;
  // A caller outside the pool waits in its arena.
  // Three groups of about equal copy time on the bench workspace. The record lists, the
  // location maps and the fields most patches leave alone share their chunks, shards or whole
  // value with `from`, so their copies are cheap.
  tbb::parallel_invoke(
      [&] {
        // The first two groups hold two members each against the long list in the third: the split
        // goes by copy time, not by number of fields.
        to.classes = from.classes;
        to.root_restricted_exprs = from.root_restricted_exprs;
      },
      [&] {
        // These keys map to symbol positions, so they make sense only beside the `symbols` list
        // that another group copies. Neither may be read from `to` before the join.
        to.scope0_symbols = from.scope0_symbols;
        to.number_literals = from.number_literals;
      },
      [&] {
        // One task runs these assignments in turn. Each touches its own member alone, so moving
        // one to another group changes the balance and not the result.
        to.deferred_value_exprs = from.deferred_value_exprs;
        to.class_field_sites = from.class_field_sites;
        to.declared_class_fields = from.declared_class_fields;
        to.class_locations = from.class_locations;
        to.class_writer_files = from.class_writer_files;
        // In a copy made for a rename, `rename_layer_global` later replaces this member whole.
        to.workspace_global_sites = from.workspace_global_sites;
        to.workspace_class_sites = from.workspace_class_sites;
        to.expr_writer_records = from.expr_writer_records;
        to.qualified_function_names = from.qualified_function_names;
        to.cross_file_class_fields = from.cross_file_class_fields;
        to.function_owners = from.function_owners;
        to.file_class_fields = from.file_class_fields;
        to.file_function_ids = from.file_function_ids;
        // Function indices held by symbol versions are positions in this list, and the copy keeps
        // every element at its place, so they need no translation.
        to.functions = from.functions;
        to.field_locations = from.field_locations;
        to.function_locations = from.function_locations;
        to.symbol_locations = from.symbol_locations;
        // Element positions are kept here too: a symbol index taken from the source layer names
        // the same symbol in the copy, which lets a rename look the symbol up in one and patch it
        // in the other.
        to.symbols = from.symbols;
        to.scopes = from.scopes;
        to.tables = from.tables;
        to.exprs = from.exprs;
        to.aliases = from.aliases;
        to.framexml_scope0_symbols = from.framexml_scope0_symbols;
        to.alias_string_literals = from.alias_string_literals;
        to.alias_fun_types = from.alias_fun_types;
        to.parameterized_aliases = from.parameterized_aliases;
        to.tuple_form_aliases = from.tuple_form_aliases;
        to.string_values = from.string_values;
        to.number_values = from.number_values;
        to.string_literals = from.string_literals;
        to.addon_table_idx = from.addon_table_idx;
        to.constructor_method_names = from.constructor_method_names;
        to.alias_locations = from.alias_locations;
        to.setmetatable_func_idx = from.setmetatable_func_idx;
        to.getmetatable_func_idx = from.getmetatable_func_idx;
        to.stub_symbols_end = from.stub_symbols_end;
        to.event_types = from.event_types;
        to.event_locations = from.event_locations;
        to.stub_functions_end = from.stub_functions_end;
        to.stub_class_names = from.stub_class_names;
        to.anchored_paths = from.anchored_paths;
        to.creates_global_args = from.creates_global_args;
        to.alias_entries = from.alias_entries;
        to.namespace_functions = from.namespace_functions;
        to.namespace_class_fields = from.namespace_class_fields;
        to.marked_functions = from.marked_functions;
        to.untyped_param_functions = from.untyped_param_functions;
        to.arity_mismatch_functions = from.arity_mismatch_functions;
        to.marked_functions_by_file = from.marked_functions_by_file;
        to.value_global_sites = from.value_global_sites;
        to.file_deferred_globals = from.file_deferred_globals;
        to.file_call_sites = from.file_call_sites;
        to.file_call_keys = from.file_call_keys;
        to.call_key_ranges = from.call_key_ranges;
        to.matched_functions = from.matched_functions;
        to.symbol_name_ids = from.symbol_name_ids;
        to.workspace_alias_sites = from.workspace_alias_sites;
        to.workspace_function_sites = from.workspace_function_sites;
        to.callback_registries = from.callback_registries;
        to.callback_event_args = from.callback_event_args;
        to.addon_tables_by_root = from.addon_tables_by_root;
        to.expr_writer_files = from.expr_writer_files;
        to.seed_symbols = from.seed_symbols;
        to.keyed_argument_positions = from.keyed_argument_positions;
        to.keyed_entry_ids = from.keyed_entry_ids;
        to.keyed_entry_values = from.keyed_entry_values;
        to.expr_definition_sites = from.expr_definition_sites;
        to.classes_replaced_by_file_fields = from.classes_replaced_by_file_fields;
        to.alias_generic_constraints = from.alias_generic_constraints;
        to.cross_file_excluded_classes = from.cross_file_excluded_classes;
        to.deferred_global_writers = from.deferred_global_writers;
        to.root_restricted_globals = from.root_restricted_globals;
        to.deferred_global_keys = from.deferred_global_keys;
        to.indexed_value_exprs = from.indexed_value_exprs;
        to.class_field_writer_exprs = from.class_field_writer_exprs;
        to.cross_file_fact_tables = from.cross_file_fact_tables;
        to.excluded_tables = from.excluded_tables;
        to.open_texts = from.open_texts;
        to.config = from.config;
      });
  // `parallel_invoke` returns only after its three tasks have ended, so `to` is complete here; an
  // exception from a task is rethrown there and the partial copy is dropped.
  return to;
}

// Starts the copy without waiting for the test's answer, so the usual unmentioned case takes about
// as long as the slowest of the three tasks rather than their sum. The price is a whole copy
// thrown away when the test says true. Both callbacks may run on another thread than the caller's,
// at the same time as each other and as the copy, so they must not write to `layer` or share
// unguarded state.
std::optional<model::PreResolvedGlobals> copy_layer_unless(const model::PreResolvedGlobals& layer,
                                                           const std::function<bool()>& mentioned,
                                                           const std::function<void()>& beside) {
  std::optional<model::PreResolvedGlobals> copied;
  // A plain bool is enough: one task writes it, and it is read only after the join.
  bool found = false;
  // An empty `mentioned` leaves `found` false, so the copy is then always returned. The copy opens
  // a `parallel_invoke` of its own inside this one, which the pool supports.
  tbb::parallel_invoke([&] { copied.emplace(copy_layer_on_pool(layer)); }, [&] { found = mentioned && mentioned(); },
                       [&] {
                         // Calling an empty `std::function` throws, and the default argument is
                         // empty, hence the test.
                         if (beside) beside();
                       });
  // `beside` has run to its end even when the copy is refused, so whatever it produced is there
  // for the caller to discard.
  if (found) return std::nullopt;
  return copied;
}

}  // namespace orvane::engine::pre_globals::workspace
