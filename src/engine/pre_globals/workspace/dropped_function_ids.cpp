// Renumbering the function and scope ids of a layer copy past one function taken out of it or put in.
#include "engine/pre_globals/workspace/dropped_function_ids.hpp"

#include <limits>

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <utility>
#include <vector>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_invoke.h>
#include <tbb/partitioner.h>

#include "engine/pre_globals/workspace/function_id_index.hpp"
#include "engine/pre_globals/workspace/kept_places.hpp"
#include "engine/pre_globals/workspace/moved_records_patch.hpp"
#include "engine/pre_globals/workspace/shifted_symbol_ids.hpp"
#include "engine/pre_globals/workspace/stub_base_check.hpp"

namespace orvane::engine::pre_globals::workspace {

namespace model = analysis::model;

namespace {

// The dropped ids, every later one moving down by one; or, inserting, the ids a new function,
// scope and literal take, each held one and every later one moving up by one. The inserted
// records are put in place, not renumbered.
struct FunctionDropPass {
  const model::PreResolvedGlobals& stubs;
  model::PreResolvedGlobals& layer;
  std::uint64_t function = 0;
  std::uint64_t scope = 0;
  std::uint64_t expr = 0;
  bool inserting = false;
  model::Function* inserted_function = nullptr;
  model::Scope* inserted_scope = nullptr;
  model::Expr* inserted_expr = nullptr;
  const FunctionIdIndex* index = nullptr;
  std::uint64_t symbols_written_from = std::numeric_limits<std::uint64_t>::max();

  bool moves(FunctionIndex id) const noexcept { return id.is_global() && id.position() >= function; }
  bool moves(ScopeIndex id) const noexcept { return id.is_global() && id.position() >= scope; }
  bool moves(ExprId id) const noexcept { return id.is_global() && id.position() >= expr; }
  bool dropped(FunctionIndex id) const noexcept { return !inserting && id.is_global() && id.position() == function; }
  bool dropped(ExprId id) const noexcept { return !inserting && id.is_global() && id.position() == expr; }
  // The id after the drop or the insertion; false for the dropped one.
  bool renumber(FunctionIndex& id) const noexcept { return renumber_from(id, function); }
  bool renumber(ScopeIndex& id) const noexcept { return renumber_from(id, scope); }
  bool renumber(ExprId& id) const noexcept { return renumber_from(id, expr); }
  bool renumber(std::optional<ExprId>& id) const noexcept { return !id || renumber(*id); }

 private:
  template <class Id>
  bool renumber_from(Id& id, std::uint64_t at) const noexcept {
    if (!id.is_global() || id.position() < at) return true;
    if (inserting) {
      id = Id::global(id.position() + 1);
      return true;
    }
    if (id.position() == at) return false;
    id = Id::global(id.position() - 1);
    return true;
  }
};

// The same walk reading only: its renumbering fails at the first id that would move, so a
// record passes it when it holds none.
struct FunctionDropCheck {
  const FunctionDropPass& pass;
  static constexpr bool checking = true;

  template <class Id>
  bool moves(Id id) const noexcept {
    return pass.moves(id);
  }
  template <class Id>
  bool renumber(Id& id) const noexcept {
    return !pass.moves(id);
  }
  bool renumber(std::optional<ExprId>& id) const noexcept { return !id || !pass.moves(*id); }
};

// The same walk noting the highest position of each kind held, all of them visited: its
// renumbering never fails and no id moves.
struct FunctionIdReachPass {
  static constexpr bool checking = true;
  mutable std::uint64_t function = 0;
  mutable std::uint64_t scope = 0;
  mutable std::uint64_t expr = 0;

  bool moves(FunctionIndex id) const noexcept { return note(function, id); }
  bool moves(ScopeIndex id) const noexcept { return note(scope, id); }
  bool moves(ExprId id) const noexcept { return note(expr, id); }
  template <class Id>
  bool renumber(Id& id) const noexcept {
    return !moves(id);
  }
  bool renumber(std::optional<ExprId>& id) const noexcept { return !id || !moves(*id); }

 private:
  template <class Id>
  static bool note(std::uint64_t& highest, Id id) noexcept {
    if (id.is_global()) highest = std::max(highest, id.position() + 1);
    return false;
  }
};

// ---- types: a function id sits in a Function type, also deep in unions, wrappers and shapes.

template <class P>
bool dropped_type_holds(const core::ValueType& type, const P& pass) {
  switch (type.kind()) {
    case core::TypeKind::Function: {
      const std::optional<FunctionIndex> id = type.function_index();
      return id && pass.moves(*id);
    }
    case core::TypeKind::Union:
    case core::TypeKind::Intersection:
      return std::any_of(type.members().begin(), type.members().end(),
                         [&](const core::ValueType& member) { return dropped_type_holds(member, pass); });
    case core::TypeKind::Secret:
    case core::TypeKind::CaseInsensitive:
    case core::TypeKind::OpaqueAlias:
      return dropped_type_holds(type.inner(), pass);
    case core::TypeKind::FunctionSig: {
      const core::FunctionShape& shape = type.function_shape();
      return std::any_of(shape.params.begin(), shape.params.end(),
                         [&](const core::ShapeParam& param) { return dropped_type_holds(param.ty, pass); }) ||
             std::any_of(shape.returns.begin(), shape.returns.end(),
                         [&](const core::ValueType& result) { return dropped_type_holds(result, pass); });
    }
    case core::TypeKind::TableShape: {
      const core::TableShape& shape = type.table_shape();
      return std::any_of(shape.fields.begin(), shape.fields.end(),
                         [&](const core::TableShapeField& field) { return dropped_type_holds(field.type, pass); }) ||
             (shape.value_type && dropped_type_holds(*shape.value_type, pass)) ||
             (shape.key_type && dropped_type_holds(*shape.key_type, pass));
    }
    default:
      return false;
  }
}

// Written only where it holds a moved id, so untouched nodes stay shared.
bool dropped_type_renumber(core::ValueType& type, const FunctionDropPass& pass) {
  if (!dropped_type_holds(type, pass)) return true;
  switch (type.kind()) {
    case core::TypeKind::Function: {
      FunctionIndex id = *type.function_index();
      if (!pass.renumber(id)) return false;
      type = core::ValueType::function(id);
      return true;
    }
    case core::TypeKind::Union:
    case core::TypeKind::Intersection:
      for (core::ValueType& member : type.members_mut()) {
        if (!dropped_type_renumber(member, pass)) return false;
      }
      return true;
    case core::TypeKind::Secret:
    case core::TypeKind::CaseInsensitive:
    case core::TypeKind::OpaqueAlias:
      return dropped_type_renumber(type.inner_mut(), pass);
    case core::TypeKind::FunctionSig: {
      core::FunctionShape& shape = type.function_shape_mut();
      for (core::ShapeParam& param : shape.params) {
        if (!dropped_type_renumber(param.ty, pass)) return false;
      }
      for (core::ValueType& result : shape.returns) {
        if (!dropped_type_renumber(result, pass)) return false;
      }
      return true;
    }
    case core::TypeKind::TableShape: {
      core::TableShape& shape = type.table_shape_mut();
      for (core::TableShapeField& field : shape.fields) {
        if (!dropped_type_renumber(field.type, pass)) return false;
      }
      return (!shape.value_type || dropped_type_renumber(*shape.value_type, pass)) &&
             (!shape.key_type || dropped_type_renumber(*shape.key_type, pass));
    }
    default:
      return false;
  }
}

bool dropped_type_renumber(core::ValueType& type, const FunctionDropCheck& check) {
  return !dropped_type_holds(type, check.pass);
}

bool dropped_type_renumber(core::ValueType& type, const FunctionIdReachPass& reach) {
  return !dropped_type_holds(type, reach);
}

template <class P>
bool dropped_optional_type_renumber(std::optional<core::ValueType>& type, const P& pass) {
  return !type || dropped_type_renumber(*type, pass);
}

// ---- records. The size checks stop the build when a record gains a field, so that its ids
// are reviewed here.

static_assert(sizeof(model::Function) == 416, "a field was added to functions: renumber its ids below");
template <class P>
bool dropped_function_record(model::Function& function, const P& pass) {
  if (!pass.renumber(function.scope)) return false;
  for (core::ValueType& type : function.return_annotations) {
    if (!dropped_type_renumber(type, pass)) return false;
  }
  if (!function.overloads.empty()) {
    for (core::ResolvedOverload& overload : function.overloads.edit()) {
      for (core::ResolvedOverloadParam& param : overload.params) {
        if (!dropped_optional_type_renumber(param.typ, pass)) return false;
      }
      for (core::ValueType& result : overload.returns) {
        if (!dropped_type_renumber(result, pass)) return false;
      }
    }
  }
  if (!function.generics.empty()) {
    for (model::GenericParam& generic : function.generics.edit()) {
      if (!dropped_optional_type_renumber(generic.constraint, pass)) return false;
    }
  }
  if (function.builds_field && !dropped_type_renumber(function.builds_field->type, pass)) return false;
  return true;
}

static_assert(sizeof(model::Symbol) == 80 && sizeof(model::SymbolVersion) == 96,
              "a field was added to symbols: renumber its ids below");
template <class P>
bool dropped_symbol_record(model::Symbol& symbol, const P& pass) {
  if (!pass.renumber(symbol.scope)) return false;
  if (const auto* ret = symbol.name.function_ret()) {
    FunctionIndex id = ret->function;
    if (!pass.renumber(id)) return false;
    if (id != ret->function) symbol.name = model::SymbolName::function_ret(id, ret->index);
  }
  for (model::SymbolVersion& version : symbol.versions) {
    if (!pass.renumber(version.scope) || !dropped_optional_type_renumber(version.resolved, pass) ||
        !pass.renumber(version.source) || !pass.renumber(version.link))
      return false;
    for (core::ValueType& type : version.alt_types) {
      if (!dropped_type_renumber(type, pass)) return false;
    }
  }
  return true;
}

// A scope's map is keyed by its return slots' names, which hold the function id: a moved key
// remakes the map as the build fills it, in the order of its symbols, over the same buckets.
static_assert(sizeof(model::Scope) == 80, "a field was added to scopes: renumber its ids below");
template <class P>
bool dropped_scope_record(model::Scope& scope, const P& pass) {
  if (scope.parent && !pass.renumber(*scope.parent)) return false;
  const bool keyed = std::any_of(scope.symbols.begin(), scope.symbols.end(), [&](const auto& entry) {
    const auto* ret = entry.first.function_ret();
    return ret && pass.moves(ret->function);
  });
  if (!keyed) return true;
  if constexpr (requires { P::checking; }) return false;
  // The map's own nodes go back, their keys renumbered: no name is copied or made again.
  std::vector<model::SymbolMap::node_type> entries;
  entries.reserve(scope.symbols.size());
  while (!scope.symbols.empty()) entries.push_back(scope.symbols.extract(scope.symbols.begin()));
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.mapped().value() < b.mapped().value(); });
  for (auto& entry : entries) {
    if (const auto* ret = entry.key().function_ret()) {
      FunctionIndex moved = ret->function;
      if (!pass.renumber(moved)) return false;
      entry.key() = model::SymbolName::function_ret(moved, ret->index);
    }
    scope.symbols.insert(std::move(entry));
  }
  return true;
}

static_assert(sizeof(model::Expr) == 64, "a field or kind was added to expressions: renumber its ids below");
template <class P>
bool dropped_expr_record(model::Expr& expr, const P& pass) {
  using E = model::Expr;
  using K = model::ExprKind;
  // A jump on the kind rather than a test per kind: most expressions hold no moved id.
  switch (expr.kind()) {
    case K::FunctionLiteral:
      return pass.renumber(expr.as<E::FunctionLiteral>()->function);
    case K::Constant:
      return dropped_type_renumber(expr.as<E::Constant>()->type, pass);
    case K::WidenWith: {
      auto* widen = expr.as<E::WidenWith>();
      return pass.renumber(widen->inner) && dropped_type_renumber(widen->type, pass);
    }
    case K::NarrowExcludeType: {
      auto* exclude = expr.as<E::NarrowExcludeType>();
      return pass.renumber(exclude->inner) && dropped_type_renumber(exclude->type, pass);
    }
    case K::NarrowByType: {
      auto* by_type = expr.as<E::NarrowByType>();
      return pass.renumber(by_type->inner) && dropped_type_renumber(by_type->type, pass);
    }
    case K::Binary: {
      auto* binary = expr.as<E::Binary>();
      return pass.renumber(binary->lhs) && pass.renumber(binary->rhs);
    }
    case K::Unary:
      return pass.renumber(expr.as<E::Unary>()->operand);
    case K::SameAs:
      return pass.renumber(expr.as<E::SameAs>()->inner);
    case K::Call: {
      auto* call = expr.as<E::Call>();
      if (!pass.renumber(call->callee)) return false;
      // The argument block is read-only: it is rebuilt only when one of its ids moves.
      bool moved = false;
      for (ExprId arg : call->args) {
        const ExprId before = arg;
        if (!pass.renumber(arg)) return false;
        moved = moved || arg != before;
      }
      if (moved) {
        std::vector<ExprId> ids = call->args.to_vector();
        for (ExprId& arg : ids) pass.renumber(arg);
        call->args = model::ArgumentBlock(ids, call->args.ranges());
      }
      return true;
    }
    case K::FieldAccess:
      return pass.renumber(expr.as<E::FieldAccess>()->receiver);
    case K::BracketIndex: {
      auto* index = expr.as<E::BracketIndex>();
      return pass.renumber(index->receiver) && pass.renumber(index->key);
    }
    case K::NonNilView:
      return pass.renumber(expr.as<E::NonNilView>()->inner);
    case K::TruthyView:
      return pass.renumber(expr.as<E::TruthyView>()->inner);
    case K::FalsyView:
      return pass.renumber(expr.as<E::FalsyView>()->inner);
    case K::ClassNarrow: {
      auto* narrow = expr.as<E::ClassNarrow>();
      return pass.renumber(narrow->inner) && pass.renumber(narrow->witness);
    }
    case K::OverloadReturn: {
      auto* overload = expr.as<E::OverloadReturn>();
      return pass.renumber(overload->fallback) && pass.renumber(overload->callee);
    }
    case K::CallReturn: {
      auto* result = expr.as<E::CallReturn>();
      return pass.renumber(result->callee) && pass.renumber(result->argument);
    }
    // A merge's sources are left as they are: one that moves is doubt.
    case K::BranchMerge: {
      const auto* merge = expr.as<E::BranchMerge>();
      return std::none_of(merge->sources.begin(), merge->sources.end(), [&](ExprId id) { return pass.moves(id); });
    }
    case K::SymbolRef:
    case K::TableConstructor:
    case K::VarargValue:
    case K::Unknown:
      return true;
  }
  return true;
}

static_assert(sizeof(model::TableInfo) == 512 && sizeof(model::FieldInfo) == 128,
              "a field was added to tables: renumber its ids below");
template <class P>
bool dropped_table_record(model::TableInfo& table, const P& pass) {
  if (table.call_signature && !pass.renumber(*table.call_signature)) return false;
  for (auto&& [name, field] : table.fields) {
    if (!dropped_optional_type_renumber(field.ty, pass) || !pass.renumber(field.value_expr)) return false;
    for (ExprId& other : field.other_exprs) {
      if (!pass.renumber(other)) return false;
    }
  }
  for (ExprId& item : table.items) {
    if (!pass.renumber(item)) return false;
  }
  if (!dropped_optional_type_renumber(table.key_type, pass) || !dropped_optional_type_renumber(table.value_type, pass) ||
      !dropped_optional_type_renumber(table.extra_type, pass))
    return false;
  for (model::ParentTypeArgs& parent : table.parent_type_args) {
    for (core::ValueType& type : parent.args) {
      if (!dropped_type_renumber(type, pass)) return false;
    }
  }
  return true;
}

// The elements the layer does not share with the stub store (a stub record holds stub ids
// only) renumbered where they hold a moved id. With `at` set, the element there goes: each
// later one moves down a place within the list's own copies of their chunks, and the last place
// is dropped, so the chunks before stay shared with the layer copied. With `inserted` too, that
// record comes in at `at` instead and each later one moves up a place. A record `reach` read
// as it is now is tested by its reach, not walked. The elements from `written_from` on are the
// list's own: they are renumbered without the read-only check first.
template <class T, bool (*check)(T&, const FunctionDropCheck&), bool (*renumber)(T&, const FunctionDropPass&)>
bool dropped_list_renumber(model::LayeredVec<T>& list, const model::LayeredVec<T>& stub,
                           std::optional<std::uint64_t> at, const FunctionDropPass& pass,
                           const FunctionIdReachList<T>* reach, T* inserted = nullptr,
                           std::uint64_t written_from = std::numeric_limits<std::uint64_t>::max()) {
  // Only appended elements move: references to them stay valid while others are written.
  if (at && (*at < stub.len() || (inserted ? *at > list.len() || *at < list.base_len()
                                           : *at >= list.len() || list.base_len() >= list.len())))
    return false;
  const std::uint64_t end = at ? *at : list.len();
  const FunctionDropCheck reads{pass};
  auto visit = [&](std::uint64_t i) {
    // Only read: the check writes nothing.
    return (i < written_from && check(const_cast<T&>(list.get(i)), reads)) || renumber(list.get_mut(i), pass);
  };
  const bool indexed = reach && reach->applies(stub.len(), end);
  const bool kept = for_each_unshared(list, stub, indexed ? reach->first : end, visit) &&
                    (!indexed || for_each_reaching(
                                     list, end, *reach,
                                     [&](const FunctionIdReach& r) { return r.below(pass.function, pass.scope, pass.expr); },
                                     visit, [&](std::uint64_t i) { return renumber(list.get_mut(i), pass); }));
  if (!kept) return false;
  if (!at) return true;
  KeptPlaces<T> places(list, *at, 1);
  if (inserted) {
    (void)list.push(std::move(*inserted));
    T held = std::move(list.get_mut(list.len() - 1));
    for (std::uint64_t i = list.len() - 1; i > *at; --i) {
      T& to = places.to(list, i);
      to = std::move(places.from(list, i - 1));
      if (!renumber(to, pass)) return false;
    }
    places.to(list, *at) = std::move(held);
    return true;
  }
  for (std::uint64_t i = *at; i + 1 < list.len(); ++i) {
    T& to = places.to(list, i);
    to = std::move(places.from(list, i + 1));
    if (!renumber(to, pass)) return false;
  }
  list.pop_back();
  return true;
}

// ---- keyed fields

template <class Map>
bool dropped_keys_renumber(Map& keyed, const FunctionDropPass& pass, bool drop_own) {
  const auto key_of = [](const auto& entry) {
    if constexpr (requires { entry.first; }) return entry.first;
    else return entry;
  };
  if (std::none_of(keyed.begin(), keyed.end(), [&](const auto& entry) { return pass.moves(key_of(entry)); }))
    return true;
  Map out;
  out.reserve(keyed.size());
  for (auto it = keyed.begin(); it != keyed.end();) {
    auto node = keyed.extract(it++);
    auto* key = [&] {
      if constexpr (requires { node.key(); }) return &node.key();
      else return &node.value();
    }();
    if (pass.dropped(*key)) {
      if (!drop_own) return false;
      continue;
    }
    if (!pass.renumber(*key)) return false;
    out.insert(std::move(node));
  }
  keyed = std::move(out);
  return true;
}

// A shared keyed field, written only when some key moves.
template <class Field>
bool dropped_keys_renumber_shared(Field& field, const FunctionDropPass& pass) {
  const auto key_of = [](const auto& entry) {
    if constexpr (requires { entry.first; }) return entry.first;
    else return entry;
  };
  if (std::none_of(field->begin(), field->end(), [&](const auto& entry) { return pass.moves(key_of(entry)); }))
    return true;
  return dropped_keys_renumber(field.write(), pass, false);
}

// Id lists (ascending where the build sorts them): the dropped function leaves its list, and a
// list left empty goes with its file. Written in place from the first moved id on.
bool dropped_id_list(std::vector<FunctionIndex>& ids, const FunctionDropPass& pass) {
  const auto first = std::find_if(ids.begin(), ids.end(), [&](FunctionIndex id) { return pass.moves(id); });
  auto out = first;
  for (auto it = first; it != ids.end(); ++it) {
    FunctionIndex id = *it;
    if (pass.dropped(id)) continue;
    (void)pass.renumber(id);
    *out++ = id;
  }
  ids.erase(out, ids.end());
  return true;
}

bool dropped_file_lists(core::PathMap<std::vector<FunctionIndex>>& lists, const FunctionDropPass& pass) {
  for (auto it = lists.begin(); it != lists.end();) {
    (void)dropped_id_list(it->second, pass);
    if (it->second.empty()) it = lists.erase(it);
    else ++it;
  }
  return true;
}

bool dropped_function_locations(FunctionDropPass& pass) {
  const model::SharedMap<FunctionIndex, core::ExternalLocation>& held = pass.layer.function_locations;
  const model::SharedMap<FunctionIndex, core::ExternalLocation>& stub = pass.stubs.function_locations;
  model::SharedMap<FunctionIndex, core::ExternalLocation> fresh = stub;
  if (map_over_stub_base(held, stub)) {
    // The stub's entries come with the copy: only the layer's own are renumbered into it.
    for (const auto& [id, location] : held.overlay()) {
      FunctionIndex moved = id;
      if (!pass.renumber(moved)) continue;
      fresh.get_mut_copy(moved) = location;
    }
    pass.layer.function_locations = std::move(fresh);
    return true;
  }
  std::size_t stub_entries = 0;
  held.for_each([&](FunctionIndex id, const core::ExternalLocation& location) {
    const core::ExternalLocation* shared = stub.get(id);
    if (shared) ++stub_entries;
    if (shared == &location) return;
    FunctionIndex moved = id;
    if (!pass.renumber(moved)) return;
    fresh.get_mut_copy(moved) = location;
  });
  if (stub_entries != stub.size()) return false;
  pass.layer.function_locations = std::move(fresh);
  return true;
}

bool dropped_string_map_types(model::StringMap<core::ValueType>& map, const FunctionDropPass& pass) {
  for (auto& entry : map) {
    if (!dropped_type_renumber(entry.second, pass)) return false;
  }
  return true;
}

struct FunctionIdHolder {
  const char* field;
  bool (*shift)(FunctionDropPass&);
};

// Every store field that holds a function or scope id, or a type that may. The other fields
// hold none: names, paths, positions in texts, and symbol, table and expression ids. The size
// check stops the build when the store gains a field, so that this table is reviewed with it.
// Each step writes its own field only, so they run side by side; the large ones come first.
static_assert(sizeof(model::PreResolvedGlobals) == 4640, "a field was added to the store: list its function ids here");
constexpr std::array<FunctionIdHolder, 32> DROPPED_FUNCTION_ID_HOLDERS{{
    {"symbols",
     [](FunctionDropPass& p) {
       return dropped_list_renumber<model::Symbol, dropped_symbol_record<FunctionDropCheck>,
                                    dropped_symbol_record<FunctionDropPass>>(p.layer.symbols, p.stubs.symbols, std::nullopt, p,
                                                                            p.index ? &p.index->symbols : nullptr,
                                                                            nullptr, p.symbols_written_from);
     }},
    {"functions",
     [](FunctionDropPass& p) {
       return dropped_list_renumber<model::Function, dropped_function_record<FunctionDropCheck>,
                                    dropped_function_record<FunctionDropPass>>(p.layer.functions, p.stubs.functions, p.function, p,
                                                                              p.index ? &p.index->functions : nullptr,
                                                                              p.inserted_function);
     }},
    {"exprs",
     [](FunctionDropPass& p) {
       return dropped_list_renumber<model::Expr, dropped_expr_record<FunctionDropCheck>,
                                    dropped_expr_record<FunctionDropPass>>(p.layer.exprs, p.stubs.exprs, p.expr, p,
                                                                          p.index ? &p.index->exprs : nullptr, p.inserted_expr);
     }},
    {"tables",
     [](FunctionDropPass& p) {
       return dropped_list_renumber<model::TableInfo, dropped_table_record<FunctionDropCheck>,
                                    dropped_table_record<FunctionDropPass>>(p.layer.tables, p.stubs.tables, std::nullopt, p,
                                                                           p.index ? &p.index->tables : nullptr);
     }},
    {"scopes",
     [](FunctionDropPass& p) {
       return dropped_list_renumber<model::Scope, dropped_scope_record<FunctionDropCheck>,
                                    dropped_scope_record<FunctionDropPass>>(p.layer.scopes, p.stubs.scopes, p.scope, p,
                                                                           p.index ? &p.index->scopes : nullptr, p.inserted_scope);
     }},
    {"function_locations", dropped_function_locations},
    {"aliases", [](FunctionDropPass& p) { return dropped_string_map_types(p.layer.aliases, p); }},
    {"setmetatable_func_idx",
     [](FunctionDropPass& p) { return !p.layer.setmetatable_func_idx || !p.moves(*p.layer.setmetatable_func_idx); }},
    {"getmetatable_func_idx",
     [](FunctionDropPass& p) { return !p.layer.getmetatable_func_idx || !p.moves(*p.layer.getmetatable_func_idx); }},
    {"stub_functions_end", [](FunctionDropPass& p) { return p.layer.stub_functions_end <= p.function; }},
    {"namespace_functions",
     [](FunctionDropPass& p) {
       return std::none_of(p.layer.namespace_functions.begin(), p.layer.namespace_functions.end(),
                           [&](FunctionIndex id) { return p.dropped(id); }) &&
              dropped_id_list(p.layer.namespace_functions, p);
     }},
    // A dropped function's entry is doubt; the shared map is copied only when some key moves.
    {"qualified_function_names",
     [](FunctionDropPass& p) {
       return (p.inserting || !p.layer.qualified_function_names->contains(FunctionIndex::global(p.function))) &&
              dropped_keys_renumber_shared(p.layer.qualified_function_names, p);
     }},
    {"function_owners",
     [](FunctionDropPass& p) {
       return (p.inserting || !p.layer.function_owners->contains(FunctionIndex::global(p.function))) &&
              dropped_keys_renumber_shared(p.layer.function_owners, p);
     }},
    {"marked_functions", [](FunctionDropPass& p) { return dropped_keys_renumber(p.layer.marked_functions, p, true); }},
    {"untyped_param_functions",
     [](FunctionDropPass& p) { return dropped_keys_renumber(p.layer.untyped_param_functions, p, true); }},
    {"arity_mismatch_functions",
     [](FunctionDropPass& p) { return dropped_keys_renumber(p.layer.arity_mismatch_functions, p, false); }},
    {"matched_functions",
     [](FunctionDropPass& p) { return dropped_keys_renumber(p.layer.matched_functions, p, false); }},
    {"marked_functions_by_file",
     [](FunctionDropPass& p) { return dropped_file_lists(p.layer.marked_functions_by_file, p); }},
    {"file_function_ids",
     [](FunctionDropPass& p) {
       bool listed = false;
       for (const auto& entry : *p.layer.file_function_ids) {
         listed = listed || std::any_of(entry.second.begin(), entry.second.end(), [&](FunctionIndex id) {
                    return p.moves(id);
                  });
       }
       return !listed || dropped_file_lists(p.layer.file_function_ids.write(), p);
     }},
    {"workspace_function_sites",
     [](FunctionDropPass& p) { return dropped_keys_renumber(p.layer.workspace_function_sites, p, false); }},
    {"number_literals",
     [](FunctionDropPass& p) {
       // Still the stub store's own texts (the layer added none): every key is a stub
       // expression, below any that moves, and the walk over its scattered nodes is spared.
       if (&p.layer.number_literals.get() == &p.stubs.number_literals.get()) return true;
       return dropped_keys_renumber_shared(p.layer.number_literals, p);
     }},
    {"string_literals", [](FunctionDropPass& p) { return dropped_keys_renumber(p.layer.string_literals, p, false); }},
    {"expr_writer_records",
     [](FunctionDropPass& p) { return dropped_keys_renumber_shared(p.layer.expr_writer_records, p); }},
    {"expr_writer_files", [](FunctionDropPass& p) { return dropped_keys_renumber(p.layer.expr_writer_files, p, false); }},
    {"expr_definition_sites",
     [](FunctionDropPass& p) { return dropped_keys_renumber(p.layer.expr_definition_sites, p, false); }},
    {"deferred_value_exprs",
     [](FunctionDropPass& p) { return dropped_keys_renumber_shared(p.layer.deferred_value_exprs, p); }},
    {"root_restricted_exprs",
     [](FunctionDropPass& p) { return dropped_keys_renumber_shared(p.layer.root_restricted_exprs, p); }},
    {"indexed_value_exprs",
     [](FunctionDropPass& p) { return dropped_keys_renumber_shared(p.layer.indexed_value_exprs, p); }},
    {"class_field_writer_exprs",
     [](FunctionDropPass& p) { return dropped_keys_renumber_shared(p.layer.class_field_writer_exprs, p); }},
    {"keyed_entry_values", [](FunctionDropPass& p) { return p.layer.keyed_entry_values.empty(); }},
    {"scope0_symbols",
     [](FunctionDropPass& p) {
       return std::none_of(p.layer.scope0_symbols.begin(), p.layer.scope0_symbols.end(),
                           [&](const auto& entry) { return entry.first.function_ret() != nullptr; });
     }},
    {"framexml_scope0_symbols",
     [](FunctionDropPass& p) {
       return std::none_of(p.layer.framexml_scope0_symbols.begin(), p.layer.framexml_scope0_symbols.end(),
                           [&](const auto& entry) { return entry.first.function_ret() != nullptr; });
     }},
}};

}  // namespace

namespace {

// The function locations read no symbol and no field a symbol shift writes, and remaking them
// is the longest step of either pass: with a shift, they go on beside it and the other steps.
bool holder_beside_shift(const FunctionIdHolder& holder) noexcept {
  return holder.shift == dropped_function_locations;
}

// Every holder's step side by side (with a symbol shift, the function locations' beside the
// shift and the others), then the keys of `moves`.
bool dropped_ids_shift(FunctionDropPass& pass, RecordMoves* moves, const std::function<bool()>& shift_first = {},
                       const std::function<bool()>& shift_after = {}) {
  std::array<bool, DROPPED_FUNCTION_ID_HOLDERS.size()> dropped{};
  const bool shifting = shift_first || shift_after;
  auto run_holders = [&] {
    // A caller outside the pool waits in its arena.
    tbb::parallel_for(
        tbb::blocked_range<std::size_t>(0, dropped.size(), 1),
        [&](const tbb::blocked_range<std::size_t>& range) {
          for (std::size_t i = range.begin(); i != range.end(); ++i) {
            if (shifting && holder_beside_shift(DROPPED_FUNCTION_ID_HOLDERS[i])) continue;
            dropped[i] = DROPPED_FUNCTION_ID_HOLDERS[i].shift(pass);
          }
        },
        tbb::simple_partitioner());
  };
  bool shifted = true;
  if (!shifting) {
    run_holders();
  } else {
    // Each side writes its own slots of `dropped`.
    tbb::parallel_invoke(
        [&] {
          for (std::size_t i = 0; i < dropped.size(); ++i) {
            if (holder_beside_shift(DROPPED_FUNCTION_ID_HOLDERS[i])) dropped[i] = DROPPED_FUNCTION_ID_HOLDERS[i].shift(pass);
          }
        },
        [&] {
          shifted = !shift_first || shift_first();
          if (!shifted) return;
          run_holders();
          shifted = !shift_after || shift_after();
        });
  }
  if (!shifted || !std::all_of(dropped.begin(), dropped.end(), [](bool ok) { return ok; })) return false;
  if (moves) {
    for (FunctionIndex& id : moves->functions) {
      if (!pass.renumber(id)) return false;
    }
    for (auto& site : moves->function_sites) {
      if (!pass.renumber(site.first)) return false;
    }
    for (auto& site : moves->expr_sites) {
      if (!pass.renumber(site.first)) return false;
    }
  }
  return true;
}

// The ids are the layer's own, past the stub store's.
bool dropped_ids_own(const model::PreResolvedGlobals& stub_store, FunctionIndex function, ScopeIndex scope,
                     ExprId literal) {
  return function.is_global() && scope.is_global() && literal.is_global() &&
         function.position() >= stub_store.functions.len() && scope.position() >= stub_store.scopes.len() &&
         literal.position() >= stub_store.exprs.len();
}

}  // namespace

bool drop_layer_function(const model::PreResolvedGlobals& stub_store, model::PreResolvedGlobals& layer,
                         FunctionIndex function, ScopeIndex scope, ExprId literal, RecordMoves* moves,
                         const FunctionIdIndex* index, std::uint64_t symbols_written_from,
                         const std::function<bool()>& shift_first) {
  if (!dropped_ids_own(stub_store, function, scope, literal)) return false;
  FunctionDropPass pass{stub_store, layer, function.position(), scope.position(), literal.position()};
  pass.index = index;
  pass.symbols_written_from = symbols_written_from;
  return dropped_ids_shift(pass, moves, shift_first);
}

bool insert_layer_function(const model::PreResolvedGlobals& stub_store, model::PreResolvedGlobals& layer,
                           FunctionIndex function, ScopeIndex scope, ExprId literal, InsertedFunction&& records,
                           RecordMoves* moves, const FunctionIdIndex* index,
                           const std::function<bool()>& shift_after) {
  if (!dropped_ids_own(stub_store, function, scope, literal)) return false;
  FunctionDropPass pass{stub_store, layer,  function.position(), scope.position(), literal.position(), true,
                        &records.function, &records.scope, &records.literal, index};
  return dropped_ids_shift(pass, moves, {}, shift_after);
}

namespace {

template <class T, bool (*walk)(T&, const FunctionIdReachPass&)>
void index_reach_list(FunctionIdReachList<T>& out, const model::LayeredVec<T>& list, const model::LayeredVec<T>& stub,
                      std::uint64_t (*symbols)(const T&) = nullptr) {
  out.pinned = list;
  out.first = stub.len();
  const model::LayeredVec<T>& pinned = out.pinned;
  if (out.first >= pinned.len()) return;
  out.reach.resize(pinned.len() - out.first);
  std::atomic<bool> fits{true};
  constexpr std::uint64_t FITS = std::numeric_limits<std::uint32_t>::max();
  tbb::parallel_for(tbb::blocked_range<std::uint64_t>(out.first, pinned.len(), 1024),
                    [&](const tbb::blocked_range<std::uint64_t>& range) {
                      for (std::uint64_t i = range.begin(); i != range.end(); ++i) {
                        const FunctionIdReachPass reach;
                        const T& record = pinned.get(i);
                        // Only read: the walk writes nothing.
                        (void)walk(const_cast<T&>(record), reach);
                        const std::uint64_t symbol = symbols ? symbols(record) : 0;
                        if (reach.function > FITS || reach.scope > FITS || reach.expr > FITS || symbol > FITS) {
                          fits.store(false, std::memory_order_relaxed);
                          continue;
                        }
                        out.reach[i - out.first] = FunctionIdReach{static_cast<std::uint32_t>(reach.function),
                                                                   static_cast<std::uint32_t>(reach.scope),
                                                                   static_cast<std::uint32_t>(reach.expr),
                                                                   static_cast<std::uint32_t>(symbol)};
                      }
                    });
  if (!fits.load()) {
    out.reach.clear();
    return;
  }
  // Neighbouring places lie in one block: a block starts with its head, so the next block's
  // first record never follows the last one of another.
  const T* last = nullptr;
  for (std::uint64_t i = std::max(out.first, pinned.base_len()); i < pinned.len(); ++i) {
    const T* at = &pinned.get(i);
    const FunctionIdReach& reach = out.reach[i - out.first];
    if (!last || at != last + 1) out.runs.push_back(FunctionIdRun{i, i, at, {}});
    FunctionIdRun& run = out.runs.back();
    run.end = i + 1;
    run.most.function = std::max(run.most.function, reach.function);
    run.most.scope = std::max(run.most.scope, reach.scope);
    run.most.expr = std::max(run.most.expr, reach.expr);
    run.most.symbol = std::max(run.most.symbol, reach.symbol);
    last = at;
  }
}

// Whether most of a few runs spread over the list are still held as indexed.
template <class T>
bool reach_list_fits(const FunctionIdReachList<T>& indexed, const model::LayeredVec<T>& list) {
  constexpr std::size_t SAMPLES = 16;
  const std::size_t n = indexed.runs.size();
  if (n == 0) return list.len() <= indexed.first;
  std::size_t held = 0;
  for (std::size_t k = 0; k < SAMPLES; ++k) {
    if (indexed.holds(list, indexed.runs[k * (n - 1) / (SAMPLES - 1)])) ++held;
  }
  return held * 2 > SAMPLES;
}

}  // namespace

std::shared_ptr<const FunctionIdIndex> index_function_ids(const model::PreResolvedGlobals& stub_store,
                                                          const model::PreResolvedGlobals& layer) {
  auto index = std::make_shared<FunctionIdIndex>();
  tbb::parallel_invoke(
      [&] {
        index_reach_list<model::Symbol, dropped_symbol_record<FunctionIdReachPass>>(index->symbols, layer.symbols,
                                                                                     stub_store.symbols);
      },
      [&] {
        index_reach_list<model::Function, dropped_function_record<FunctionIdReachPass>>(
            index->functions, layer.functions, stub_store.functions, shifted_symbol_reach);
      },
      [&] {
        index_reach_list<model::Expr, dropped_expr_record<FunctionIdReachPass>>(index->exprs, layer.exprs,
                                                                                 stub_store.exprs, shifted_symbol_reach);
      },
      [&] {
        index_reach_list<model::TableInfo, dropped_table_record<FunctionIdReachPass>>(index->tables, layer.tables,
                                                                                       stub_store.tables);
      },
      [&] {
        index_reach_list<model::Scope, dropped_scope_record<FunctionIdReachPass>>(index->scopes, layer.scopes,
                                                                                   stub_store.scopes, shifted_symbol_reach);
      });
  return index;
}

bool function_id_index_fits(const FunctionIdIndex& index, const model::PreResolvedGlobals& layer) {
  return reach_list_fits(index.symbols, layer.symbols) && reach_list_fits(index.functions, layer.functions) &&
         reach_list_fits(index.exprs, layer.exprs) && reach_list_fits(index.tables, layer.tables) &&
         reach_list_fits(index.scopes, layer.scopes);
}

}  // namespace orvane::engine::pre_globals::workspace
