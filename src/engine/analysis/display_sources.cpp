// Which expressions stand for an expression's value in type display.
#include "engine/analysis/display_sources.hpp"

#include <algorithm>

#include "engine/analysis/class_extensions.hpp"
#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/resolution_predicates.hpp"
#include "engine/analysis/table_operations.hpp"
#include "engine/analysis/table_predicates.hpp"
#include "engine/analysis/type_helpers.hpp"
#include "engine/analysis/value_alternatives.hpp"

namespace orvane::engine::analysis {

using core::TypeKind;
using core::ValueType;

namespace {

bool contains(const std::vector<ExprId>& list, ExprId e) { return std::find(list.begin(), list.end(), e) != list.end(); }

bool is_function_kind(const ValueType& t) { return t.is(TypeKind::Function) || t.is(TypeKind::FunctionSig); }

// A function type whose signature is known: no Any and no Function without id in it.
bool is_resolved_function(const ValueType& t) {
  const bool union_like = t.is(TypeKind::Union) || t.is(TypeKind::Intersection);
  const bool function = is_function_kind(t) ||
                        (union_like && std::any_of(t.members().begin(), t.members().end(), is_function_kind));
  if (!function || t.contains_any() || t.is_plain_function()) return false;
  return !union_like || std::none_of(t.members().begin(), t.members().end(),
                                     [](const ValueType& m) { return m.is_plain_function(); });
}

// Weaker than is_resolved_function: a function without an id, or one with Any inside, also counts
// here.
bool is_or_holds_function(const ValueType& t) {
  if (is_function_kind(t)) return true;
  if (!t.is(TypeKind::Union) && !t.is(TypeKind::Intersection)) return false;
  return std::any_of(t.members().begin(), t.members().end(), is_function_kind);
}

// A table (with an id) or table shape holding values of a known, Any-free type.
bool holds_typed_values(const AnalysisData& data, const ValueType& t) {
  if (t.is(TypeKind::TableShape)) {
    const std::optional<ValueType>& v = t.table_shape().value_type;
    return v && !is_anyish(*v);
  }
  const std::optional<TableIndex> id = t.table_index();
  if (!id) return false;
  const std::optional<ValueType>& v = data.table(*id).value_type;
  return v && !is_anyish(*v);
}

// Answers one display question. run chooses between a representative, the seed with the
// alternatives, and the bare candidates, and leaves the rest to fallback, which hands shared
// deferred values to stub_value. The data, list and state are borrowed, so a walk must not outlive
// the call that supplied them.
class DisplaySourceWalk {
 public:
  DisplaySourceWalk(const AnalysisData& data, ExprId expr, std::span<const ExprId> list, bool with_fields,
                    const DisplayState& state)
      : data_(data), expr_(expr), list_(list), with_fields_(with_fields), state_(state) {}

  DisplaySources run() {
    const auto seed = data_.display_seeds.find(expr_);
    // A missing entry differs from an entry with an empty seed: only the latter goes on to gather
    // alternatives.
    if (seed == data_.display_seeds.end()) return fallback();
    std::vector<ExprId> candidates{expr_};
    candidates.insert(candidates.end(), list_.begin(), list_.end());
    for (ExprId e : function_returns_for(data_, expr_))
      if (!contains(candidates, e)) candidates.push_back(e);

    // A forced representative is used without further checks. Otherwise it stands in only when
    // some candidate shows as a table or as a mixed table and value union; with no such candidate
    // the walk goes on as if there were none.
    if (auto rep = data_.display_representatives.find(expr_); rep != data_.display_representatives.end()) {
      if (data_.representative_forced.contains(expr_)) return {{rep->second}, false};
      const bool tables = std::any_of(candidates.begin(), candidates.end(), [&](ExprId c) {
        if (expr_table_mixed_value_union(data_, c)) return true;
        const std::optional<ValueType> t = display_type(c);
        return t && type_table_id(*t);
      });
      if (tables) return {{rep->second}, false};
    }

    std::vector<ExprId> alternatives = value_alternatives_members_each(data_, candidates, state_);
    // One candidate with no display type, or with an any-like one, is enough to make the whole set
    // uninformative, and only then are table alternatives thinned out.
    const bool informative = std::all_of(candidates.begin(), candidates.end(), [&](ExprId c) {
      const std::optional<ValueType> t = display_type(c);
      return t && !is_anyish(*t);
    });
    const bool narrowed = !informative;
    if (narrowed) drop_table_alternatives(alternatives);

    std::vector<ExprId> members;
    if (seed->second) members.push_back(*seed->second);
    members.insert(members.end(), alternatives.begin(), alternatives.end());

    const bool all_nil_constants = std::all_of(members.begin(), members.end(), [&](ExprId m) {
      const auto* c = data_.expr(m).as<Expr::Constant>();
      return c && c->type.is(TypeKind::Nil);
    });
    // The test also holds for an empty member list, so a shared expression with nothing to show
    // stands for itself.
    if (expr_.is_global() && all_nil_constants) return {{expr_}, false};
    // This looks at display types, so it also catches members that are not nil constants but show
    // as nil. Such a list tells the reader nothing and is given up below.
    const bool all_nil = std::all_of(members.begin(), members.end(), [&](ExprId m) {
      const std::optional<ValueType> t = display_type(m);
      return t && t->is(TypeKind::Nil);
    });
    if (!all_nil) return {std::move(members), true};
    // For a field read without a seed, the unfiltered candidates are shown in place of the
    // nil-only members.
    if (!seed->second && narrowed && !members.empty() && data_.field_reads.contains(expr_)) {
      return {std::move(candidates), true};
    }
    return fallback();
  }

 private:
  std::optional<ValueType> display_type(ExprId e) const {
    // The visited set is copied so that one query does not mark expressions as seen for the next;
    // the depth still grows, which carries the nesting level into the service.
    VisitedSet visited = state_.visited;
    return data_.services->display_type_of_expr(data_, state_.resolved, e, visited, state_.depth + 1);
  }

  bool table_typed(ExprId e) const {
    const std::optional<ValueType> t = display_type(e);
    return t && type_table_id(*t);
  }

  // Table-typed alternatives go when all are tables, or when another one shows a typed container.
  void drop_table_alternatives(std::vector<ExprId>& alternatives) const {
    const bool all_tables = std::all_of(alternatives.begin(), alternatives.end(), [&](ExprId a) { return table_typed(a); });
    const bool container = all_tables || std::any_of(alternatives.begin(), alternatives.end(), [&](ExprId a) {
                             const std::optional<ValueType> t = display_type(a);
                             return t && holds_typed_values(data_, *t);
                           });
    // Given a table whose values are numbers and a string alternative, the first counts as a typed
    // container, so the table goes and the string stays. Given an untyped table and a string, both
    // stay.
    if (container) std::erase_if(alternatives, [&](ExprId a) { return table_typed(a); });
  }

  DisplaySources fallback() const {
    // An anonymous shared table is replaced by the listed expressions only if at least one of them
    // has a display type in which type_tables finds nothing; otherwise the table stands for
    // itself.
    if (shared_expr_is_anonymous_table(data_, expr_)) {
      for (ExprId e : list_) {
        const std::optional<ValueType> t = display_type(e);
        if (t && !type_tables(data_, *t)) return {std::vector<ExprId>(list_.begin(), list_.end()), true};
      }
      return {{expr_}, false};
    }
    const auto& deferred = data_.store().deferred_value_exprs;
    if (expr_.is_global() && !deferred.empty() && deferred.contains(expr_)) return stub_value();
    return data_.services->table_type_with_fields(data_, expr_, list_, with_fields_, state_);
  }

  // A value other files write: the listed values stand for it unless they only
  // repeat what the store already says.
  DisplaySources stub_value() const {
    // When the expression is an alias, its value source takes its place in the answers below.
    std::optional<ExprId> source;
    if (auto it = data_.alias_value_sources.find(expr_); it != data_.alias_value_sources.end()) source = it->second;
    const std::optional<ValueType> own = display_type(expr_);
    const bool resolved_function = own && is_resolved_function(*own);
    bool matched = false;
    // The loop looks for one value that adds something and returns the list at the first such
    // value. Shared entries are skipped and count neither way.
    for (ExprId x : list_) {
      if (x.is_global()) continue;
      const std::optional<ValueType> t = display_type(x);
      // Alternatives are looked up only when the type is missing or any-like, because a known type
      // decides the case by itself.
      const bool has_alternatives = (!t || is_anyish(*t)) ? !value_alternatives_members(data_, x, state_).empty() : false;
      if (!t) {
        if (has_alternatives) return listed(source);
        continue;
      }
      // The store already has a full signature here, so another function value adds nothing.
      // Without a resolved signature the same value falls through and the list is shown.
      if (resolved_function && is_or_holds_function(*t)) {
        matched = true;
        continue;
      }
      if (is_anyish(*t)) {
        if (has_alternatives) return listed(source);
        matched = true;
        continue;
      }
      // A known type that is no repeat of the store's function is new information.
      return listed(source);
    }
    // Something matched and nothing added to it, so one expression is enough. If no entry matched,
    // for example because all were shared, the table lookup decides.
    if (matched) return {{source ? *source : expr_}, false};
    return data_.services->table_type_with_fields(data_, expr_, list_, with_fields_, state_);
  }

  // The alias source comes first, followed by the alternatives of the listed values; duplicates
  // are not removed here.
  DisplaySources listed(std::optional<ExprId> source) const {
    DisplaySources out{{}, true};
    if (source) out.exprs.push_back(*source);
    std::vector<ExprId> rest = value_alternatives_members_each(data_, list_, state_);
    out.exprs.insert(out.exprs.end(), rest.begin(), rest.end());
    return out;
  }

  const AnalysisData& data_;
  ExprId expr_;
  std::span<const ExprId> list_;
  bool with_fields_;
  const DisplayState& state_;
};

}  // namespace

DisplaySources type_members_for_display(const AnalysisData& data, ExprId expr, std::span<const ExprId> list,
                                        bool with_fields, const DisplayState& state) {
  return DisplaySourceWalk(data, expr, list, with_fields, state).run();
}

std::vector<ExprId> function_returns_for(const AnalysisData& data, ExprId expr) {
  if (data.field_reads.empty()) return {};
  auto it = data.field_reads.find(expr);
  if (it == data.field_reads.end()) return {};
  return function_return_entry(data, it->second.table, it->second.name);
}

std::vector<ExprId> function_return_entry(const AnalysisData& data, TableIndex table, std::string_view name) {
  // A field this file added to the table outweighs a nil placeholder elsewhere.
  const FieldInfo* added = overlay_field(data, table, name);
  std::vector<ExprId> out;
  auto add = [&](const FieldInfo& f) {
    auto keep = [&](ExprId e) {
      // The filter is told whether this file added the field, and that applies to the extension
      // tables' values as well, not just to the file's own.
      if (return_entry_filter(data, e, added != nullptr)) out.push_back(e);
    };
    keep(f.value_expr);
    for (ExprId e : f.other_exprs) keep(e);
  };
  // Extension tables come first and the file's own field last, so callers see the values in that
  // order.
  for (TableIndex extension : extension_tables_and_owners(data, table).tables) {
    if (const FieldInfo* f = data.table(extension).fields.find(name)) add(*f);
  }
  if (added) add(*added);
  return out;
}

}  // namespace orvane::engine::analysis
