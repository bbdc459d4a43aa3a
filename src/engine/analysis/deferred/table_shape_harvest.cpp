// Pairing file tables with store tables, written fields on store table types, and the
// store lookups of the harvest merge.
#include "engine/analysis/deferred/table_shape_harvest.hpp"

#include <algorithm>
#include <utility>

#include "core/path_key.hpp"
#include "engine/analysis/deferred/class_field_harvest.hpp"
#include "engine/analysis/deferred/field_write_records.hpp"
#include "engine/analysis/queries/display.hpp"
#include "platform/grow_stack.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::analysis::deferred {
namespace {

using core::TypeKind;
using core::ValueType;

constexpr std::uint64_t MAX_PAIR_DEPTH = 3;  // items at depth 4 are paired, not expanded
// Bounds the walks over aliases and wrappers. If a refers to b and b refers back to a, the walk
// ends after 32 steps instead of running forever.
constexpr int ALIAS_STEPS = 32;

// Null covers both a file table id and a position past the end of the store, so callers need one
// test for "no store table here".
const TableInfo* store_record(const PreResolvedGlobals& index, TableIndex id) {
  if (!id.is_global() || id.position() >= index.tables.len()) return nullptr;
  return &index.tables.get(id.position());
}

// A table type that carries no id gives none, just like a missing type or a type of another kind.
std::optional<TableIndex> table_id_of(const std::optional<ValueType>& type) {
  if (!type || !type->is(TypeKind::Table)) return std::nullopt;
  return type->table_index();
}

// The symbol at the end of a chain of plain aliases (a file symbol whose first version is
// a reference to another symbol).
SymbolIndex follow_aliases(const AnalysisData& analysis, SymbolIndex symbol) {
  // For c = b and b = a the walk goes from c to b to a. It stops at a store symbol, at a symbol
  // without a first source, and at one that refers to itself. When the steps run out, the symbol
  // reached so far is the answer.
  for (int step = 0; step < ALIAS_STEPS && !symbol.is_global(); ++step) {
    const Symbol& record = analysis.symbol(symbol);
    if (record.versions.empty() || !record.versions.front().source) break;
    const Expr::SymbolRef* ref = analysis.expr(*record.versions.front().source).as<Expr::SymbolRef>();
    if (!ref || ref->symbol == symbol) break;
    symbol = ref->symbol;
  }
  return symbol;
}

// Walks from the end of a path to its root: a.b.c goes to a.b, then to a, and the symbol of a is
// returned without the field names. A root that is no symbol, such as a call, gives none, and so
// does a path too long for the step limit.
std::optional<SymbolIndex> symbol_of_path(const AnalysisData& analysis, ExprId expr) {
  for (int step = 0; step < ALIAS_STEPS; ++step) {
    const Expr& e = analysis.expr(expr);
    if (const auto* ref = e.as<Expr::SymbolRef>()) return ref->symbol;
    if (const auto* access = e.as<Expr::FieldAccess>()) expr = access->receiver;
    else if (const auto* same = e.as<Expr::SameAs>()) expr = same->inner;
    else return std::nullopt;
  }
  return std::nullopt;
}

// Wrapper expressions (same-as and the narrowing views) to the expression they wrap.
ExprId unwrap(const AnalysisData& analysis, ExprId expr) {
  for (int step = 0; step < ALIAS_STEPS; ++step) {
    const Expr& e = analysis.expr(expr);
    if (const auto* w = e.as<Expr::SameAs>()) expr = w->inner;
    else if (const auto* n = e.as<Expr::NonNilView>()) expr = n->inner;
    else if (const auto* t = e.as<Expr::TruthyView>()) expr = t->inner;
    else if (const auto* f = e.as<Expr::FalsyView>()) expr = f->inner;
    else break;
  }
  return expr;
}

// Whether the symbol (or one of its versions) holds one of the tables.
bool symbol_holds(const AnalysisData& analysis, SymbolIndex symbol, std::span<const TableIndex> ids) {
  const Symbol& record = analysis.symbol(symbol);
  // Every version is checked, so a symbol that held the table once and was assigned something else
  // later still counts.
  for (const SymbolVersion& version : record.versions) {
    const std::optional<TableIndex> id = table_id_of(version.resolved);
    if (id && std::find(ids.begin(), ids.end(), *id) != ids.end()) return true;
  }
  return false;
}

bool store_constant_is(const PreResolvedGlobals& index, ExprId expr, bool bare_table_or_any) {
  if (!expr.is_global() || expr.position() >= index.exprs.len()) return false;
  const Expr::Constant* constant = index.exprs.get(expr.position()).as<Expr::Constant>();
  if (!constant || !bare_table_or_any) return false;
  return constant->type.is(TypeKind::Any) || constant->type.is_plain_table();
}

}  // namespace

std::vector<TablePair> map_file_tables_to_store(const FileAnalysis& analysis, const syntax::SyntaxTree& /*tree*/,
                                                const PreResolvedGlobals& index) {
  struct Item {
    TableIndex own;
    TableIndex shared;
    std::uint64_t depth;
  };
  // Used as a stack: the item pushed last is paired first. A file table keeps the first partner it
  // gets, so the push order influences the result and must stay deterministic.
  std::vector<Item> work;
  if (analysis.scopes.size() > 0) {
    // Seeds in name order, so that the pairs do not depend on hash order.
    std::vector<std::pair<std::string, SymbolIndex>> globals;
    for (const auto& [key, symbol] : analysis.scopes[0].symbols)
      if (const std::string* text = key.text(); text && !symbol.is_global()) globals.emplace_back(*text, symbol);
    std::sort(globals.begin(), globals.end());
    for (const auto& [name, symbol_id] : globals) {
      const auto store_symbol = index.scope0_symbols.find(model::SymbolName::name(name));
      if (store_symbol == index.scope0_symbols.end() || !store_symbol->second.is_global()) continue;
      const Symbol* shared = index.symbols.find(store_symbol->second.position());
      if (!shared || shared->versions.empty()) continue;
      // The last store version decides which table the global stands for, while each version in
      // the file gives a seed. A global assigned two different tables in the file therefore pairs
      // both with the same store table.
      const std::optional<TableIndex> g = table_id_of(shared->versions.back().resolved);
      if (!g || !g->is_global()) continue;
      const Symbol& own = analysis.symbol(symbol_id);
      // A global that the file declares local is another variable.
      if (own.versions.empty() || analysis.local_symbols.contains(symbol_id)) continue;
      for (const SymbolVersion& version : own.versions) {
        const std::optional<TableIndex> l = table_id_of(version.resolved);
        if (l && !l->is_global()) work.push_back({*l, *g, 0});
      }
    }
  }
  std::vector<TablePair> pairs;
  IdSet<TableIndex> paired;
  while (!work.empty()) {
    const Item item = work.back();
    work.pop_back();
    const TableInfo* shared = store_record(index, item.shared);
    // The insert stands last on purpose: a file table whose partner has no store record is not
    // marked and can still be paired by another route. Pairing each file table only once also ends
    // cycles, such as a table stored in its own field. Several file tables may share one store
    // table.
    if (!shared || item.own.value() >= analysis.tables.size() || !paired.insert(item.own).second) continue;
    pairs.emplace_back(item.own, item.shared);
    // A seed has depth 0 and its fields' tables depth 1. At depth 3 the test still lets the fields
    // be pushed with depth 4, where it stops. So for a global g, g.a.b.c.d is paired and
    // g.a.b.c.d.e is not.
    if (item.depth > MAX_PAIR_DEPTH) continue;
    std::vector<std::pair<std::string_view, const FieldInfo*>> fields;
    for (const auto& [name, field] : analysis.tables[item.own.value()].fields) fields.emplace_back(name, &field);
    // Fields are sorted for the same reason as the globals. The views and pointers in this list
    // refer into the table records, which this loop must not change.
    std::sort(fields.begin(), fields.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [name, field] : fields) {
      const std::optional<TableIndex> u = table_id_of(queries::field_display_type(analysis, *field));
      if (!u || u->is_global()) continue;
      const FieldInfo* store_field = shared->fields.find(name);
      if (!store_field) continue;
      const std::optional<TableIndex> v = table_id_of(queries::field_display_type(analysis, *store_field));
      if (v) work.push_back({*u, *v, item.depth + 1});
    }
  }
  return pairs;
}

HarvestTableMap table_map_of(std::span<const TablePair> pairs) {
  // Store ids of this layer are already the base ids readers use.
  HarvestTableMap map;
  // emplace keeps the first entry for a repeated file table id.
  for (const auto& [own, shared] : pairs) map.emplace(own.value(), shared.value());
  return map;
}

// Gathers the table ids in type, keeps the file's write records on those tables that go through
// one of the symbols, harvests the type of each written value and merges the results into base.
// When type holds no table with an id, no symbol is given or no store table is involved, base
// comes back unchanged.
ValueType harvest_table_shape(const ValueType& type, const ValueType& base, const AnalysisData& analysis,
                              const PreResolvedGlobals& index, const IdSet<SymbolIndex>& symbols,
                              std::optional<std::string_view> path, const HarvestTableMap& table_map) {
  if (type.is(TypeKind::Union) && type.members().size() == 2) {
    const auto members = type.members();
    const bool first_nil = members[0].is(TypeKind::Nil), second_nil = members[1].is(TypeKind::Nil);
    // Handles a type T or nil, with nil on either side: T is harvested against base without nil,
    // then nil is added again. A union of three members does not get here and ends in the branch
    // that returns base.
    if (first_nil != second_nil) {
      const ValueType& inner = first_nil ? members[1] : members[0];
      ValueType result = harvest_table_shape(inner, base.without_nil(), analysis, index, symbols, path, table_map);
      return ValueType::union_of({std::move(result), ValueType::nil()});
    }
  }
  std::vector<TableIndex> ids;
  if (type.is(TypeKind::Table) && type.table_index()) {
    ids.push_back(*type.table_index());
  } else if (type.is(TypeKind::Intersection)) {
    for (const ValueType& m : type.members())
      if (m.is(TypeKind::Table) && m.table_index()) ids.push_back(*m.table_index());
  } else {
    return base;
  }
  // The count is taken before the loop because the loop appends to ids. Only the first parent of
  // each table named by type is added, and parents of those parents are not followed.
  const std::size_t own_count = ids.size();
  for (std::size_t i = 0; i < own_count; ++i) {
    const TableInfo& table = analysis.table(ids[i]);
    if (table.name && !table.parents.empty()) ids.push_back(table.parents.front());
  }
  // One store table among the ids is enough to go on, and writes on the file tables in the list
  // then count as well.
  if (symbols.empty() || std::none_of(ids.begin(), ids.end(), [](TableIndex t) { return t.is_global(); }))
    return base;

  // The symbols that hold the written tables, through plain aliases.
  std::vector<SymbolIndex> holders;
  for (SymbolIndex s : symbols) holders.push_back(follow_aliases(analysis, s));
  MemberMap members;
  HarvestContext ctx(table_map, path ? std::optional<std::string>(std::string(*path)) : std::nullopt);
  for (const FieldWriteRecord& record : field_write_records(analysis)) {
    if (std::find(ids.begin(), ids.end(), record.table) == ids.end()) continue;
    // The symbol must hold the very table that was written. Holding another table from ids is not
    // enough.
    const bool through_symbol = std::any_of(holders.begin(), holders.end(), [&](SymbolIndex s) {
      return symbol_holds(analysis, s, std::span<const TableIndex>(&record.table, 1));
    });
    if (!through_symbol) continue;
    const std::optional<ValueType> shown = queries::expr_display_type(analysis, record.value);
    if (!shown) continue;
    // One context serves all records, so it is reset before each value to keep the harvests apart.
    ctx.reset();
    ValueType harvested = harvest_expr_type(*shown, analysis, index, 0, &analysis, ctx);
    if (harvested.is(TypeKind::Any)) {
      // A value harvested as any tells nothing and is skipped, unless the shown type is a table
      // with an id. Then the field is at least recorded as a plain table.
      if (!(shown->is(TypeKind::Table) && shown->table_index())) continue;
      harvested = ValueType::table();
    }
    // Assigning nil to a field does not make it known.
    if (harvested.is(TypeKind::Nil)) continue;
    core::ExternalLocation at;
    at.path = path ? std::string(*path) : std::string();
    at.start = at.name_start = record.range.start;
    at.end = at.name_end = record.range.end;
    at.analyzed_in = analysis.current_path;
    record_nested_write(members, record.field, std::move(harvested), at);
  }
  return harvest_class_fields(std::move(members), base, index, &analysis);
}

ReturnSlots::ReturnSlots(const AnalysisData& analysis) {
  for (std::size_t s = 0; s < analysis.symbols.size(); ++s) {
    if (const auto* ret = analysis.symbols[s].name.function_ret())
      slots_[{ret->function.value(), ret->index}].push_back(SymbolIndex(s));
  }
}

// An unknown function or position gives an empty span. The span points into this object's map, so
// it must not outlive the ReturnSlots.
std::span<const SymbolIndex> ReturnSlots::of(FunctionIndex function, std::uint64_t position) const {
  const auto it = slots_.find({function.value(), position});
  if (it == slots_.end()) return {};
  return it->second;
}

void collect_returned_symbols(const AnalysisData& analysis, FunctionIndex function, std::uint64_t position,
                              IdSet<SymbolIndex>& symbols, IdSet<FunctionIndex>& visited) {
  // The slots are built by a pass over all symbols and live until this call ends, which covers the
  // whole recursion.
  collect_returned_symbols(analysis, ReturnSlots(analysis), function, position, symbols, visited);
}

void collect_returned_symbols(const AnalysisData& analysis, const ReturnSlots& slots, FunctionIndex function,
                              std::uint64_t position, IdSet<SymbolIndex>& symbols, IdSet<FunctionIndex>& visited) {
  // The set holds functions, not pairs of function and position. That ends recursion such as f
  // returning f(), and it means that a query for another position of the same function needs a
  // fresh set.
  if (!visited.insert(function).second) return;
  platform::grow_stack([&] {
    // The function's unnamed return slot for this position.
    for (const SymbolIndex s : slots.of(function, position)) {
      for (const SymbolVersion& version : analysis.symbols[s.value()].versions) {
        if (!version.source) continue;
        ExprId walk = *version.source;
        // For a returned t or t.x the symbol of t is collected, and the walk goes on from the
        // first source of t. For a directly returned call there is no symbol, and the walk starts
        // at the call itself.
        if (const std::optional<SymbolIndex> found = symbol_of_path(analysis, walk)) {
          const SymbolIndex symbol = follow_aliases(analysis, *found);
          symbols.insert(symbol);
          // A store symbol is collected, but its source is not followed.
          if (symbol.is_global()) continue;
          const Symbol& record = analysis.symbol(symbol);
          if (record.versions.empty() || !record.versions.front().source) continue;
          walk = *record.versions.front().source;
        }
        const Expr::Call* call = analysis.expr(unwrap(analysis, walk)).as<Expr::Call>();
        if (!call) continue;
        const std::optional<ValueType> callee = queries::expr_display_type(analysis, call->callee);
        if (!callee || !callee->is(TypeKind::Function) || !callee->function_index()) continue;
        const FunctionIndex target = *callee->function_index();
        // Only functions of this file are entered. The call's result index becomes the position
        // asked of the callee, so a value taken from a later result is traced through the matching
        // return slot.
        if (!target.is_global())
          collect_returned_symbols(analysis, slots, target, call->result_index, symbols, visited);
      }
    }
  });
}

std::optional<ValueType> returned_table_shape(const AnalysisData& analysis, FunctionIndex function,
                                              std::uint64_t position, const ValueType& type) {
  if (!analysis.shared) return std::nullopt;
  IdSet<SymbolIndex> symbols;
  IdSet<FunctionIndex> visited;
  collect_returned_symbols(analysis, function, position, symbols, visited);
  // The same type serves as the source of table ids and as the base. If no write applies, it comes
  // back as it was and the comparison below turns that into none.
  const ValueType result =
      harvest_table_shape(type, type, analysis, *analysis.shared, symbols, analysis.current_path,
                          HarvestContext::empty_table_map());
  if (result.eq(type)) return std::nullopt;
  return result;
}

const IdSet<TableIndex>& class_derived_tables(const PreResolvedGlobals& index) {
  // The set is filled on the first call and then reused, so the classes and their fields must be
  // complete by then. The returned reference belongs to index and must not outlive it.
  return index.class_derived_tables.get_or_init([&] {
    IdSet<TableIndex> out;
    for (const auto& [name, id] : index.classes) {
      const TableInfo* table = store_record(index, id);
      if (!table) continue;
      for (const auto& [field_name, field] : table->fields) {
        // Here a function literal counts even when the field is declared with another type, which
        // differs from defines_function in shared_analysis_operations.cpp. A store constant of
        // function type does not count.
        const bool function_valued =
            (field.ty && field.ty->is_function_like()) ||
            (field.value_expr.is_global() && field.value_expr.position() < index.exprs.len() &&
             index.exprs.get(field.value_expr.position()).as<Expr::FunctionLiteral>());
        if (function_valued) {
          out.insert(id);
          break;
        }
      }
    }
    return out;
  });
}

ValueType drop_store_class_members(const ValueType& type, const PreResolvedGlobals& index) {
  if (type.is(TypeKind::Intersection)) {
    if (index.classes.empty()) return type;
    const IdSet<TableIndex>& derived = class_derived_tables(index);
    auto is_derived = [&](const ValueType& m) {
      return m.is(TypeKind::Table) && m.table_index() && m.table_index()->is_global() &&
             derived.contains(*m.table_index());
    };
    const auto members = type.members();
    if (std::none_of(members.begin(), members.end(), is_derived)) return type;
    std::vector<ValueType> rest;
    for (const ValueType& m : members)
      if (!is_derived(m)) rest.push_back(m);
    // An intersection of a class table and a shape S becomes plain S. With two shapes left, a new
    // intersection of both is built in the old order.
    if (rest.size() == 1) return rest.front();
    return ValueType::intersection(std::move(rest));
  }
  if (type.is(TypeKind::Union)) {
    const auto members = type.members();
    // Without an intersection among the members the union is returned as it is, not rebuilt. A
    // class table standing directly in the union is kept, since members are removed only inside
    // intersections.
    if (std::none_of(members.begin(), members.end(), [](const ValueType& m) { return m.is(TypeKind::Intersection); }))
      return type;
    std::vector<ValueType> rebuilt;
    for (const ValueType& m : members) rebuilt.push_back(drop_store_class_members(m, index));
    return ValueType::union_of(std::move(rebuilt));
  }
  return type;
}

std::optional<TableIndex> layered_field_lookup(const PreResolvedGlobals& index, std::string_view table,
                                               std::string_view field) {
  const auto cls = index.classes.find(table);
  if (cls == index.classes.end()) return std::nullopt;
  const TableInfo* record = store_record(index, cls->second);
  if (!record) return std::nullopt;
  const FieldInfo* found = record->fields.find(field);
  if (!found) return std::nullopt;
  // A declared type has the last word: a field declared as a number gives none even if its value
  // is a table. The value is read only for undeclared fields, and only a constant of table type
  // gives an id.
  if (found->ty) {
    if (found->ty->is(TypeKind::Table)) return found->ty->table_index();
    return std::nullopt;
  }
  if (!found->value_expr.is_global() || found->value_expr.position() >= index.exprs.len()) return std::nullopt;
  const Expr::Constant* constant = index.exprs.get(found->value_expr.position()).as<Expr::Constant>();
  if (constant && constant->type.is(TypeKind::Table)) return constant->type.table_index();
  return std::nullopt;
}

bool table_known_beyond_writers(const PreResolvedGlobals& index, std::string_view table, std::string_view field,
                                std::span<const std::string> writers) {
  const std::optional<TableIndex> id = layered_field_lookup(index, table, field);
  const TableInfo* record = id ? store_record(index, *id) : nullptr;
  // A field that leads to no store table, or to a table with a name of its own, is answered with
  // false before any location is read.
  if (!record || record->name) return false;
  if (record->stub_mark || record->is_bare()) return false;
  if (const StringMap<core::ExternalLocation>* sites = index.field_locations.get(*id)) {
    for (const auto& entry : *sites) {
      const core::ExternalLocation& at = entry.second;
      const bool from_writer = std::any_of(writers.begin(), writers.end(),
                                           [&](const std::string& w) { return core::path_key_equal(w, at.path); });
      // One location outside the writers settles the answer. With writers a and sites in a and b,
      // b gives true at once and the checks on content below are not reached. If all sites belong
      // to writers, those checks decide.
      if (!from_writer) return true;
    }
  }
  if (record->value_type && record->value_type->contains_any()) return false;
  // One vague field is enough for false: an any, an undeclared field with a bare table constant, a
  // table without an id, or a table whose store record is a stub. A table with just a number field
  // passes.
  for (const auto& [name, f] : record->fields) {
    if (!f.ty && store_constant_is(index, f.value_expr, true)) return false;
    if (f.ty && f.ty->is(TypeKind::Any)) return false;
    if (f.ty && f.ty->is(TypeKind::Table)) {
      const std::optional<TableIndex> held = f.ty->table_index();
      if (!held) return false;
      const TableInfo* inner = store_record(index, *held);
      if (inner && inner->stub_mark) return false;
    }
  }
  return true;
}

ValueType add_fields_to_shape(const ValueType& type, std::span<const core::TableShapeField> fields) {
  if (fields.empty()) return type;
  // Each union member is treated on its own, so shapes inside a union gain the fields and the
  // other members stay as they are.
  if (type.is(TypeKind::Union)) {
    std::vector<ValueType> members;
    for (const ValueType& m : type.members()) members.push_back(add_fields_to_shape(m, fields));
    return ValueType::union_of(std::move(members));
  }
  if (!type.is(TypeKind::TableShape)) return type;
  const core::TableShape& shape = type.table_shape();
  if (shape.key_type || shape.value_type) return type;
  core::TableShape extended = shape;
  for (const core::TableShapeField& f : fields) {
    // The search runs over the growing list, so a name repeated within fields is added once. A
    // shape with b, given a as number, a as string and b, ends with a as number and its own b.
    const bool present = std::any_of(extended.fields.begin(), extended.fields.end(),
                                     [&](const core::TableShapeField& g) { return g.name == f.name; });
    if (!present) extended.fields.push_back(f);
  }
  std::stable_sort(extended.fields.begin(), extended.fields.end(),
                   [](const auto& a, const auto& b) { return a.name < b.name; });
  return ValueType::table_shape(std::move(extended));
}

}  // namespace orvane::engine::analysis::deferred
