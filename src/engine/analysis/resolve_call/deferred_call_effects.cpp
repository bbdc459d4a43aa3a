// The whole-file pass that links table literals to the declared tables receiving them
// and types the parameters of function literals stored in linked literals.
#include <algorithm>
#include <span>
#include <utility>
#include <vector>

#include "engine/analysis/expr_queries.hpp"
#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/names.hpp"
#include "engine/analysis/resolve/analysis_step_filters.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve_call/call_resolution.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::analysis::resolve_call {

using core::TypeKind;

namespace {

// Pairs a table literal with one declared table that its position expects. The same pair may be
// found by several steps; record_links folds duplicates away, while collect_parameter_types reads
// the links in the order they were found.
struct Link {
  TableIndex declared;
  TableIndex literal;
};

// A parameter type waiting to be written. It names the parameter by function, position and symbol
// version, not by pointer, because collecting finishes before apply_parameter_types changes a
// symbol.
struct PendingParamType {
  FunctionIndex function;
  std::size_t position = 0;
  std::uint64_t version = 0;
  ValueType type;
};

// Map keys in ascending id order: the link order decides which declared parameter type wins.
template <class Map>
auto sorted_keys(const Map& map) {
  std::vector<typename Map::key_type> keys;
  keys.reserve(map.size());
  for (const auto& entry : map) keys.push_back(entry.first);
  std::sort(keys.begin(), keys.end());
  return keys;
}

// An empty list means the type names no table, which the callers take as nothing to link.
std::vector<TableIndex> table_ids(const ValueType& type) {
  std::vector<TableIndex> ids;
  collect_table_ids(type, ids);
  return ids;
}

// The own table a table constructor expression makes.
std::optional<TableIndex> literal_table(const AnalysisContext& ctx, ExprId expr) {
  // Global ids are refused twice, for the expression and for the table it makes, so a literal that
  // gets into links_ is not a global table.
  if (expr.is_global()) return std::nullopt;
  const auto* constructor = ctx.expr(expr).as<Expr::TableConstructor>();
  if (!constructor || constructor->table.is_global()) return std::nullopt;
  return constructor->table;
}

// An intersection, alone or with nil members only beside it.
bool is_intersection_type(const ValueType& type) {
  if (type.is(TypeKind::Intersection)) return true;
  if (!type.is(TypeKind::Union)) return false;
  const ValueType* only = nullptr;
  for (const ValueType& m : type.members()) {
    if (m.is(TypeKind::Nil)) continue;
    // A second non-nil member ends the search: `(A & B) | nil` passes, `(A & B) | string` does
    // not. A union holding nothing but nil leaves `only` null and gives false.
    if (only) return false;
    only = &m;
  }
  return only && only->is(TypeKind::Intersection);
}

// Walks a parameter list from its first position: a repeated name reads the next
// version of its symbol at each further position.
class ParameterVersions {
 public:
  // Keeps a span over the function's argument list, so that list must stay in place while this
  // object lives.
  explicit ParameterVersions(const Function& function) : args_(function.args) {}
  // For the parameters `(_, x, _)` the positions 0, 1, 2 give the versions 0, 0, 1. Ask for
  // positions in ascending order from 0 without gaps: in a long list the answer is the number of
  // earlier calls for the symbol, not a look at the list.
  std::uint64_t at(std::size_t position) {
    const SymbolIndex symbol = args_[position];
    if (args_.size() <= SMALL_LIST) {
      return static_cast<std::uint64_t>(
          std::count(args_.begin(), args_.begin() + static_cast<std::ptrdiff_t>(position), symbol));
    }
    return seen_[symbol]++;
  }

 private:
  // Up to 16 parameters the part before the position is simply recounted, with no map to fill;
  // longer lists use seen_, which avoids quadratic counting.
  static constexpr std::size_t SMALL_LIST = 16;
  std::span<const SymbolIndex> args_;
  IdMap<SymbolIndex, std::uint64_t> seen_;
};

// Null when the symbol has no such version. The pointer leads into the symbol's version vector, so
// it holds only until that vector changes.
const SymbolVersion* version_at(const AnalysisContext& ctx, SymbolIndex symbol, std::uint64_t version) {
  const Symbol& record = ctx.symbol(symbol);
  return version < record.versions.size() ? &record.versions[version] : nullptr;
}

// The first table a field's declared type names, else the table its value makes.
std::optional<TableIndex> field_target_table(const AnalysisContext& ctx, const FieldInfo& field) {
  // A Table type without an id and a union naming no table both fall through to the value
  // expression, just like a field with no declared type.
  if (field.ty) {
    if (field.ty->is(TypeKind::Table) && field.ty->table_index()) return field.ty->table_index();
    if (field.ty->is(TypeKind::Union))
      if (std::optional<TableIndex> first = first_table_of_type(*field.ty)) return first;
  }
  return expr_table_id(ctx, field.value_expr, false);
}

// Holds the state of one run: the steps share links_, which the link_* methods fill and the later
// steps read.
class DeferredCallEffects {
 public:
  explicit DeferredCallEffects(AnalysisContext& ctx) : ctx_(ctx) {}

  // The order matters. link_element_literals extends the links found before it, and record_links
  // follows so that nested links are recorded too. Parameter types are collected in full before
  // one is written, so a type written in this run cannot serve as a declared type for another
  // parameter. The early return loses no intersection mark, because note_intersection is called
  // only where link adds at least one entry. True means that a parameter gained a type.
  bool run() {
    link_declared_symbols();
    link_call_arguments();
    link_table_stores();
    link_pending_table_stores();
    link_field_writes();
    link_element_literals();
    record_links();
    if (links_.empty()) return false;
    collect_parameter_types();
    return apply_parameter_types();
  }

 private:
  // A type naming several tables gives one link for each: ids {3, 7} and literal 12 become (3, 12)
  // and (7, 12).
  void link(std::span<const TableIndex> declared, TableIndex literal) {
    for (TableIndex d : declared) links_.push_back(Link{d, literal});
  }

  void note_intersection(const ValueType& type, TableIndex literal) {
    if (is_intersection_type(type)) intersection_literals_.push_back(literal);
  }

  void link_declared_symbols() {
    const auto& declared = ctx_.ir.declared_local_types;
    for (SymbolIndex symbol : sorted_keys(declared)) {
      const ValueType& type = declared.find(symbol)->second;
      const std::vector<TableIndex> ids = table_ids(type);
      if (ids.empty()) continue;
      for (const SymbolVersion& version : ctx_.symbol(symbol).versions) {
        // A version's link goes before its source, and a version with neither is skipped. The loop
        // visits every version, so two versions holding different literals are both linked to the
        // declared tables.
        const std::optional<ExprId> value = version.link ? version.link : version.source;
        if (!value) continue;
        const std::optional<TableIndex> literal = literal_table(ctx_, *value);
        if (!literal) continue;
        note_intersection(type, *literal);
        link(ids, *literal);
      }
    }
  }

  void link_call_arguments() {
    const auto& calls = ctx_.calls.resolved_calls;
    for (ExprId call : sorted_keys(calls)) {
      for (const ArgumentCheck& check : calls.find(call)->second.checks) {
        if (!check.expected) continue;
        const std::vector<TableIndex> ids = table_ids(*check.expected);
        if (ids.empty()) continue;
        const std::optional<TableIndex> literal = literal_table(ctx_, check.argument);
        if (!literal) continue;
        // Filled here by argument expression, apart from the class lists, which wait for
        // record_links.
        ctx_.calls.argument_table_literals[check.argument] = *literal;
        note_intersection(*check.expected, *literal);
        link(ids, *literal);
      }
    }
  }

  void link_table_stores() {
    const auto& stores = ctx_.table_entries;
    for (TableIndex key : sorted_keys(stores)) {
      const TableInfo& table = ctx_.table(key);
      // The value type of a table counts as the declared element type only when the table is
      // marked as an array.
      if (!table.value_type || !table.is_array_type) continue;
      const std::vector<TableIndex> declared = table_ids(*table.value_type);
      if (declared.empty()) continue;
      for (const TableEntryPair& store : stores.find(key)->second)
        if (std::optional<TableIndex> literal = literal_table(ctx_, store.value)) link(declared, *literal);
    }
  }

  // Stores the IR build met before their target named a table: looked up once, then dropped.
  void link_pending_table_stores() {
    // The list is moved out before the loop, so the loop walks its own vector while
    // pending_store_target works on a mutable context. Stores without a target are dropped with
    // the rest.
    std::vector<UnresolvedDynamicWrite> pending = std::exchange(ctx_.ir_state.unresolved_dynamic_writes, {});
    for (const UnresolvedDynamicWrite& store : pending) {
      const std::optional<TableIndex> target = pending_store_target(store);
      if (!target) continue;
      const TableInfo& table = ctx_.table(*target);
      if (!table.value_type) continue;
      std::vector<TableIndex> declared = table_ids(*table.value_type);
      if (declared.empty()) continue;
      // A global target needs no array mark, but its element tables are narrowed to the named
      // ones; a target that is not global must be an array, as in link_table_stores.
      if (target->is_global()) {
        declared = resolve::retain_named_tables(ctx_, declared);
        if (declared.empty()) continue;
      } else if (!table.is_array_type) {
        continue;
      }
      if (std::optional<TableIndex> literal = literal_table(ctx_, store.value)) link(declared, *literal);
    }
  }

  // Tries the name itself first, then the source of the version visible in the store's scope. That
  // source may be a field access or a reference to another symbol; other kinds of expression give
  // no target.
  std::optional<TableIndex> pending_store_target(const UnresolvedDynamicWrite& store) {
    if (std::optional<TableIndex> named = name_table_id(ctx_, store.name, store.scope)) return named;
    const std::optional<SymbolIndex> symbol = lookup_name(ctx_, SymbolNameRef::name(store.name), store.scope);
    if (!symbol) return std::nullopt;
    const std::uint64_t visible = visible_version(ctx_, *symbol, store.scope);
    const std::optional<ExprId> source =
        platform::checked_at(ctx_.symbol(*symbol).versions, visible, "the visible version of a stored-into name")
            .source;
    if (!source) return std::nullopt;
    // Expression records never move, so the reference outlives the resolution below.
    const Expr& source_expr = ctx_.expr(*source);
    // For a name set from `obj.items`, the type of `obj` is resolved, its table (the first one in
    // a union) is searched for `items`, and the field's table becomes the target.
    if (const auto* access = source_expr.as<Expr::FieldAccess>()) {
      const std::optional<ValueType> receiver = resolve::resolve_expr(ctx_, access->receiver);
      if (!receiver) return std::nullopt;
      std::optional<TableIndex> owner;
      if (receiver->is(TypeKind::Union)) owner = first_table_of_type(*receiver);
      else if (receiver->is(TypeKind::Table)) owner = receiver->table_index();
      if (!owner) return std::nullopt;
      const FieldInfo* field = find_field(ctx_, *owner, access->name);
      if (!field) return std::nullopt;
      return field_target_table(ctx_, *field);
    }
    if (const auto* ref = source_expr.as<Expr::SymbolRef>()) {
      const SymbolVersion& version =
          platform::checked_at(ctx_.symbol(ref->symbol).versions, ref->version, "the version a reference reads");
      // The reference names an exact version, so the type is read from that version and not from
      // the symbol's latest one. A resolved table wins over the table the version's source makes.
      if (version.resolved && version.resolved->is(TypeKind::Table) && version.resolved->table_index())
        return version.resolved->table_index();
      if (version.source) return expr_table_id(ctx_, *version.source, false);
    }
    return std::nullopt;
  }

  void link_field_writes() {
    for (const FieldAssignment& write : ctx_.ir.field_assignments) {
      if (write.value.is_global()) continue;
      const TableInfo& table = ctx_.table(write.table);
      if (table.fields.empty()) continue;
      const FieldInfo* field = table.fields.find(write.field);
      // Without a declared type there is nothing to link the written literal to, even when the
      // field is known.
      if (!field || !field->ty) continue;
      const std::vector<TableIndex> declared = table_ids(*field->ty);
      if (declared.empty()) continue;
      if (std::optional<TableIndex> literal = literal_table(ctx_, write.value)) link(declared, *literal);
    }
  }

  // Literals nested in a linked literal meet the declared table's element class; the
  // links this step adds are not visited again.
  void link_element_literals() {
    // The count is taken before the loop because link appends to the same vector; this bound is
    // what keeps the added links from being visited.
    const std::size_t found = links_.size();
    for (std::size_t i = 0; i < found; ++i) {
      // A copy, not a reference: link may reallocate links_ while this entry is still in use.
      const Link current = links_[i];
      const TableInfo& declared = ctx_.table(current.declared);
      if (!declared.value_type) continue;
      // The same rule as for stores: the value type of a table that is not global is used only
      // with the array mark.
      if (!current.declared.is_global() && !declared.is_array_type) continue;
      std::vector<TableIndex> elements = table_ids(*declared.value_type);
      if (current.declared.is_global()) elements = resolve::retain_named_tables(ctx_, elements);
      if (elements.empty()) continue;
      for (const auto& [name, field] : ctx_.table(current.literal).fields)
        if (std::optional<TableIndex> nested = literal_table(ctx_, field.value_expr)) link(elements, *nested);
    }
  }

  void record_links() {
    auto& classes = ctx_.calls.table_literal_classes;
    for (const Link& l : links_) {
      std::vector<TableIndex>& list = classes[l.literal];
      // Keeps each list sorted and free of duplicates: adding 5 to [3, 9] gives [3, 5, 9], and
      // adding 5 again changes nothing. The search depends on lists left by earlier runs having
      // this order.
      const auto at = std::lower_bound(list.begin(), list.end(), l.declared);
      if (at == list.end() || *at != l.declared) list.insert(at, l.declared);
    }
    for (TableIndex literal : intersection_literals_) ctx_.calls.intersection_table_literals.insert(literal);
  }

  void collect_parameter_types() {
    for (const Link& l : links_) {
      for (const auto& [name, field] : ctx_.table(l.literal).fields) {
        if (field.value_expr.is_global()) continue;
        const auto* literal = ctx_.expr(field.value_expr).as<Expr::FunctionLiteral>();
        if (!literal) continue;
        // The function literal is matched by field name, so a field the declared table lacks, or
        // does not type as a function, adds nothing.
        if (std::optional<FunctionIndex> declared = declared_function(l.declared, name))
          collect_from(literal->function, *declared);
      }
    }
  }

  // In a union the first function member with an id is taken, so `nil | fun(...)` still yields the
  // function. An empty result stops the match.
  std::optional<FunctionIndex> declared_function(TableIndex table, std::string_view name) const {
    const FieldInfo* field = find_field(ctx_, table, name);
    if (!field || !field->ty) return std::nullopt;
    const ValueType& type = *field->ty;
    if (type.is(TypeKind::Function)) return type.function_index();
    if (!type.is(TypeKind::Union)) return std::nullopt;
    for (const ValueType& m : type.members())
      if (m.is(TypeKind::Function) && m.function_index()) return m.function_index();
    return std::nullopt;
  }

  // Matches parameters by position. With a literal `(a, b, c)` and a declared `(x: number, y:
  // any)`, `a` gets number, `b` is skipped because Any says nothing, and `c` has no counterpart.
  void collect_from(FunctionIndex literal_id, FunctionIndex declared_id) {
    const Function& literal = ctx_.function(literal_id);
    const Function& declared = ctx_.function(declared_id);
    ParameterVersions literal_versions(literal);
    ParameterVersions declared_versions(declared);
    for (std::size_t p = 0; p < literal.args.size(); ++p) {
      // Asked for before the checks below, so that a skipped position still counts towards the
      // versions of a repeated name.
      const std::uint64_t own_version = literal_versions.at(p);
      if (p >= declared.args.size()) continue;
      const std::uint64_t declared_version = declared_versions.at(p);
      const SymbolVersion* own = version_at(ctx_, literal.args[p], own_version);
      if (!own || own->resolved) continue;
      const SymbolVersion* source = version_at(ctx_, declared.args[p], declared_version);
      if (!source || !source->resolved) continue;
      // Any and Nil are not queued, which leaves the parameter open for a more telling type from a
      // later link.
      if (source->resolved->is(TypeKind::Any) || source->resolved->is(TypeKind::Nil)) continue;
      pending_.push_back(PendingParamType{literal_id, p, own_version, *source->resolved});
    }
  }

  // The first pending type of a parameter wins; a typed parameter is never overwritten.
  bool apply_parameter_types() {
    bool changed = false;
    for (PendingParamType& pending : pending_) {
      const Function& function = ctx_.function(pending.function);
      if (pending.position >= function.args.size()) continue;
      const SymbolIndex symbol = function.args[pending.position];
      if (symbol.is_global()) continue;
      Symbol& record = ctx_.symbol_mut(symbol);
      // The test of `resolved` has to be repeated here, since it was made at collection before the
      // first write. If two links propose number and then string, number is written and the string
      // entry is skipped.
      if (pending.version >= record.versions.size() || record.versions[pending.version].resolved) continue;
      record.versions[pending.version].resolved = std::move(pending.type);
      changed = true;
    }
    return changed;
  }

  AnalysisContext& ctx_;
  // In the order the steps found them, which carries over to pending_ and so settles which type
  // wins.
  std::vector<Link> links_;
  std::vector<TableIndex> intersection_literals_;
  std::vector<PendingParamType> pending_;
};

}  // namespace

// Starts with empty lists on each call and rebuilds the links from the context; the classes and
// marks recorded in ctx.calls are added to, not cleared.
bool resolve_deferred_call_effects(AnalysisContext& ctx) { return DeferredCallEffects(ctx).run(); }

}  // namespace orvane::engine::analysis::resolve_call
