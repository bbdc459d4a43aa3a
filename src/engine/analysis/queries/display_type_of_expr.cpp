// The type shown for an expression: its stored type, else a walk over the expression tables.
#include <algorithm>
#include <new>
#include <vector>

#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/narrowing/secret_context.hpp"
#include "engine/analysis/queries/display.hpp"
#include "engine/analysis/queries/display_memo.hpp"
#include "engine/analysis/queries/field_display.hpp"
#include "engine/analysis/resolve/member_types.hpp"
#include "engine/analysis/resolve/operator_types.hpp"
#include "engine/analysis/resolve/value_views.hpp"
#include "engine/analysis/resolve_call/return_helpers.hpp"
#include "engine/analysis/table_shape_merge.hpp"
#include "engine/analysis/type_helpers.hpp"
#include "engine/analysis/union_shaping.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis::queries {

namespace {

using core::TypeKind;
using core::ValueType;
using Shown = std::optional<ValueType>;

bool has_nil(const ValueType& t) {
  if (t.is(TypeKind::Nil)) return true;
  return t.is(TypeKind::Union) &&
         std::any_of(t.members().begin(), t.members().end(), [](const ValueType& m) { return m.is(TypeKind::Nil); });
}

bool has_secret(const ValueType& t) {
  if (t.is(TypeKind::Secret)) return true;
  return t.is(TypeKind::Union) &&
         std::any_of(t.members().begin(), t.members().end(), [](const ValueType& m) { return m.contains_secret(); });
}

// Appended unless an equal type is already there.
void join(std::vector<ValueType>& candidates, ValueType type) {
  if (std::find(candidates.begin(), candidates.end(), type) == candidates.end()) candidates.push_back(std::move(type));
}

// The step of an expression that walks nothing below it, else none. Such a step never
// meets the visited set or the depth limit, and `Step::adjust` leaves its answer alone.
std::optional<Shown> leaf_step(const AnalysisData& data, const Expr& e) {
  switch (e.kind()) {
    case ExprKind::Constant: return Shown(e.as<Expr::Constant>()->type);
    case ExprKind::SymbolRef: {
      const auto* ref = e.as<Expr::SymbolRef>();
      return data.version(ref->symbol, ref->version).resolved;
    }
    case ExprKind::FunctionLiteral: return Shown(ValueType::function(e.as<Expr::FunctionLiteral>()->function));
    case ExprKind::TableConstructor: return Shown(ValueType::table(e.as<Expr::TableConstructor>()->table));
    case ExprKind::FalsyView:
    case ExprKind::OverloadReturn:
    case ExprKind::CallReturn:
    case ExprKind::Unknown: return Shown();
    default: return std::nullopt;
  }
}

class Step {
 public:
  Step(const AnalysisData& data, ResolvedTypeView resolved, VisitedSet& visited, std::uint64_t depth)
      : data_(data), resolved_(resolved), visited_(visited), depth_(depth) {}

  Shown run(ExprId id, const Expr& e) {
    if (std::optional<Shown> leaf = leaf_step(data_, e)) return std::move(*leaf);
    switch (e.kind()) {
      case ExprKind::Binary: return binary(*e.as<Expr::Binary>());
      case ExprKind::Unary: return unary(*e.as<Expr::Unary>());
      case ExprKind::SameAs: return show(e.as<Expr::SameAs>()->inner);
      case ExprKind::Call: return call(*e.as<Expr::Call>());
      case ExprKind::FieldAccess: return field_access(id, *e.as<Expr::FieldAccess>());
      case ExprKind::BracketIndex: return bracket_index(*e.as<Expr::BracketIndex>());
      case ExprKind::VarargValue: return vararg(*e.as<Expr::VarargValue>());
      case ExprKind::NonNilView: return view(ExprKind::NonNilView, e.as<Expr::NonNilView>()->inner);
      case ExprKind::TruthyView: return view(ExprKind::TruthyView, e.as<Expr::TruthyView>()->inner);
      case ExprKind::ClassNarrow: {
        const auto* narrow = e.as<Expr::ClassNarrow>();
        Shown inner = show(narrow->inner);
        if (!inner || !never_nil(narrow->witness, visited_, depth_ + 1)) return inner;
        return resolve::non_nil_type(*inner);
      }
      case ExprKind::WidenWith: {
        const auto* widen = e.as<Expr::WidenWith>();
        Shown inner = show(widen->inner);
        if (!inner) return std::nullopt;
        return ValueType::union_pair(std::move(*inner), widen->type);
      }
      case ExprKind::NarrowExcludeType: {
        const auto* narrow = e.as<Expr::NarrowExcludeType>();
        Shown inner = show(narrow->inner);
        if (!inner) return std::nullopt;
        return inner->exclude_type(narrow->type, AnalysisNarrowContext(data_));
      }
      case ExprKind::NarrowByType: {
        const auto* narrow = e.as<Expr::NarrowByType>();
        Shown inner = show(narrow->inner);
        if (!inner) return std::nullopt;
        return inner->narrow_to_type(narrow->type, AnalysisNarrowContext(data_));
      }
      case ExprKind::BranchMerge: {
        std::vector<ValueType> types;
        for (const ExprId source : e.as<Expr::BranchMerge>()->sources) {
          if (Shown t = show(source)) types.push_back(std::move(*t));
        }
        if (types.empty()) return std::nullopt;
        return ValueType::union_of(std::move(types));
      }
      // Answered by leaf_step above.
      case ExprKind::Constant:
      case ExprKind::SymbolRef:
      case ExprKind::FunctionLiteral:
      case ExprKind::TableConstructor:
      case ExprKind::FalsyView:
      case ExprKind::OverloadReturn:
      case ExprKind::CallReturn:
      case ExprKind::Unknown: return std::nullopt;
    }
    return std::nullopt;
  }

  // The secret and nil adjustment of a result: only with secret-context regions in the file.
  Shown adjust(const Expr& e, Shown shown) {
    if (!shown || data_.narrowing.secret_ranges.empty()) return shown;
    const bool secret = has_secret(*shown);
    if (!secret && !has_nil(*shown)) return shown;
    if (const auto* access = e.as<Expr::FieldAccess>()) {
      if (!access->name_range || !secret) return shown;
      VisitedSet fresh;
      const Shown receiver = display_type_of_expr(data_, resolved_, access->receiver, fresh, depth_ + 1);
      if (receiver && narrowing::receiver_secret_cleared(data_, *receiver, access->receiver, access->name_range->start))
        return shown->without_secret();
      return shown;
    }
    if (const auto* c = e.as<Expr::Call>()) {
      VisitedSet fresh;
      Shown callee = display_type_of_expr(data_, resolved_, c->callee, fresh, depth_ + 1);
      if (!callee) return shown;
      const ValueType unwrapped = std::move(*callee).into_unwrapped();
      const std::optional<FunctionIndex> f =
          unwrapped.is(TypeKind::Function) ? unwrapped.function_index() : std::nullopt;
      if (!f) return shown;
      const std::span<const ExprId> args(c->args.begin(), c->args.end());
      if (has_nil(*shown) &&
          narrowing::call_preconditions_satisfied(data_, *f, args, c->range.start, c->method_call)) {
        shown = shown->without_nil();
      }
      if (secret && narrowing::call_secret_cleared(data_, *f, args, c->range.start, c->method_call))
        shown = shown->without_secret();
    }
    return shown;
  }

 private:
  Shown show(ExprId e) { return display_type_of_expr(data_, resolved_, e, visited_, depth_ + 1); }

  Shown view(ExprKind kind, ExprId inner) {
    const Shown t = show(inner);
    if (!t) return std::nullopt;
    return resolve::view_of_type(kind, *t);
  }

  Shown binary(const Expr::Binary& b) {
    Shown left = show(b.lhs);
    Shown right = show(b.rhs);
    if (left && right) return resolve::operator_result_type(b.op, std::move(*left), std::move(*right));
    if (is_comparison(b.op)) return ValueType::boolean();
    if (!left && !right) return std::nullopt;
    const ValueType& known = left ? *left : *right;
    if (b.op == OperatorCode::Concat) return known.members_are_scalar() ? Shown(ValueType::string()) : std::nullopt;
    if (resolve::is_arithmetic_operator(b.op)) return known.is_numeric() ? Shown(ValueType::number()) : std::nullopt;
    return std::nullopt;
  }

  // The unary rule answers its fallback, so the fallback is the result.
  Shown unary(const Expr::Unary& u) {
    Shown operand = show(u.operand);
    if (!operand) return std::nullopt;
    switch (u.op) {
      case OperatorCode::Len: return ValueType::number();
      case OperatorCode::Not: return ValueType::boolean();
      case OperatorCode::Sub: {
        const ValueType bare = operand->without_secret().into_unwrapped();
        return bare.is_numeric() ? Shown(ValueType::number()) : std::nullopt;
      }
      default: return std::nullopt;
    }
  }

  Shown call(const Expr::Call& c) {
    Shown callee = show(c.callee);
    if (!callee) return std::nullopt;
    const ValueType unwrapped = std::move(*callee).into_unwrapped();
    std::optional<FunctionIndex> f;
    if (unwrapped.is(TypeKind::Function)) {
      f = unwrapped.function_index();
    } else if (unwrapped.is(TypeKind::Table) && unwrapped.table_index()) {
      f = data_.table(*unwrapped.table_index()).call_signature;
    }
    if (!f) return std::nullopt;
    const Function& fn = data_.function(*f);
    const auto* access = data_.expr(c.callee).as<Expr::FieldAccess>();
    if (c.result_index == 0 && access && fn.returns_self) {
      if (Shown receiver = show(access->receiver)) return receiver;
    } else if (c.result_index == 0 && access && fn.returns_built) {
      const Shown receiver = show(access->receiver);
      if (receiver && receiver->is(TypeKind::Table) && receiver->table_index()) {
        const std::optional<std::uint64_t>& built = data_.table(*receiver->table_index()).builder;
        return built ? ValueType::table(TableIndex(*built)) : ValueType::table();
      }
    }
    return display_return_slot_type(data_, fn.rets, c.result_index);
  }

  Shown field_access(ExprId id, const Expr::FieldAccess& access) {
    const auto& overrides = data_.resolve.field_access_overrides;
    if (!overrides.empty()) {
      if (auto it = overrides.find(id); it != overrides.end()) return it->second;
    }
    Shown receiver_shown = show(access.receiver);
    if (!receiver_shown) return std::nullopt;
    if (receiver_shown->is(TypeKind::Any)) return ValueType::any();
    const ValueType receiver = std::move(*receiver_shown).into_unwrapped();
    const std::string& name = access.name;

    std::vector<ValueType> candidates;
    receiver.collect_field_types(name, candidates);
    std::vector<TableIndex> tables;
    if (const std::optional<TableIndex> only = resolve::type_field_union(data_, receiver, name)) {
      tables.push_back(*only);
    } else if (receiver.is(TypeKind::Table) && receiver.table_index()) {
      tables.push_back(*receiver.table_index());
    } else if (receiver.is(TypeKind::Union) || receiver.is(TypeKind::Intersection)) {
      for (const ValueType& m : receiver.members()) {
        if (m.is(TypeKind::Table) && m.table_index()) tables.push_back(*m.table_index());
      }
    } else if (candidates.empty()) {
      return std::nullopt;
    }
    const std::vector<TableIndex> search =
        tables.empty() ? tables : filter_field_owner_candidates(data_, tables, name, false);

    for (const TableIndex table : search) {
      const FieldInfo* field = find_field(data_, table, name);
      if (field) add_field(*field, candidates);
      const bool plain_named = data_.table(table).name && !candidates.empty() &&
                               std::all_of(candidates.begin(), candidates.end(),
                                           [](const ValueType& t) { return t.is_plain_table(); });
      if (!field || candidates.empty() || plain_named) search_parents(table, name, candidates);
    }
    if (candidates.empty()) return union_table_types(data_, tables);
    if (receiver.is(TypeKind::Intersection)) {
      drop_open_tables_when_mixed(data_, candidates);
      fold_ancestor_tables(data_, candidates);
    }
    return ValueType::union_of(std::move(candidates));
  }

  void add_field(const FieldInfo& field, std::vector<ValueType>& candidates) {
    if (field.ty && !field.ty->is(TypeKind::Any)) {
      std::vector<ValueType> values;
      if (field.ty->is(TypeKind::Table) && field.ty->table_index()) {
        auto add = [&](ExprId e) {
          if (e.is_global()) return;
          if (Shown t = show(e)) values.push_back(std::move(*t));
        };
        add(field.value_expr);
        for (const ExprId e : field.other_exprs) add(e);
      }
      std::optional<ValueType> refined = merge_types_into_table_shape(data_, *field.ty, values);
      join(candidates, refined ? std::move(*refined) : *field.ty);
      return;
    }
    if (field.ty) {
      field_value_candidates(data_, resolved_, field, candidates, visited_, depth_);
      return;
    }
    const FieldValueExprs sources = field_value_exprs(data_, resolved_, field, visited_, depth_);
    bool untyped = false;
    for (const ExprId e : sources.exprs) {
      if (Shown t = show(e)) {
        join(candidates, std::move(*t));
      } else {
        untyped = true;
      }
    }
    if (sources.only_definitions && untyped) join(candidates, ValueType::any());
  }

  // The first parent with the field decides.
  void search_parents(TableIndex table, std::string_view name, std::vector<ValueType>& candidates) {
    const std::vector<TableIndex> parents = data_.table(table).parents;
    for (const TableIndex parent : parents) {
      const FieldInfo* field = find_field(data_, parent, name);
      if (!field) continue;
      Shown t = field->ty ? field->ty : show(field->value_expr);
      if (t && !t->is(TypeKind::Any) && !t->is_plain_table()) join(candidates, std::move(*t));
      return;
    }
  }

  Shown bracket_index(const Expr::BracketIndex& b) {
    Shown receiver_shown = show(b.receiver);
    if (!receiver_shown) return std::nullopt;
    const ValueType receiver = std::move(*receiver_shown).into_unwrapped();
    if (receiver.is_plain_table()) return ValueType::any();
    if (receiver.is(TypeKind::Table) && receiver.table_index()) return data_.table(*receiver.table_index()).value_type;
    if (!receiver.is(TypeKind::Union)) return std::nullopt;
    std::vector<ValueType> elements;
    for (const ValueType& m : receiver.members()) {
      if (m.is_plain_table()) return ValueType::any();
      if (!m.is(TypeKind::Table) || !m.table_index()) continue;
      if (const std::optional<ValueType>& v = data_.table(*m.table_index()).value_type) join(elements, *v);
    }
    if (elements.empty()) return std::nullopt;
    return ValueType::union_of(std::move(elements));
  }

  // At file level: the add-on name, then the add-on namespace table, then nil.
  Shown vararg(const Expr::VarargValue& v) {
    if (!v.file_level) return std::nullopt;
    if (v.index == 0) return ValueType::string();
    if (v.index > 1) return ValueType::nil();
    std::optional<TableIndex> table = data_.addon_table;
    if (!table && data_.shared) table = data_.store().addon_table_idx;
    if (!table) return std::nullopt;
    return ValueType::table(*table);
  }

  // A merge is never nil when each member is (each tested on its own copy of the set).
  bool never_nil(ExprId guard, VisitedSet& visited, std::uint64_t depth) {
    return platform::grow_stack([&] {
      if (const auto* merge = data_.expr(guard).as<Expr::BranchMerge>()) {
        for (const ExprId member : merge->sources) {
          VisitedSet copy = visited;
          if (!never_nil(member, copy, depth + 1)) return false;
        }
        return true;
      }
      const Shown t = display_type_of_expr(data_, resolved_, guard, visited, depth);
      if (!t || t->is(TypeKind::Nil)) return false;
      return !has_nil(*t);
    });
  }

  const AnalysisData& data_;
  ResolvedTypeView resolved_;
  VisitedSet& visited_;
  std::uint64_t depth_;
};

// Leaves the on-path set of shared expressions on every exit.
class OnPath {
 public:
  OnPath(VisitedSet& visited, ExprId id) : visited_(visited), id_(id) {}
  OnPath(const OnPath&) = delete;
  OnPath& operator=(const OnPath&) = delete;
  ~OnPath() { visited_.erase(id_); }

 private:
  VisitedSet& visited_;
  ExprId id_;
};

Shown display_step(const AnalysisData& data, ResolvedTypeView resolved, ExprId expr, VisitedSet& visited,
                   std::uint64_t depth) {
  const Expr& e = data.expr(expr);
  Step step(data, resolved, visited, depth);
  if (const ValueType* stored = resolved.find(expr)) return step.adjust(e, *stored);
  DisplayMemoWalk* const memo = DisplayMemoWalk::any_active() ? DisplayMemoWalk::active_for(data, resolved) : nullptr;
  if (depth >= DISPLAY_DEPTH_LIMIT) {
    if (memo) memo->cut();
    return std::nullopt;
  }
  if (memo && !visited.contains(expr)) {
    if (auto kept = memo->stand_in(expr, depth)) return std::move(*kept);
  }
  // Own expressions stay in the set for the whole walk; shared ones only while the
  // walk is inside them, so a cycle through the store ends at once.
  if (!visited.insert(expr)) {
    if (memo) memo->cut();
    return std::nullopt;
  }
  if (!memo) {
    if (!expr.is_global()) return step.adjust(e, step.run(expr, e));
    const OnPath on_path(visited, expr);
    return step.adjust(e, step.run(expr, e));
  }
  memo->enter(expr, depth);
  Shown shown;
  if (!expr.is_global()) {
    shown = step.adjust(e, step.run(expr, e));
  } else {
    const OnPath on_path(visited, expr);
    shown = step.adjust(e, step.run(expr, e));
  }
  memo->leave(expr, depth, shown);
  return shown;
}

// A first ask of the memo: a leaf is kept as the one-step walk would keep it, anything else
// walks. Out of line, so that the answers already known cost their caller no large frame.
// The recorded walk of a first ask, again without stand-ins when one conflicted. Apart from
// the leaves' path, so that their many first asks do not set up its frame.
[[gnu::noinline]] Shown display_memo_walk(const AnalysisData& data, ExprDisplayMemo& memo, ResolvedTypeView resolved,
                                          ExprId expr) {
  for (const bool stand_ins : {true, false}) {
    DisplayMemoWalk walk(memo, data, resolved, stand_ins);
    Shown shown = expr_display_type(data, resolved, expr);
    if (walk.conflicted()) continue;
    walk.commit();
    return shown;
  }
  return std::nullopt;  // not reached: a walk without stand-ins never conflicts
}

[[gnu::noinline]] Shown display_memo_miss(const AnalysisData& data, ExprDisplayMemo* memo, ExprId expr) {
  const ResolvedTypeView resolved(data.expr_type_memo);
  if (!memo || DisplayMemoWalk::any_active() || expr.is_global()) return expr_display_type(data, resolved, expr);
  // Most first asks are of leaves: kept as the one-step walk would keep them, without its records.
  if (!resolved.find(expr)) {
    if (std::optional<Shown> leaf = leaf_step(data, data.expr(expr))) {
      memo->keep_leaf(expr.value(), *leaf);
      return std::move(*leaf);
    }
  }
  return display_memo_walk(data, *memo, resolved, expr);
}


// The shown type of an expression the walk answers in one step, without walking: its
// stored type, else its leaf step (with no secret regions `Step::adjust` keeps either).
std::optional<Shown> shown_in_one_step(const AnalysisData& data, ExprId expr) {
  if (!expr.is_global() && expr.value() < data.expr_type_memo.size()) {
    if (const std::optional<ValueType>& stored = data.expr_type_memo[expr.value()]) return Shown(*stored);
  }
  return leaf_step(data, data.expr(expr));
}

// Whether a one-step type, when there is one, holds no secret.
bool one_step_not_secret(const AnalysisData& data, ExprId expr) {
  const std::optional<Shown> shown = shown_in_one_step(data, expr);
  return shown && (!*shown || !(*shown)->contains_secret());
}

// Whether what `Step::add_field` joins for the field holds no secret: a declared type other
// than Any is joined as it is (or as a table with a shape beside it); a field without a type
// and a value of its own, with no other definitions and no display rows, shows its value's
// sources, listed by rules that then show nothing.
bool field_surely_not_secret(const AnalysisData& data, const FieldInfo& field) {
  if (field.ty) return !field.ty->is(TypeKind::Any) && !field.ty->contains_secret();
  if (!field.other_exprs.empty() || field.value_expr.is_global() || data.display_seeds.contains(field.value_expr))
    return false;
  const FieldValueExprs sources = field_value_exprs(data, ResolvedTypeView(data.expr_type_memo), field);
  return std::all_of(sources.exprs.begin(), sources.exprs.end(),
                     [&](ExprId e) { return one_step_not_secret(data, e); });
}

// Whether the field-access step (`Step::field_access`) shows no secret, read from the
// same lists without walking; false when that needs a walk. Every candidate the step could
// join is tested (all owner tables, each one's parents and element type): when none holds
// a secret, neither can their union.
bool field_access_surely_not_secret(const AnalysisData& data, ExprId id, const Expr::FieldAccess& access) {
  const auto& overrides = data.resolve.field_access_overrides;
  if (!overrides.empty()) {
    if (auto it = overrides.find(id); it != overrides.end()) return !has_secret(it->second);
  }
  if (access.receiver == id) return false;
  const std::optional<Shown> receiver_step = shown_in_one_step(data, access.receiver);
  if (!receiver_step) return false;
  if (!*receiver_step || (*receiver_step)->is(TypeKind::Any)) return true;
  const ValueType& receiver = (**receiver_step).unwrapped();
  if (receiver.is(TypeKind::Intersection)) return false;
  const std::string& name = access.name;
  std::vector<ValueType> candidates;
  receiver.collect_field_types(name, candidates);
  for (const ValueType& c : candidates)
    if (c.contains_secret()) return false;
  // Each table the step could read the field from: its element type, its own field and the
  // first parent holding the field.
  const auto table_not_secret = [&](TableIndex table) {
    const TableInfo& info = data.table(table);
    if (info.value_type && info.value_type->contains_secret()) return false;
    if (const FieldInfo* field = find_field(data, table, name); field && !field_surely_not_secret(data, *field))
      return false;
    for (const TableIndex parent : info.parents) {
      const FieldInfo* field = find_field(data, parent, name);
      if (!field) continue;
      return field->ty ? !field->ty->contains_secret() : one_step_not_secret(data, field->value_expr);
    }
    return true;
  };
  if (const std::optional<TableIndex> only = resolve::type_field_union(data, receiver, name))
    return table_not_secret(*only);
  if (receiver.is(TypeKind::Table)) {
    const std::optional<TableIndex> table = receiver.table_index();
    return !table || table_not_secret(*table);
  }
  if (receiver.is(TypeKind::Union)) {
    for (const ValueType& m : receiver.members()) {
      if (m.is(TypeKind::Table) && m.table_index() && !table_not_secret(*m.table_index())) return false;
    }
  }
  return true;
}

// The same for a step inside a walk, `budget` steps down at most: a view shows its inner
// expression's type or part of it. A cut in the walk only shows less.
bool step_surely_not_secret(const AnalysisData& data, ExprId expr, int budget) {
  if (const std::optional<Shown> shown = shown_in_one_step(data, expr)) return !*shown || !has_secret(**shown);
  const Expr& e = data.expr(expr);
  if (const auto* access = e.as<Expr::FieldAccess>()) return field_access_surely_not_secret(data, expr, *access);
  if (budget == 0) return false;
  switch (e.kind()) {
    case ExprKind::SameAs: return step_surely_not_secret(data, e.as<Expr::SameAs>()->inner, budget - 1);
    case ExprKind::NonNilView: return step_surely_not_secret(data, e.as<Expr::NonNilView>()->inner, budget - 1);
    case ExprKind::TruthyView: return step_surely_not_secret(data, e.as<Expr::TruthyView>()->inner, budget - 1);
    default: return false;
  }
}

}  // namespace

bool display_surely_not_secret(const AnalysisData& data, ExprId expr) {
  // Secret regions let the walk's adjustment read more than these lists.
  if (!data.narrowing.secret_ranges.empty() || expr.is_global() || DisplayMemoWalk::any_active()) return false;
  if (expr.value() < data.expr_type_memo.size()) {
    if (const std::optional<ValueType>& stored = data.expr_type_memo[expr.value()]) return !has_secret(*stored);
  }
  if (const ExprDisplayMemo* memo = DisplayMemoScope::memo_for(data)) {
    if (const ExprDisplayMemo::Entry* kept = memo->find(expr.value())) return !kept->type || !has_secret(*kept->type);
  }
  return step_surely_not_secret(data, expr, 4);
}

std::optional<ValueType> display_return_slot_type(const AnalysisData& data, std::span<const SymbolIndex> rets,
                                                  std::uint64_t index) {
  struct Slot {
    ValueType type;
    bool from_call = false;
  };
  std::vector<Slot> slots;
  for (const SymbolIndex id : rets) {
    const Symbol& symbol = data.symbol(id);
    const auto* ret = symbol.name.function_ret();
    if (!ret || ret->index != index || symbol.versions.empty()) continue;
    const SymbolVersion& first = symbol.versions.front();
    if (!first.resolved) continue;
    const bool from_call = first.source && data.expr(*first.source).as<Expr::Call>();
    slots.push_back({*first.resolved, from_call});
  }
  const bool known_elsewhere = std::any_of(slots.begin(), slots.end(), [](const Slot& s) {
    return !s.from_call && !s.type.is(TypeKind::Any);
  });
  std::optional<ValueType> result;
  for (Slot& slot : slots) {
    if (known_elsewhere && slot.from_call && slot.type.is(TypeKind::Any)) continue;
    if (!result) {
      result = std::move(slot.type);
    } else {
      result = resolve_call::simplify_union(data, ValueType::union_of({std::move(*result), std::move(slot.type)}));
    }
  }
  return result;
}

std::optional<ValueType> union_table_types(const AnalysisData& data, std::span<const TableIndex> tables) {
  std::vector<ValueType> types;
  for (const TableIndex table : tables) {
    if (const std::optional<ValueType>& v = data.table(table).value_type) join(types, *v);
  }
  if (types.empty()) return std::nullopt;
  return ValueType::union_of(std::move(types));
}

std::optional<ValueType> display_type_of_expr(const AnalysisData& data, ResolvedTypeView resolved, ExprId expr,
                                              VisitedSet& visited, std::uint64_t depth) {
  return platform::grow_stack([&] { return display_step(data, resolved, expr, visited, depth); });
}

std::optional<ValueType> display_type_of_expr(const FileAnalysis& data, ExprId expr, VisitedSet& visited,
                                              std::uint64_t depth) {
  return display_type_of_expr(data, ResolvedTypeView(data.expr_type_memo), expr, visited, depth);
}

std::optional<ValueType> expr_display_type(const AnalysisData& data, ResolvedTypeView resolved, ExprId expr) {
  VisitedSet visited;
  return display_type_of_expr(data, resolved, expr, visited, 0);
}

namespace {

// The answer of a fresh walk on a finished analysis where one is held already: the stored
// type, a reference's version type, or the open memo's answer; else nullptr and `memo` is
// the open memo (nullptr without one).
[[gnu::always_inline]] inline const Shown* display_answer_held(const AnalysisData& data, ExprId expr,
                                                               ExprDisplayMemo*& memo) {
  // Without secret regions a stored type is shown as stored: the walk would only find it.
  // (The stored list is indexed by own ids; a global id is past its end.)
  if (data.narrowing.secret_ranges.empty() && expr.value() < data.expr_type_memo.size()) {
    if (const std::optional<ValueType>& stored = data.expr_type_memo[expr.value()]) return &stored;
    // A reference shows its version's type, as its one-step walk would: reading it costs
    // less than keeping it (`children_show_as_kept` counts such a reference as kept).
    if (const auto* ref = data.expr(expr).as<Expr::SymbolRef>(); ref && !DisplayMemoWalk::any_active())
      return &data.version(ref->symbol, ref->version).resolved;
  }
  memo = DisplayMemoScope::memo_for(data);
  if (memo && !DisplayMemoWalk::any_active() && !expr.is_global()) {
    if (const ExprDisplayMemo::Entry* kept = memo->find(expr.value())) return &kept->type;
  }
  return nullptr;
}

}  // namespace

// A fresh walk on a finished analysis, through the memo of its scope when one is open.
std::optional<ValueType> expr_display_type(const AnalysisData& data, ExprId expr) {
  ExprDisplayMemo* memo = nullptr;
  if (const Shown* held = display_answer_held(data, expr, memo)) return *held;
  return display_memo_miss(data, memo, expr);
}

const std::optional<ValueType>& expr_display_type_view(const AnalysisData& data, ExprId expr,
                                                       std::optional<ValueType>& fresh) {
  ExprDisplayMemo* memo = nullptr;
  if (const Shown* held = display_answer_held(data, expr, memo)) return *held;
  // The walk's answer is made in `fresh` itself, not moved there from a temporary: most
  // asks that get here walk, and the move and the temporary's end cost more than the reading.
  fresh.reset();
  try {
    ::new (static_cast<void*>(&fresh)) Shown(display_memo_miss(data, memo, expr));
  } catch (...) {
    // The holder is left empty, as its owner will end it.
    ::new (static_cast<void*>(&fresh)) Shown();
    throw;
  }
  return fresh;
}

}  // namespace orvane::engine::analysis::queries
