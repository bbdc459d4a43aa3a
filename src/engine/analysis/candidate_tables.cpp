// The file's own tables an expression can evaluate to, before types exist.
#include "engine/analysis/candidate_tables.hpp"

#include <algorithm>

#include "engine/analysis/expr_lookups.hpp"
#include "engine/analysis/expr_queries.hpp"
#include "engine/analysis/field_lookup.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis {

using core::TypeKind;

namespace {

// Bounds recursion and the steps inside one walk alike. Reaching it fails the walk rather than
// giving a partial answer.
constexpr std::uint32_t MAX_CANDIDATE_LEVEL = 9;

bool walk_from(const AnalysisData& data, ExprId expr, std::uint32_t level, CandidateWalk& walk) {
  return platform::grow_stack([&] { return collect_candidate_tables(data, expr, level, walk); });
}

// The walk's last resort: the table the expression denotes, when it is the file's own.
bool final_step(const AnalysisData& data, ExprId expr, CandidateWalk& walk) {
  const std::optional<TableIndex> table = expr_table_id(data, expr, true);
  // No table, or a global one, makes the whole candidate set unknown, so the failure travels up to
  // the first caller.
  if (!table || table->is_global()) return false;
  if (std::find(walk.tables.begin(), walk.tables.end(), *table) == walk.tables.end()) walk.tables.push_back(*table);
  return true;
}

// Follows a field to its assigned values, the first one and the others. An unknown receiver, a
// missing field or a field that already has a type fails the walk.
bool field_values(const AnalysisData& data, const Expr::FieldAccess& access, std::uint32_t level,
                  CandidateWalk& walk) {
  const std::optional<TableIndex> table = expr_table_id_bounded(data, access.receiver, true, level);
  if (!table) return false;
  const FieldInfo* field = find_field(data, *table, access.name);
  if (!field || field->ty) return false;
  const std::pair<TableIndex, std::string_view> key{*table, access.name};
  // The field is already being expanded further up, so its values are covered there and this visit
  // adds nothing. For `t.next = t.next or {}` the right side yields the new table, and the inner
  // `t.next` stops here with success.
  if (std::find(walk.field_stack.begin(), walk.field_stack.end(), key) != walk.field_stack.end()) return true;
  walk.field_stack.push_back(key);
  bool all = walk_from(data, field->value_expr, level, walk);
  for (std::size_t i = 0; all && i < field->other_exprs.size(); ++i) {
    all = walk_from(data, field->other_exprs[i], level, walk);
  }
  // Popped on success and failure alike, so the stack holds just the fields on the current path
  // and a sibling branch may expand the same field again.
  walk.field_stack.pop_back();
  return all;
}

bool merge_values(const AnalysisData& data, ExprId merge, const Expr::BranchMerge& sources, std::uint32_t level,
                  CandidateWalk& walk) {
  // A value that merges with itself, as in a loop, meets its own merge again; that counts as
  // success because the outer visit walks the other sources.
  if (std::find(walk.merge_stack.begin(), walk.merge_stack.end(), merge) != walk.merge_stack.end()) return true;
  walk.merge_stack.push_back(merge);
  bool all = true;
  for (std::size_t i = 0; all && i < sources.sources.size(); ++i) {
    all = walk_from(data, sources.sources[i], level, walk);
  }
  walk.merge_stack.pop_back();
  return all;
}

}  // namespace

std::vector<TableIndex> expr_candidate_tables(const AnalysisData& data, ExprId expr) {
  CandidateWalk walk;
  // All or nothing: tables gathered before a failure are dropped. An empty result can therefore
  // mean unknown or an expression that only yields nil.
  if (!collect_candidate_tables(data, expr, 0, walk)) return {};
  return std::move(walk.tables);
}

// True means every value the expression can take was accounted for, with its tables added to
// `walk`. After false, `walk.tables` may hold a partial list that must not be used as the answer.
bool collect_candidate_tables(const AnalysisData& data, ExprId expr, std::uint32_t depth, CandidateWalk& walk) {
  if (depth >= MAX_CANDIDATE_LEVEL) return false;
  ExprId current = expr;
  // Steps along sources and inner expressions count as levels too. From depth 0 the level starts
  // at 1, so eight steps are allowed and a ninth fails.
  std::uint32_t level = depth + 1;
  while (true) {
    const Expr& x = data.expr(current);
    std::optional<ExprId> next;
    if (const auto* c = x.as<Expr::Constant>()) {
      // Nil adds no table but does not spoil the set; other constants go on to the final step.
      if (c->type.is(TypeKind::Nil)) return true;
    } else if (const auto* ref = x.as<Expr::SymbolRef>()) {
      const SymbolVersion& v = data.version(ref->symbol, ref->version);
      // A version with a source is followed. Parameters and globals without one may hold values
      // from elsewhere, so they go to the final step instead of counting as nil.
      if (v.source) {
        next = v.source;
      } else if (!ref->symbol.is_global() && !data.param_symbols.contains(ref->symbol)) {
        // A local declared without a value holds nil.
        return true;
      }
    } else if (const auto* b = x.as<Expr::Binary>()) {
      if (b->op == OperatorCode::Or) {
        // Either side may be the result, so both must succeed. The right side recurses and the
        // left continues in this loop, which puts the right side's tables first.
        if (!walk_from(data, b->rhs, level, walk)) return false;
        next = b->lhs;
      }
    } else if (const std::optional<ExprId> inner = view_inner_expr(x)) {
      next = inner;
    } else if (const auto* access = x.as<Expr::FieldAccess>()) {
      return field_values(data, *access, level, walk);
    } else if (const auto* merge = x.as<Expr::BranchMerge>()) {
      // A merge not listed in `merge_exprs` is not expanded and is left to the final step.
      if (data.merge_exprs.contains(current)) return merge_values(data, current, *merge, level, walk);
    }
    if (!next) return final_step(data, current, walk);
    if (level >= MAX_CANDIDATE_LEVEL) return false;
    current = *next;
    ++level;
  }
}

StringSet table_field_name_set(const AnalysisData& data, TableIndex table) {
  const TableInfo& info = data.table(table);
  StringSet names;
  names.reserve(info.fields.size());
  for (const auto& [name, field] : info.fields) names.insert(name);
  if (!data.field_overlay.empty()) {
    if (auto it = data.field_overlay.find(table); it != data.field_overlay.end()) {
      const std::size_t added = it->second.size();
      // Reserves for about half of the overlay when there are names already: 10 names and 5 added
      // reserve 13. The set drops repeated names, and a low estimate costs only a rehash.
      names.reserve(names.size() + (names.empty() ? added : (added + 1) / 2));
      for (const auto& [name, field] : it->second) names.insert(name);
    }
  }
  return names;
}

std::optional<std::uint32_t> first_return_call_start(const AnalysisData& data, ExprId expr) {
  // An override answers first, even for an expression that is not a call or not a first result.
  if (!data.call_start_overrides.empty()) {
    if (auto it = data.call_start_overrides.find(expr); it != data.call_start_overrides.end()) return it->second;
  }
  const auto* call = data.expr(expr).as<Expr::Call>();
  if (!call || call->result_index != 0) return std::nullopt;
  return call->range.start;
}

}  // namespace orvane::engine::analysis
