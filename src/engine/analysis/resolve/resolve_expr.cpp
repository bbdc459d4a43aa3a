// The expression resolver: limits, fast paths, memo, cycle guard, stack growth and
// the iterative walk of long call chains around resolve_expr_uncached.
#include "engine/analysis/resolve/resolve_expr.hpp"

#include <string>
#include <vector>

#include "engine/analysis/resolve/value_views.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis::resolve {

namespace {

using core::ValueType;

// Only the first limit's message stays.
void note_limit(AnalysisContext& ctx, std::string message) {
  if (!ctx.incomplete_reason || ctx.incomplete_reason->empty()) ctx.incomplete_reason = std::move(message);
}

// Counts one call; false (and the message) once the work limit is spent.
bool count_call(AnalysisContext& ctx) {
  if (++ctx.resolve_state.resolve_expr_calls < RESOLVE_WORK_LIMIT) return true;
  note_limit(ctx, "expression resolution exceeded work limit (" + std::to_string(RESOLVE_WORK_LIMIT) +
                      " resolve_expr calls)");
  return false;
}

const std::optional<ValueType>& version_type(const AnalysisContext& ctx, const Expr::SymbolRef& ref) {
  return ctx.version(ref.symbol, ref.version).resolved;
}

// True when the own expression's variant needs no bookkeeping: its type (or no type) goes to `out`.
bool fast_type(const AnalysisContext& ctx, const Expr& e, std::optional<ValueType>& out) {
  switch (e.kind()) {
    case ExprKind::Constant: out = e.as<Expr::Constant>()->type; return true;
    case ExprKind::SymbolRef: out = version_type(ctx, *e.as<Expr::SymbolRef>()); return true;
    case ExprKind::FunctionLiteral: out = ValueType::function(e.as<Expr::FunctionLiteral>()->function); return true;
    case ExprKind::TableConstructor: out = ValueType::table(e.as<Expr::TableConstructor>()->table); return true;
    case ExprKind::NonNilView:
    case ExprKind::TruthyView:
    case ExprKind::FalsyView: {
      ExprId inner;
      if (const auto* v = e.as<Expr::NonNilView>()) inner = v->inner;
      if (const auto* v = e.as<Expr::TruthyView>()) inner = v->inner;
      if (const auto* v = e.as<Expr::FalsyView>()) inner = v->inner;
      if (inner.value() >= ctx.exprs.size()) return false;
      const auto* ref = ctx.exprs[inner.value()].as<Expr::SymbolRef>();
      if (!ref) return false;
      const std::optional<ValueType>& type = version_type(ctx, *ref);
      out = type ? view_of_type(e.kind(), *type) : std::nullopt;
      return true;
    }
    default: return false;
  }
}

// The cycle flag of one expression: the flag vector for ids with a memo entry,
// the side set for the others. Cleared on the way out, also by an exception.
class InProgress {
 public:
  InProgress(AnalysisContext& ctx, ExprId id) : state_(ctx.resolve_state), id_(id) {
    has_flag_ = id.value() < state_.expr_in_progress.size();
    if (has_flag_) {
      entered_ = !state_.expr_in_progress[id.value()];
      if (entered_) state_.expr_in_progress[id.value()] = true;
    } else {
      entered_ = state_.unmemoised_in_progress.insert(id).second;
    }
  }
  InProgress(const InProgress&) = delete;
  InProgress& operator=(const InProgress&) = delete;
  ~InProgress() {
    if (!entered_) return;
    if (has_flag_) {
      state_.expr_in_progress[id_.value()] = false;
    } else {
      state_.unmemoised_in_progress.erase(id_);
    }
  }
  // False when the expression was already being resolved further up.
  bool entered() const { return entered_; }

 private:
  ResolveState& state_;
  ExprId id_;
  bool has_flag_ = false;
  bool entered_ = false;
};

// resolve_expr_uncached one level deeper, on a fresh stack segment when the stack runs low.
std::optional<ValueType> uncached_one_deeper(AnalysisContext& ctx, ExprId id) {
  struct Depth {
    ResolveState& state;
    explicit Depth(ResolveState& s) : state(s) { ++state.resolve_depth; }
    ~Depth() { --state.resolve_depth; }
  } depth(ctx.resolve_state);
  return platform::grow_stack([&] { return resolve_expr_uncached(ctx, id); });
}

// The next inner link of a chain: a call's callee when it is a field access, a field access's receiver.
std::optional<ExprId> next_link(const Expr& e) {
  if (const auto* call = e.as<Expr::Call>()) return call->callee;
  if (const auto* access = e.as<Expr::FieldAccess>()) return access->receiver;
  return std::nullopt;
}

// Walks the chain from `id` inwards, calling `take` for each link (outermost first);
// stops at a memoised link, at a call whose callee is no field access, or when `take` says so.
template <class Take>
void walk_chain(const AnalysisContext& ctx, ExprId id, Take&& take) {
  ExprId current = id;
  while (true) {
    if (memo_type(ctx, current)) return;
    const Expr& e = ctx.expr(current);
    const bool is_call = e.kind() == ExprKind::Call;
    if (!is_call && e.kind() != ExprKind::FieldAccess) return;
    if (!take(current)) return;
    const ExprId inner = *next_link(e);
    if (is_call) {
      if (ctx.expr(inner).kind() != ExprKind::FieldAccess) return;
      if (!take(inner)) return;
      current = ctx.expr(inner).as<Expr::FieldAccess>()->receiver;
    } else {
      current = inner;
    }
  }
}

// The links of a call chain of LONG_CHAIN_LINKS or more, innermost first; empty for a shorter chain.
std::vector<ExprId> long_chain_links(const AnalysisContext& ctx, ExprId id) {
  std::size_t counted = 0;
  walk_chain(ctx, id, [&](ExprId) { return ++counted < LONG_CHAIN_LINKS; });
  if (counted < LONG_CHAIN_LINKS) return {};
  std::vector<ExprId> links;
  walk_chain(ctx, id, [&](ExprId link) {
    links.push_back(link);
    return true;
  });
  return {links.rbegin(), links.rend()};
}

// Each link resolved while its inner links are already memoised, so the recursion stays shallow.
std::optional<ValueType> resolve_chain(AnalysisContext& ctx, const std::vector<ExprId>& links) {
  std::optional<ValueType> last;
  for (const ExprId link : links) {
    if (!count_call(ctx)) return std::nullopt;
    if (const ValueType* known = memo_type(ctx, link)) {
      ++ctx.resolve_state.memo_hits;
      last = *known;
      continue;
    }
    std::optional<ValueType> result;
    {
      InProgress guard(ctx, link);
      if (!guard.entered()) return std::nullopt;
      result = uncached_one_deeper(ctx, link);
    }
    if (!result) return std::nullopt;
    set_memo(ctx, link, *result);
    last = std::move(result);
  }
  return last;
}

}  // namespace

bool work_limit_reached(const AnalysisContext& ctx) {
  return ctx.resolve_state.resolve_expr_calls >= RESOLVE_WORK_LIMIT;
}

std::optional<ValueType> resolve_expr(AnalysisContext& ctx, ExprId id) {
  if (!count_call(ctx)) return std::nullopt;
  ResolveState& state = ctx.resolve_state;

  if (id.value() < ctx.exprs.size()) {
    std::optional<ValueType> fast;
    if (fast_type(ctx, ctx.exprs[id.value()], fast)) return fast;
  }
  if (const ValueType* known = memo_type(ctx, id)) {
    ++state.memo_hits;
    return *known;
  }
  if (state.resolve_depth <= 2 && ctx.expr(id).kind() == ExprKind::Call) {
    const std::vector<ExprId> links = long_chain_links(ctx, id);
    if (!links.empty()) return resolve_chain(ctx, links);
  }
  if (state.resolve_depth >= RESOLVE_DEPTH_LIMIT) {
    note_limit(ctx, "expression resolution exceeded depth limit (" + std::to_string(RESOLVE_DEPTH_LIMIT) + ")");
    return std::nullopt;
  }

  std::optional<ValueType> result;
  const std::uint64_t generation = state.memo_generation;
  {
    InProgress guard(ctx, id);
    if (!guard.entered()) return std::nullopt;
    result = uncached_one_deeper(ctx, id);
  }
  // A result built while some version was still untyped may change: it is not kept.
  if (result && !result->is(core::TypeKind::Any) && state.memo_generation == generation) set_memo(ctx, id, *result);
  return result;
}

}  // namespace orvane::engine::analysis::resolve
