// Lowering of binary operators, and the apply-then-undo of what the left operand of
// `and` / `or` proves while the right operand is lowered.
#include "engine/analysis/ir/lower_binary.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/analysis/expr_queries.hpp"
#include "engine/analysis/flavor_facts.hpp"
#include "engine/analysis/ir/chain_shortcuts.hpp"
#include "engine/analysis/ir/kept_condition_cells.hpp"
#include "engine/analysis/ir/lowering.hpp"
#include "engine/analysis/ir/narrowing_hooks.hpp"
#include "engine/analysis/names.hpp"
#include "engine/analysis/versions.hpp"

namespace orvane::engine::analysis::ir {

using syntax::AstExpr;
using syntax::SyntaxNode;

namespace {

// Plain lowers the right operand with no added facts, And with what a true left operand proves, Or
// with what a false one proves.
enum class Mode : std::uint8_t { Plain, And, Or };

Mode mode_of(OperatorCode op, const AstExpr& right) {
  if (op == OperatorCode::And) return Mode::And;
  if (op == OperatorCode::Or) return Mode::Or;
  // A node without an operator of its own takes its mode from a right operand that is itself an
  // `and` or `or`. The Binary expression still stores None, and no operator site is recorded for
  // it.
  if (op == OperatorCode::None && right.kind() == AstExpr::Kind::Binary) {
    const OperatorCode inner = operator_code(right.node().binary_operator());
    if (inner == OperatorCode::And) return Mode::And;
    if (inner == OperatorCode::Or) return Mode::Or;
  }
  return Mode::Plain;
}

// A version a narrowing replaced, to be read again once the right operand is done.
struct Remembered {
  SymbolIndex symbol;
  std::uint64_t version = 0;
  // Copied back only when the symbol got versions meanwhile (correlated and grouped symbols).
  bool only_if_grown = false;
  // The symbol's version count when it was remembered. undo compares it with the count at that
  // time: equal means that nothing was pushed, and a symbol marked only_if_grown is then skipped.
  std::size_t count = 0;
};

// One list of remembered versions; a symbol enters it at most once.
class RememberList {
 public:
  bool contains(SymbolIndex s) const { return std::find(symbols_.begin(), symbols_.end(), s) != symbols_.end(); }
  // Must run before the narrowing version is pushed, because it remembers the version visible now;
  // afterwards it would remember the narrowed one and undo would restore the wrong reading. It
  // does not check for duplicates, so callers ask contains first where a symbol can come up twice.
  void add(const AnalysisContext& ctx, SymbolIndex s, ScopeIndex scope, bool only_if_grown = false) {
    symbols_.push_back(s);
    entries_.push_back(Remembered{s, visible_version(ctx, s, scope), only_if_grown, ctx.symbol(s).versions.size()});
  }
  const std::vector<Remembered>& entries() const { return entries_; }

 private:
  std::vector<SymbolIndex> symbols_;
  std::vector<Remembered> entries_;
};

// Map insertions made for the right operand, taken back after it.
struct FlagInsert {
  // The flags tell which maps really gained the target. undo erases just those, so an entry that
  // an enclosing condition had put there survives.
  FactTarget target;
  bool non_nil = false;
  bool truthy = false;
};
struct PathInsert {
  FactTarget target;
  bool non_nil = false;
  bool truthy = false;
  bool narrowed = false;
  bool excluded = false;
};

// A type fact without a type pushes nothing and returns empty. The caller has to remember the
// symbol's visible version first, since the pushed version hides it.
std::optional<std::uint64_t> push_fact_version(AnalysisContext& ctx, const NarrowingHooks& hooks,
                                               const ConditionFact& fact, ScopeIndex scope) {
  switch (fact.kind) {
    case CondFactKind::NonNil: return push_non_nil_version(ctx, fact.symbol, scope);
    case CondFactKind::Truthy: return hooks.push_truthy_version(ctx, fact.symbol, scope);
    case CondFactKind::TypeIs:
      if (!fact.type) return std::nullopt;
      return hooks.push_narrowed_version(ctx, fact.symbol, *fact.type, scope);
    case CondFactKind::TypeIsNot:
      if (!fact.type) return std::nullopt;
      return hooks.push_excluded_version(ctx, fact.symbol, *fact.type, scope);
  }
  return std::nullopt;
}

// The symbol a reference reads, through non-nil, truthy and class views.
std::optional<SymbolIndex> viewed_symbol(const AnalysisData& data, ExprId id) {
  // Each step peels one view off, so TruthyView around NonNilView around a reference to x gives x
  // on the third step. Any other expression, a type narrowing included, ends the search with no
  // symbol, and the count bounds the walk.
  for (int steps = 0; steps < 64; ++steps) {
    const Expr& e = data.expr(id);
    if (const auto* ref = e.as<Expr::SymbolRef>()) return ref->symbol;
    if (const auto* v = e.as<Expr::NonNilView>()) id = v->inner;
    else if (const auto* v = e.as<Expr::TruthyView>()) id = v->inner;
    else if (const auto* v = e.as<Expr::ClassNarrow>()) id = v->inner;
    else return std::nullopt;
  }
  return std::nullopt;
}

// The whole path must match: a fact on `a.b` fits the expression `a.b`, but neither `a` nor
// `a.b.c`.
bool is_path_subject(const AnalysisData& data, ExprId expr, const std::vector<PathFact>& paths) {
  if (paths.empty()) return false;
  const std::optional<SymbolPath> path = expr_symbol_path(data, expr);
  if (!path) return false;
  for (const PathFact& fact : paths)
    if (fact.base == path->root && fact.path == path->names) return true;
  return false;
}

// Handles one `and` or `or` whose left operand is already lowered. It collects what that operand
// proves, applies it to the shared scope facts and symbol versions, lowers the right operand under
// it, marks the expressions this appended, and takes the changes back. The facts go into the same
// scope rather than a new one, so skipping undo would leak them into the code after the operator.
class AndOrLowering {
 public:
  // The two fact lists are filled by member functions that read the context, hooks, scope,
  // polarity and left operand. Members are initialised in declaration order, so those five must
  // stay declared above the lists.
  AndOrLowering(AnalysisContext& ctx, ScopeIndex scope, Mode mode, const AstExpr& left, const AstExpr& right)
      : ctx_(ctx), hooks_(narrowing_hooks(ctx)), scope_(scope), polarity_(mode == Mode::And), left_(left),
        right_(right), symbol_facts_(first_symbol_facts()), path_facts_(first_path_facts()) {}
  // In line: out of line, the teardown of lists that are nearly always empty cost a
  // frame of its own per operator.
  [[gnu::always_inline]] ~AndOrLowering() = default;
  AndOrLowering(const AndOrLowering&) = delete;
  AndOrLowering& operator=(const AndOrLowering&) = delete;

  ExprId run() {
    gather();
    // Without facts, applying and undoing change nothing.
    const bool has_facts = own_fact_ || !symbol_facts_.empty() || !path_facts_.empty();
    if (has_facts) {
      u_.emplace();
      apply();
    }
    // Taken after apply and, below, before undo, so that the range covers the right operand's
    // expressions alone and not any that narrowing or restoring appends.
    const std::size_t before = ctx_.exprs.size();
    const ExprId rhs = lower_right();
    const std::size_t after = ctx_.exprs.size();
    mark_appended(before, after);
    if (has_facts) undo();
    return rhs;
  }

 private:
  // A name or a literal holds no condition of its own, and stores nothing in the cells.
  ExprId lower_right() {
    if (!ChainShortcuts::keep_condition_cells || right_.kind() == AstExpr::Kind::Literal ||
        (right_.kind() == AstExpr::Kind::Var && right_.node().kind() == syntax::SyntaxKind::NameRef))
      return lower_value(ctx_, right_, scope_);
    const KeptConditionCells kept(ctx_.narrowing_state);
    return lower_value(ctx_, right_, scope_);
  }

  // The condition's own facts, made where the lists stay: a list moved in and the empty
  // one it replaced cost more than the asking.
  std::vector<ConditionFact> first_symbol_facts() const {
    if (!polarity_) return hooks_.falsy_condition_facts(ctx_, left_, scope_);
    if (auto cached = hooks_.condition_facts_lookup(ctx_, left_, scope_)) return std::move(*cached);
    std::vector<ConditionFact> facts = hooks_.compute_condition_facts(ctx_, left_, scope_);
    // Stored before gather adds the facts from calls, so this entry holds what
    // compute_condition_facts returned and no more.
    hooks_.condition_facts_store(ctx_, left_, scope_, facts);
    return facts;
  }
  std::vector<PathFact> first_path_facts() const {
    return polarity_ ? hooks_.truthy_path_facts(ctx_, left_, scope_) : hooks_.falsy_path_facts(ctx_, left_, scope_);
  }

  // The rest of what the left operand says, after the facts of first_symbol_facts and
  // first_path_facts.
  void gather() {
    // The order sets precedence: apply pushes a version only for the first fact about a symbol, so
    // the condition's own facts win over those of narrowing calls, and these over guard calls.
    absorb(hooks_.narrow_call_arguments(ctx_, left_, scope_, polarity_));
    absorb(hooks_.guard_facts_for_call(ctx_, left_, scope_, polarity_));
    own_fact_ = polarity_ ? hooks_.true_side_fact(ctx_, left_, scope_) : hooks_.false_side_fact(ctx_, left_, scope_);
    if (polarity_) flavors_ = hooks_.and_chain_flavor_set(ctx_, left_, scope_);

    SecretFactsRef secrets = hooks_.cached_condition_facts(ctx_, left_, scope_, polarity_);
    // A miss is computed and stored under the same polarity, as the true and false sides of one
    // condition can prove different things. The range is recorded below even if no symbol or path
    // fact exists.
    if (!secrets) {
      secrets = hooks_.walk_secret_context(ctx_, left_, scope_, polarity_);
      hooks_.store_condition_facts(ctx_, left_, scope_, polarity_, secrets);
    }
    const TextRange range = node_range_in_line(right_.node());
    hooks_.record_secret_range(ctx_, secrets, scope_, range.start, range.end);

    // The own fact's symbol goes first, and a symbol named by several facts is listed once, so the
    // later passes over this list handle it once.
    if (own_fact_) fact_symbols_.push_back(own_fact_->symbol);
    for (const ConditionFact& f : symbol_facts_)
      if (!is_fact_symbol(f.symbol)) fact_symbols_.push_back(f.symbol);
  }

  // Appended in order; most conditions name no narrowing or guard call, and their lists
  // are empty.
  [[gnu::always_inline]] void absorb(FactLists&& lists) {
    if (!lists.symbols.empty())
      for (ConditionFact& f : lists.symbols) symbol_facts_.push_back(std::move(f));
    if (!lists.paths.empty())
      for (PathFact& f : lists.paths) path_facts_.push_back(std::move(f));
  }

  bool is_fact_symbol(SymbolIndex s) const {
    return std::find(fact_symbols_.begin(), fact_symbols_.end(), s) != fact_symbols_.end();
  }
  bool is_own(SymbolIndex s) const { return own_fact_ && own_fact_->symbol == s; }
  bool is_related(SymbolIndex s) const {
    return std::find(u_->related.begin(), u_->related.end(), s) != u_->related.end();
  }

  void apply() {
    // Has to come first. A truth link counts only while its symbol is still at the version the
    // link names, and the versions pushed below for the fact symbols would make that comparison
    // fail.
    apply_truth_links();
    if (own_fact_) {
      u_->own_list.add(ctx_, own_fact_->symbol, scope_);
      push_fact_version(ctx_, hooks_, *own_fact_, scope_);
    }
    for (const ConditionFact& f : symbol_facts_) {
      // One version per symbol: later facts about it push none, though apply_flag_facts still
      // looks at them.
      if (u_->fact_list.contains(f.symbol) || (is_own(f.symbol) && u_->own_list.contains(f.symbol))) continue;
      u_->fact_list.add(ctx_, f.symbol, scope_);
      push_fact_version(ctx_, hooks_, f, scope_);
    }
    apply_related();
    apply_path_facts();
    if (own_fact_) take_narrowed_entries();
    apply_flag_facts();
    apply_correlated();
    apply_grouped();
  }

  // Symbols whose truthiness goes with a fact symbol's (truth links of the scope chain).
  void apply_truth_links() {
    if (ctx_.facts.truth_links.empty()) return;
    std::vector<SymbolIndex> truthy;
    if (own_fact_ && own_fact_->kind == CondFactKind::Truthy) truthy.push_back(own_fact_->symbol);
    for (const ConditionFact& f : symbol_facts_)
      if (f.kind == CondFactKind::Truthy) truthy.push_back(f.symbol);
    for (SymbolIndex s : truthy) {
      // Read once, before linked symbols are narrowed. A link made for version 1 of this symbol is
      // ignored once version 2 is visible, and the linked symbol must likewise still be at its
      // recorded version, so assigning either one breaks the link.
      const std::uint64_t visible = visible_version(ctx_, s, scope_);
      std::optional<ScopeIndex> current = scope_;
      for (std::size_t steps = 0; current && steps <= ctx_.scopes.size(); ++steps) {
        if (auto it = ctx_.facts.truth_links.find(*current); it != ctx_.facts.truth_links.end()) {
          // Copied: pushing versions below does not touch the links, but keep no reference across appends.
          const std::vector<TruthLink> links = it->second;
          for (const TruthLink& link : links) {
            if (link.symbol != s || link.version != visible) continue;
            if (visible_version(ctx_, link.linked, scope_) != link.linked_version) continue;
            // A symbol with a fact of its own is narrowed by that fact, and one already in the
            // list was narrowed through a nearer or earlier link.
            if (is_fact_symbol(link.linked) || u_->link_list.contains(link.linked)) continue;
            u_->link_list.add(ctx_, link.linked, scope_);
            hooks_.push_truthy_version(ctx_, link.linked, scope_);
          }
        }
        const Scope* sc = ctx_.scopes.find(current->value());
        current = sc ? sc->parent : std::nullopt;
      }
    }
  }

  void apply_related() {
    // Related symbols become truthy when the fact is Truthy and non-nil for the other kinds let
    // through. TypeIsNot is kept out by the callers below, because ruling out one type does not
    // rule out nil.
    auto visit = [&](SymbolIndex fact_symbol, bool truthy) {
      for (SymbolIndex r : hooks_.related_symbols(ctx_, fact_symbol)) {
        if (r.is_global() || is_fact_symbol(r) || u_->related_list.contains(r)) continue;
        u_->related.push_back(r);
        u_->related_list.add(ctx_, r, scope_);
        if (truthy) hooks_.push_truthy_version(ctx_, r, scope_);
        else push_non_nil_version(ctx_, r, scope_);
      }
    };
    if (own_fact_ && own_fact_->kind != CondFactKind::TypeIsNot)
      visit(own_fact_->symbol, own_fact_->kind == CondFactKind::Truthy);
    for (const ConditionFact& f : symbol_facts_)
      if (f.kind != CondFactKind::TypeIsNot) visit(f.symbol, f.kind == CondFactKind::Truthy);
  }

  void apply_path_facts() {
    ScopeFacts& facts = ctx_.facts;
    for (const PathFact& f : path_facts_) {
      FactTarget target = FactTarget::path(f.base, f.path);
      PathInsert insert{target};
      if (f.kind == CondFactKind::TypeIsNot) {
        auto& excluded = facts.excluded_types[scope_];
        // Leaving before the insert is recorded means undo will not erase an exclusion that was
        // there already.
        if (excluded.contains(target) || !f.type) continue;
        excluded.emplace(target, *f.type);
        insert.excluded = true;
      } else {
        auto& non_nil = facts.non_nil[scope_];
        if (non_nil.contains(target)) continue;
        non_nil.insert(target);
        insert.non_nil = true;
        if (f.kind == CondFactKind::Truthy) insert.truthy = facts.truthy[scope_].insert(target).second;
        if (f.kind == CondFactKind::TypeIs && f.type)
          insert.narrowed = facts.narrowed_types[scope_].emplace(target, *f.type).second;
      }
      u_->path_inserts.push_back(std::move(insert));
    }
  }

  // The own symbol's narrowed name version and narrowed type of this scope step aside.
  void take_narrowed_entries() {
    // lower_name reads the narrowed version and type kept for this scope and symbol ahead of the
    // visible version. Left in place, they would hide the version just pushed for the own fact, so
    // both are set aside here and put back by undo.
    ScopeFacts& facts = ctx_.facts;
    const SymbolIndex s = own_fact_->symbol;
    if (auto it = facts.narrowed_versions.find({scope_, s}); it != facts.narrowed_versions.end()) {
      u_->taken_version = it->second;
      facts.narrowed_versions.erase(it);
    }
    if (auto types = facts.narrowed_types.find(scope_); types != facts.narrowed_types.end()) {
      if (auto it = types->second.find(FactTarget::symbol(s)); it != types->second.end()) {
        u_->taken_type = it->second;
        types->second.erase(it);
      }
    }
  }

  void insert_flags(SymbolIndex s, bool truthy) {
    ScopeFacts& facts = ctx_.facts;
    const FactTarget target = FactTarget::symbol(s);
    FlagInsert insert{target};
    insert.non_nil = facts.non_nil[scope_].insert(target).second;
    if (truthy) {
      insert.truthy = facts.truthy[scope_].insert(target).second;
      if (insert.truthy && !s.is_global() && ctx_.symbol(s).versions.size() == 1)
        facts.truthy_before_assignment.insert(s);
    }
    // Nothing is noted when both flags were already set, so a second fact about the same symbol
    // cannot make undo erase more than the first one added.
    if (insert.non_nil || insert.truthy) u_->flag_inserts.push_back(std::move(insert));
  }

  void apply_flag_facts() {
    // The comparison rests on the order in which CondFactKind declares its kinds: those up to
    // Truthy set flags, the rest do not. Reordering that enum would change which facts reach the
    // flag maps.
    if (own_fact_ && own_fact_->kind <= CondFactKind::Truthy)
      insert_flags(own_fact_->symbol, own_fact_->kind == CondFactKind::Truthy);
    for (const ConditionFact& f : symbol_facts_)
      if (f.kind <= CondFactKind::Truthy) insert_flags(f.symbol, f.kind == CondFactKind::Truthy);
  }

  void apply_correlated() {
    const auto& correlated = ctx_.ir_state.correlated_returns;
    for (SymbolIndex s : fact_symbols_) {
      if (!correlated.empty()) {
        if (auto it = correlated.find(s); it != correlated.end()) {
          for (const auto& [index, linked] : it->second.results) {
            if (linked == s || linked.is_global() || u_->correlated_list.contains(linked)) continue;
            // Remembered before the hook below narrows anything, and marked only_if_grown since it
            // is not yet known whether this symbol will get a version at all.
            u_->correlated_list.add(ctx_, linked, scope_, true);
          }
        }
      }
      hooks_.narrow_correlated_symbols(ctx_, s, scope_);
    }
  }

  // Looks at the source of the visible version, so a symbol assigned again since the overloaded
  // call no longer counts.
  bool defined_by_overload_return(SymbolIndex s) const {
    const SymbolVersion& v = ctx_.version(s, visible_version(ctx_, s, scope_));
    return v.source && ctx_.expr(*v.source).kind() == ExprKind::OverloadReturn;
  }

  void narrow_grouped(SymbolIndex s) {
    if (s.is_global() || is_fact_symbol(s) || is_related(s) || u_->grouped_list.contains(s)) return;
    if (defined_by_overload_return(s)) return;
    const FactTarget target = FactTarget::symbol(s);
    if (ctx_.facts.non_nil[scope_].insert(target).second) u_->flag_inserts.push_back(FlagInsert{target, true, false});
    // The order matters: the visible version is saved, then hidden by the non-nil one pushed next.
    u_->grouped_list.add(ctx_, s, scope_, true);
    push_non_nil_version(ctx_, s, scope_);
  }

  // With a group of a, b and c and a fact on a, both b and c turn non-nil for the right operand.
  // The symbols related to each are then narrowed too, one step deep, and not again when a second
  // fact symbol reaches the same group.
  void apply_grouped() {
    if (ctx_.symbol_groups.empty()) return;
    for (SymbolIndex s : fact_symbols_) {
      // Copied: the groups are not changed here, but hold no reference across appends.
      const std::vector<std::vector<SymbolIndex>> groups = ctx_.symbol_groups;
      for (const std::vector<SymbolIndex>& group : groups) {
        if (std::find(group.begin(), group.end(), s) == group.end()) continue;
        for (SymbolIndex other : group) {
          if (other == s) continue;
          const bool was_grouped = u_->grouped_list.contains(other);
          narrow_grouped(other);
          if (was_grouped || !u_->grouped_list.contains(other)) continue;
          for (SymbolIndex r : hooks_.related_symbols(ctx_, other)) narrow_grouped(r);
        }
      }
    }
  }

  void mark_appended(std::size_t before, std::size_t after) {
    // The left operand may decide the result alone, so all that the right operand appended is
    // conditional. The range is half open: 10 and 13 mark 10, 11 and 12.
    ctx_.conditional_exprs.insert_range(before, after);
    if (!fact_symbols_.empty() || !path_facts_.empty()) {
      for (std::size_t i = before; i < after; ++i) {
        const Expr& e = ctx_.exprs[i];
        if (const auto* call = e.as<Expr::Call>()) {
          const std::optional<SymbolIndex> s = viewed_symbol(ctx_, call->callee);
          // In `f and f()` the callee is a view around a reference to f, so the views are looked
          // through before the symbol is compared. The set holds the callee's id, not the call's.
          if ((s && is_fact_symbol(*s)) || is_path_subject(ctx_, call->callee, path_facts_))
            ctx_.guarded_callees.insert(call->callee);
          continue;
        }
        std::optional<ExprId> receiver;
        if (const auto* access = e.as<Expr::FieldAccess>()) receiver = access->receiver;
        else if (const auto* index = e.as<Expr::BracketIndex>()) receiver = index->receiver;
        if (!receiver) continue;
        // Accesses are matched against the own fact's symbol alone, while callees above are
        // matched against every fact symbol; path facts count for both. In `x and x.y` the id
        // stored is that of the access, not of its receiver.
        const std::optional<SymbolIndex> s = own_fact_ ? viewed_symbol(ctx_, *receiver) : std::nullopt;
        if ((s && is_own(*s)) || is_path_subject(ctx_, *receiver, path_facts_)) ctx_.guarded_accesses.insert(ExprId(i));
      }
    }
    if (!flavors_.empty()) {
      const TextRange range = node_range(right_.node());
      ctx_.flavor_guarded_ranges.push_back(FlavorRange{range.start, range.end, flavors_});
      const core::FlavorSet in_force = flavors_ & flavors_in_force(ctx_, scope_, range.start);
      for (std::size_t i = before; i < after; ++i) {
        // An operator nested in the right operand has run already and may have left a set for the
        // same expression. Both conditions hold there, so the sets are intersected: {A, B} from
        // the inner one and {B} here leave {B}.
        auto [it, fresh] = ctx_.expr_flavors.try_emplace(ExprId(i), in_force);
        if (!fresh) it->second &= in_force;
      }
    }
  }

  // Map entries are erased, while versions are not removed: a new version that refers to the
  // remembered one is appended, so ids handed out while lowering the right operand stay valid.
  void undo() {
    ScopeFacts& facts = ctx_.facts;
    for (const PathInsert& p : u_->path_inserts) {
      if (p.non_nil) facts.non_nil[scope_].erase(p.target);
      if (p.truthy) facts.truthy[scope_].erase(p.target);
      if (p.narrowed) facts.narrowed_types[scope_].erase(p.target);
      if (p.excluded) facts.excluded_types[scope_].erase(p.target);
    }
    for (const FlagInsert& f : u_->flag_inserts) {
      if (f.non_nil) facts.non_nil[scope_].erase(f.target);
      if (f.truthy) facts.truthy[scope_].erase(f.target);
    }
    if (u_->taken_version) facts.narrowed_versions.insert_or_assign({scope_, own_fact_->symbol}, *u_->taken_version);
    if (u_->taken_type)
      facts.narrowed_types[scope_].insert_or_assign(FactTarget::symbol(own_fact_->symbol), *u_->taken_type);
    // The lists run in the reverse of the order in which apply filled them. If a symbol was
    // remembered at version 2 by the fact list and at 5 by the correlated list, 5 is restored
    // first and 2 last, so the reading from before the operator is the one left visible.
    for (const RememberList* list : {&u_->grouped_list, &u_->correlated_list, &u_->related_list, &u_->fact_list,
                                     &u_->own_list, &u_->link_list}) {
      const std::vector<Remembered>& entries = list->entries();
      for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->only_if_grown && ctx_.symbol(it->symbol).versions.size() == it->count) continue;
        add_reference_version(ctx_, it->symbol, it->version, scope_);
      }
    }
  }

  AnalysisContext& ctx_;
  const NarrowingHooks& hooks_;
  ScopeIndex scope_;
  bool polarity_;
  AstExpr left_;
  AstExpr right_;

  std::vector<ConditionFact> symbol_facts_;
  std::vector<PathFact> path_facts_;
  std::optional<ConditionFact> own_fact_;
  core::FlavorSet flavors_;
  std::vector<SymbolIndex> fact_symbols_;

  // What applying the facts changed, to be taken back: only made when there are facts.
  struct Undo {
    std::vector<SymbolIndex> related;
    RememberList link_list, own_list, fact_list, related_list, correlated_list, grouped_list;
    std::vector<PathInsert> path_inserts;
    std::vector<FlagInsert> flag_inserts;
    std::optional<std::uint64_t> taken_version;
    std::optional<core::ValueType> taken_type;
  };
  // Engaged by run only when there are facts. Whatever dereferences it must therefore be reached
  // from apply or undo; mark_appended runs in either case and does not touch it.
  std::optional<Undo> u_;
};

// Out of line: the record of undo lists is large, and keeping it out of
// lower_binary's frame keeps each level of a long left-nested chain small.
[[gnu::noinline]] ExprId lower_and_or(AnalysisContext& ctx, ScopeIndex scope, Mode mode, const AstExpr& left,
                                      const AstExpr& right) {
  return AndOrLowering(ctx, scope, mode, left, right).run();
}

// These three give no operator site: None has no operator to point at, and Not and Len are unary.
bool is_real_operator(OperatorCode op) {
  return op != OperatorCode::None && op != OperatorCode::Not && op != OperatorCode::Len;
}

// A binary node read in one pass over its children (a pass per question would cost as
// much as the operator's entry): the expression children when there are exactly two,
// and the first operator token with its range. Filled where the caller reads it, so
// no finished record is copied out.
struct BinaryParts {
  std::optional<AstExpr> left;
  std::optional<AstExpr> right;
  std::optional<syntax::Operator> op;
  std::optional<TextRange> op_range;
};

// False unless the node has exactly two expression children.
bool read_binary_parts(const SyntaxNode& node, BinaryParts& out) {
  for (syntax::SyntaxElement e : node.children()) {
    // Operators are tokens: no node kind is one.
    if (e.is_token()) {
      if (!out.op) {
        const syntax::SyntaxToken token = e.as_token();
        // The assignment is also the test: a token that is no operator leaves `op` empty and the
        // search goes on, and once an operator is found later tokens are not looked at.
        if ((out.op = syntax::binary_operator_code(token.kind()))) out.op_range = token.text_range();
      }
      continue;
    }
    std::optional<AstExpr> x = AstExpr::cast(e.as_node());
    if (!x) continue;
    // A third expression child makes the node unusable. The first found fills `left` and the next
    // `right`, so a set `right` also proves that `left` is set.
    if (out.right) return false;
    (out.left ? out.right : out.left) = x;
  }
  return out.right.has_value();
}

}  // namespace

// The left operand is lowered first, under the facts already in force, and its expressions fall
// outside the range marked conditional for this operator. In `a and b and c` the left operand is
// `a and b`, so recursion goes down the left side and c is lowered under what both prove. A node
// without exactly two operands becomes Unknown and its children are not lowered.
ExprId lower_binary(AnalysisContext& ctx, SyntaxNode node, ScopeIndex scope) {
  BinaryParts parts;
  if (!read_binary_parts(node, parts)) return ctx.push_expr(Expr::Unknown{});
  const ExprId lhs = lower_value(ctx, *parts.left, scope);
  const OperatorCode op = operator_code(parts.op);
  const Mode mode = mode_of(op, *parts.right);
  ExprId rhs;
  if (mode == Mode::Plain) {
    rhs = lower_value(ctx, *parts.right, scope);
  } else {
    rhs = lower_and_or(ctx, scope, mode, *parts.left, *parts.right);
  }
  const ExprId id = ctx.push_expr(Expr::Binary{op, lhs, rhs});
  if (is_real_operator(op)) {
    // node_range's answer, read in line: every operator records its site.
    const TextRange range = node_range_in_line(node);
    const TextRange op_range = parts.op_range.value_or(range);
    ctx.binary_op_sites.push_back(BinaryOpSite{id, range.start, range.end, op_range.start, op_range.end});
  }
  return id;
}

}  // namespace orvane::engine::analysis::ir
