// Moving a finished analysis onto a new store.
#include "engine/analysis/store_rebase.hpp"

namespace orvane::engine::analysis {

namespace {

// A view over the new store with the file's own entries (and removals) of the old one.
template <class V>
StoreMapView<V> rebased(const StoreMapView<V>& old, const StoreRef& store, typename StoreMapView<V>::Selector select) {
  StoreMapView<V> view(store, select);
  // An overlay entry without a value stands for a name the file removed. It is replayed as a
  // removal, so the new store's entry of that name stays hidden.
  for (const auto& [name, value] : old.overlay()) {
    if (value) {
      view.insert(name, *value);
    } else {
      view.remove(name);
    }
  }
  return view;
}

}  // namespace

void refresh_shared_function_types(AnalysisData& data, StoreRef store) {
  if (!store) platform::invariant_stop("analysis has no store");
  for (auto& [id, copy] : data.shared_function_copies) {
    // Only a global id has a position in the store. That position is read in the new store, so
    // both stores must number their functions and tables alike.
    if (!id.is_global()) continue;
    const Function& fresh = store->functions.get(id.position());
    copy.doc = fresh.doc;
    copy.vararg_description = fresh.vararg_description;
    copy.return_labels = fresh.return_labels;
    copy.return_descriptions = fresh.return_descriptions;
    copy.param_descriptions = fresh.param_descriptions;
    copy.see = fresh.see;
  }
  for (auto& [id, fields] : data.field_overlay) {
    if (!id.is_global()) continue;
    const TableInfo& fresh = store->tables.get(id.position());
    if (fresh.fields.empty()) continue;
    for (auto& [name, field] : fields) {
      // Only the description is taken over. A field the new table does not declare, such as one
      // the file added itself, keeps the description it has.
      if (const FieldInfo* declared = fresh.fields.find(name)) field.description = declared->description;
    }
  }
  data.classes = rebased(data.classes, store, &PreResolvedGlobals::classes);
  data.aliases = rebased(data.aliases, store, &PreResolvedGlobals::aliases);
  data.alias_string_literals = rebased(data.alias_string_literals, store, &PreResolvedGlobals::alias_string_literals);
  // The handle is given away last, because the three views above are still built from it.
  data.shared = std::move(store);
}

}  // namespace orvane::engine::analysis
