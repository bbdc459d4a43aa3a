// Shared tables split by the origin of their field writes: when one field of a shared
// table is written through values made by different calls, each call's values get a
// file-local copy of the table holding only their own writes; the store is never changed.
#include <algorithm>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "engine/analysis/resolve/closing_steps.hpp"
#include "engine/analysis/resolve/field_types.hpp"
#include "engine/analysis/resolve/origin_calls.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve/small_type_operations.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::analysis::resolve {
namespace {

// A recorded field write whose origin call is known; `range` is the write's target.
struct OriginWrite {
  ExprId origin;
  ExprId value;
  std::optional<TextRange> range;
  // Named form: the field that holds the receiver.
  std::optional<std::pair<TableIndex, std::string>> holder;
};

// The order by origin, then table, then field matters beyond removing duplicates: an origin gets a
// copy of only one shared table, and the sort decides which is tried first.
struct SplitItem {
  ExprId origin;
  TableIndex table;
  std::string field;
  friend bool operator==(const SplitItem&, const SplitItem&) = default;
  friend bool operator<(const SplitItem& a, const SplitItem& b) {
    return std::tie(a.origin, a.table, a.field) < std::tie(b.origin, b.table, b.field);
  }
};

struct OriginCopy {
  TableIndex shared;
  TableIndex copy;
};

// An origin counts only when the call creates a class; other calls give none.
std::optional<ExprId> class_origin(const AnalysisContext& ctx, ExprId expr) {
  const OriginCall origin = expr_origin_call(ctx, expr);
  if (!origin.creates_class) return std::nullopt;
  return origin.expr;
}

// The expression a version's value comes from: the link a later step kept, else its source.
std::optional<ExprId> version_expr(const SymbolVersion& version) {
  return version.link ? version.link : version.source;
}

// A write through a field path takes the origin that the field's values have in common. A write
// through a symbol takes the origin of the exact version used, after checking that symbol and
// version exist in this file.
std::optional<ExprId> write_origin(const AnalysisContext& ctx, const SharedFieldWrite& write) {
  if (const auto* path = std::get_if<PathWriter>(&write.writer))
    return field_common_origin_call(ctx, path->table, path->name);
  const auto& by_symbol = std::get<SymbolWriter>(write.writer);
  if (by_symbol.symbol.is_global() || by_symbol.symbol.value() >= ctx.symbols.size()) return std::nullopt;
  const Symbol& symbol = ctx.symbol(by_symbol.symbol);
  if (by_symbol.version >= symbol.versions.size()) return std::nullopt;
  const std::optional<ExprId> expr = version_expr(symbol.versions[by_symbol.version]);
  if (!expr) return std::nullopt;
  return class_origin(ctx, *expr);
}

// The main value comes first, then the others. `move_field` relies on this order when it makes the
// first kept expression the new main value.
template <class Visit>
void for_each_field_expr(const FieldInfo& field, Visit&& visit) {
  visit(field.value_expr);
  for (ExprId e : field.other_exprs) visit(e);
}

// Writes are grouped by shared table and field, groups with more than one origin become split
// items, and each item moves one field into its origin's copy. Only then are the readers
// refreshed, because that step needs the full set of copies.
class SharedTableSplit {
 public:
  explicit SharedTableSplit(AnalysisContext& ctx) : ctx_(ctx) {}

  void run() {
    // Takes the recorded writes out of the state, so a second run would not see them again.
    std::vector<SharedFieldWrite> writes = std::exchange(ctx_.ir_state.shared_table_field_writes, {});
    group(writes);
    collect_split_items();
    if (items_.empty()) return;
    // Several writes from one origin to the same field give equal items; sorting brings them
    // together so that `unique` can remove them.
    std::sort(items_.begin(), items_.end());
    items_.erase(std::unique(items_.begin(), items_.end()), items_.end());
    for (const SplitItem& item : items_) move_field(item);
    if (copies_.empty()) return;
    refresh_readers();
  }

 private:
  using GroupKey = std::pair<TableIndex, std::string>;

  void group(const std::vector<SharedFieldWrite>& writes) {
    for (const SharedFieldWrite& write : writes) {
      const std::optional<ExprId> origin = write_origin(ctx_, write);
      // A write without a known origin takes no part in the grouping. Its value gets no entry in
      // `value_origins_`, so `move_field` does not assign it to a single origin.
      if (!origin) continue;
      GroupKey key{write.table, write.field};
      // `try_emplace` copies the key, so it can still be moved into `groups_` below. The groups
      // stay in order of first write, and the map only finds their positions.
      auto [it, fresh] = group_index_.try_emplace(key, groups_.size());
      if (fresh) groups_.push_back({std::move(key), {}});
      OriginWrite entry{*origin, write.value, write.target, std::nullopt};
      if (const auto* path = std::get_if<PathWriter>(&write.writer)) entry.holder.emplace(path->table, path->name);
      groups_[it->second].second.push_back(std::move(entry));
    }
  }

  void collect_split_items() {
    for (const auto& [key, writes] : groups_) {
      const bool one_origin = std::all_of(writes.begin(), writes.end(),
                                          [&, &writes = writes](const OriginWrite& w) { return w.origin == writes.front().origin; });
      // All writes come from one call, so the values need no telling apart and the field stays
      // shared.
      if (one_origin) continue;
      for (const OriginWrite& w : writes) {
        // Origins A, A and B give three items here, of which two remain after duplicates are
        // removed.
        value_origins_.insert_or_assign(w.value, std::make_pair(w.origin, w.range));
        items_.push_back(SplitItem{w.origin, key.first, key.second});
        if (w.holder) touched_.insert(*w.holder);
      }
    }
  }

  // Returns the copy already made for this origin or makes one. An origin already tied to another
  // shared table gets none, so each origin maps to a single shared and copy pair.
  std::optional<TableIndex> copy_for(const SplitItem& item) {
    if (auto it = copies_.find(item.origin); it != copies_.end()) {
      if (it->second.shared != item.table) return std::nullopt;
      return it->second.copy;
    }
    const std::optional<TableIndex> copy = local_copy_for_origin(ctx_, item.origin, item.table);
    if (!copy) return std::nullopt;
    if (copy->is_global() || copy->value() >= ctx_.tables.size())
      platform::invariant_stop("a per-origin copy is a table of the file");
    copies_.emplace(item.origin, OriginCopy{item.table, *copy});
    return copy;
  }

  // With values v1 from origin A, v2 from origin B and v3 of no known origin, A's copy receives v1
  // and v3 and B's receives v2 and v3. The shared field is only read.
  void move_field(const SplitItem& item) {
    const std::optional<TableIndex> copy = copy_for(item);
    if (!copy) return;
    const auto overlay = ctx_.field_overlay.find(item.table);
    if (overlay == ctx_.field_overlay.end()) return;
    const FieldInfo* shared_field = overlay->second.find(item.field);
    if (!shared_field) return;

    std::vector<ExprId> kept;
    std::optional<TextRange> range;
    bool range_found = false;
    for_each_field_expr(*shared_field, [&](ExprId e) {
      const auto entry = value_origins_.find(e);
      // Only values known to belong to another origin are left out.
      if (entry != value_origins_.end() && entry->second.first != item.origin) return;
      kept.push_back(e);
      // The field's name range comes from the first kept value whose write had one; without such a
      // value it is cleared, not inherited from the shared field.
      if (!range_found && entry != value_origins_.end() && entry->second.second) {
        range = entry->second.second;
        range_found = true;
      }
    });
    FieldInfo moved = *shared_field;
    moved.name_range = range;
    // Values already in the copy's field are appended and not lost when the field is replaced
    // below.
    if (const FieldInfo* existing = ctx_.table(*copy).fields.find(item.field)) {
      for_each_field_expr(*existing, [&](ExprId e) {
        if (std::find(kept.begin(), kept.end(), e) == kept.end()) kept.push_back(e);
      });
    }
    // `front()` and `begin() + 1` below need at least one value.
    if (kept.empty()) return;
    moved.value_expr = kept.front();
    moved.other_exprs.assign(kept.begin() + 1, kept.end());
    ctx_.table_mut(*copy).fields.insert_or_assign(item.field, std::move(moved));
    // Both sides are marked, since a reader may have looked the field up through the shared table
    // or through the copy.
    touched_.emplace(item.table, item.field);
    touched_.emplace(*copy, item.field);
  }

  // True only for origins that received a copy, so it must run after all the items have been
  // moved.
  bool origin_is_split(ExprId expr) const {
    const std::optional<ExprId> origin = class_origin(ctx_, expr);
    return origin && copies_.contains(*origin);
  }

  // A field holding a value from a split origin now leads to a different table, so its readers are
  // stale even though the field itself was not moved. Both the file's own tables and the overlay
  // are searched.
  void touch_fields_of_split_origins() {
    auto touch = [&](TableIndex table, const FieldMap& fields) {
      for (const auto& [name, field] : fields) {
        bool hit = false;
        for_each_field_expr(field, [&](ExprId e) { hit = hit || origin_is_split(e); });
        if (hit) touched_.emplace(table, name);
      }
    };
    for (std::size_t t = 0; t < ctx_.tables.size(); ++t) touch(TableIndex(t), ctx_.tables[t].fields);
    for (const auto& [table, fields] : ctx_.field_overlay) touch(table, fields);
  }

  // Replaces the shared table's id with the copy's inside types already resolved, without
  // resolving them again. Versions that have no type yet, or whose origin was not split, are left
  // alone.
  void retype_versions() {
    for (std::size_t s = 0; s < ctx_.symbols.size(); ++s) {
      Symbol& symbol = ctx_.symbols[s];
      if (!symbol.name.is_name()) continue;
      for (SymbolVersion& version : symbol.versions) {
        if (!version.resolved) continue;
        const std::optional<ExprId> expr = version_expr(version);
        if (!expr) continue;
        const std::optional<ExprId> origin = class_origin(ctx_, *expr);
        if (!origin) continue;
        const auto copy = copies_.find(*origin);
        if (copy == copies_.end()) continue;
        version.resolved = substitute_table_id(std::move(*version.resolved), copy->second.shared, copy->second.copy);
      }
    }
  }

  void refresh_readers() {
    touch_fields_of_split_origins();
    retype_versions();
    // Remembers which versions have a type before the invalidation, so that afterwards those that
    // lost it can be told from those that never had one.
    std::vector<std::pair<std::size_t, std::size_t>> typed;
    for (std::size_t s = 0; s < ctx_.symbols.size(); ++s) {
      const Symbol& symbol = ctx_.symbols[s];
      for (std::size_t v = 0; v < symbol.versions.size(); ++v)
        if (symbol.versions[v].resolved) typed.emplace_back(s, v);
    }
    invalidate_field_readers(ctx_, touched_, {});
    for (const auto& [s, v] : typed) {
      SymbolVersion& version = ctx_.symbols[s].versions[v];
      // Only versions that lost their type are resolved again, and only where there is a source to
      // resolve from.
      if (version.resolved || !version.source) continue;
      std::optional<core::ValueType> type = resolve_expr(ctx_, *version.source);
      // Indexed anew and not written through `version`, so no reference has to stay valid across
      // `resolve_expr`.
      ctx_.symbols[s].versions[v].resolved = std::move(type);
    }
    // Expressions whose recorded field lookups went through a copy are resolved again, now that
    // the copies hold their fields.
    IdSet<TableIndex> copy_tables;
    for (const auto& [origin, copy] : copies_) copy_tables.insert(copy.copy);
    std::vector<ExprId> readers;
    for (const auto& [expr, deps] : ctx_.resolve_state.field_lookup_deps) {
      if (std::any_of(deps.tables.begin(), deps.tables.end(), [&](TableIndex t) { return copy_tables.contains(t); }))
        readers.push_back(expr);
    }
    // Gives a fixed order of resolution, whatever order the dependency map yields.
    std::sort(readers.begin(), readers.end());
    re_resolve_exprs(ctx_, readers);
  }

  AnalysisContext& ctx_;
  std::vector<std::pair<GroupKey, std::vector<OriginWrite>>> groups_;
  std::unordered_map<GroupKey, std::size_t, TableFieldHash> group_index_;
  // Value expression to its origin and write range, filled only for groups that are split.
  IdMap<ExprId, std::pair<ExprId, std::optional<TextRange>>> value_origins_;
  std::vector<SplitItem> items_;
  // Keyed by origin call; an empty map after the moves means there is nothing to refresh.
  IdMap<ExprId, OriginCopy> copies_;
  // Fields whose readers must be invalidated; gathered during grouping, moving and the origin
  // scan, and used once in `refresh_readers`.
  TableFieldSet touched_;
};

}  // namespace

void split_shared_tables_by_origin(AnalysisContext& ctx) { SharedTableSplit(ctx).run(); }

}  // namespace orvane::engine::analysis::resolve
