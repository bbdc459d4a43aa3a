// Merging repeated secret findings of one value, and the guard paths of a range.
#include "engine/diagnostics/secret_values.hpp"

#include "engine/diagnostics/rule_registry.hpp"

#include <algorithm>
#include <map>
#include <numeric>
#include <tuple>

#include "engine/analysis/names.hpp"
#include "engine/analysis/narrowing/secret_context.hpp"
#include "engine/analysis/scope_locator.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::engine::diagnostics {

namespace {

using analysis::AnalysisData;
using analysis::Expr;
using analysis::ExprId;
using analysis::SecretKeyPath;
using analysis::SecretKeySymbol;
using analysis::SecretValueKey;
using analysis::TextSize;

// Folds repeated findings about one value into the first of them, and names the values a range
// uses. group_secret_findings visits findings in source order: one joins a group when key and code
// match, it starts inside the group's region and the path was not written since the group's last
// use; otherwise it opens its own. `first` is the index of the finding that stays and carries the
// count, which check_file then reports. secret_guard_paths starts from the unmerged findings and
// turns their expressions back into dotted names.
struct SecretGroup {
  SecretValueKey key;
  std::string_view code;
  std::size_t first = 0;
  TextSize region_start = 0;
  TextSize region_end = 0;
  TextSize last_position = 0;
};

// Findings whose key is of another kind are neither merged nor counted; they are kept as they are.
bool groups_by_key(const SecretValueKey& key) {
  return std::holds_alternative<SecretKeySymbol>(key) || std::holds_alternative<SecretKeyPath>(key);
}

bool is_and_or_keyword(syntax::SyntaxKind kind) {
  return kind == syntax::SyntaxKind::AndKeyword || kind == syntax::SyntaxKind::OrKeyword;
}

// Where a group started at `offset` ends: the enclosing block's end, or the end of
// the right operand of `and`/`or` the use sits in.
TextSize region_end_of(const syntax::SyntaxTree& tree, TextSize offset) {
  const syntax::TokenAtOffset at = tree.token_at_offset(offset);
  if (at.is_none()) return offset;
  const syntax::SyntaxToken token = at.kind == syntax::TokenAtOffset::Kind::Between ? at.right : at.left;
  syntax::TextRange current = token.text_range();
  std::optional<syntax::SyntaxNode> node = token.parent();
  while (node) {
    if (node->kind() == syntax::SyntaxKind::Block) {
      // A block without a range gives end 0, so no later finding falls in the region and nothing
      // joins the group.
      const auto range = node->text_range();
      return range ? range->end : 0;
    }
    if (node->kind() == syntax::SyntaxKind::BinaryExpression) {
      for (const syntax::SyntaxElement& child : node->children()) {
        if (!child.is_token()) continue;
        const syntax::SyntaxToken t = child.as_token();
        // `current` is still the child climbed out of, so an operator ending before it puts the
        // use in the right operand. That operand may be skipped at run time, so its use must not
        // stand for uses after it: in `a and f(hp, hp)` the second `hp` can join the first one's
        // group, an `hp` after the expression cannot.
        if (is_and_or_keyword(t.kind()) && t.text_range().end <= current.start) return current.end;
      }
    }
    current = node->text_range().value_or(syntax::TextRange{0, 0});
    node = node->parent();
  }
  return current.end;
}

// `count` leaves out the finding that is kept: three uses in one group give " (and 2 more uses
// below)".
std::string more_uses_suffix(std::size_t count) {
  if (count == 0) return "";
  if (count == 1) return " (and 1 more use below)";
  return " (and " + std::to_string(count) + " more uses below)";
}

// The key's root symbol is not written between the uses.
bool path_unchanged(const AnalysisData& data, const SecretValueKey& key, TextSize from, TextSize at) {
  return !analysis::narrowing::path_written_since(data, key, from, at, at);
}

}  // namespace

std::vector<SecretFinding> group_secret_findings(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree) {
  const AnalysisData& data = file;
  std::vector<SecretFinding> findings = collect_secret_findings(file, tree);
  // Sorting indices leaves `findings` in collection order, which the returned list keeps; equal
  // ranges stay in that order too.
  std::vector<std::size_t> order(findings.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return std::tie(findings[a].start, findings[a].end) < std::tie(findings[b].start, findings[b].end);
  });

  std::vector<std::size_t> merged(findings.size(), 0);
  std::vector<bool> suppressed(findings.size(), false);
  std::vector<SecretGroup> groups;
  // Groups by (key, code), newest last, so a search looks at its own candidates only.
  std::map<std::pair<std::size_t, std::string_view>, std::vector<std::size_t>> by_symbol;
  for (std::size_t i : order) {
    const SecretFinding& f = findings[i];
    const std::optional<SecretValueKey> key = analysis::narrowing::secret_value_key(data, f.expr);
    if (!key || !groups_by_key(*key)) continue;
    // Just the root symbol goes into the lookup, so `info.health` and `info.power` share
    // candidates; the full key is compared below.
    const std::size_t symbol = std::holds_alternative<SecretKeySymbol>(*key)
                                   ? std::get<SecretKeySymbol>(*key).symbol.value()
                                   : std::get<SecretKeyPath>(*key).symbol.value();
    std::vector<std::size_t>& candidates = by_symbol[{symbol, f.code->code}];
    bool absorbed = false;
    // Newest first, so a use joins the latest group that still covers it; an older group is tried
    // when that one's region has ended or its path was written.
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
      SecretGroup& g = groups[*it];
      if (!(g.key == *key) || f.start < g.region_start || f.start >= g.region_end) continue;
      if (!path_unchanged(data, g.key, g.last_position, f.start)) continue;
      ++merged[g.first];
      suppressed[i] = true;
      // The next write check starts from this use, as the stretch before it has just been checked.
      g.last_position = f.start;
      absorbed = true;
      break;
    }
    if (absorbed) continue;
    candidates.push_back(groups.size());
    // With uses at 10, 40 and 70, no writes between them and the first one's block ending at 60,
    // 40 is merged into 10 and 70 opens a new group.
    groups.push_back(SecretGroup{*key, f.code->code, i, f.start, region_end_of(tree, f.start), f.start});
  }

  std::vector<SecretFinding> kept;
  for (std::size_t i = 0; i < findings.size(); ++i) {
    if (suppressed[i]) continue;
    findings[i].message += more_uses_suffix(merged[i]);
    kept.push_back(std::move(findings[i]));
  }
  return kept;
}

void SecretValues::check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                              std::vector<Diagnostic>& out) const {
  for (SecretFinding& f : group_secret_findings(file, tree))
    push_diagnostic(*f.code, out, std::move(f.message), f.start, f.end);
}

std::optional<std::vector<std::string>> secret_guard_paths(const analysis::FileAnalysis& file,
                                                           const syntax::SyntaxTree& tree, TextSize start,
                                                           TextSize end) {
  const AnalysisData& data = file;
  const analysis::ScopeIndex scope = analysis::innermost_scope_at(data, start).value_or(analysis::ScopeIndex(0));
  std::vector<std::string> paths;
  for (const SecretFinding& f : collect_secret_findings(file, tree)) {
    if (f.start < start || f.end > end) continue;
    std::vector<std::string> names;
    ExprId e = f.expr;
    std::optional<analysis::SymbolIndex> root;
    // Peels narrowing wrappers and field accesses down to the symbol. Another kind of expression,
    // or a chain past 4096 steps, leaves `root` empty, and the finding gives no path.
    for (std::uint32_t guard = 0; guard < 4096; ++guard) {
      const Expr& node = data.expr(e);
      if (const auto* s = node.as<Expr::SameAs>()) {
        e = s->inner;
      } else if (const auto* v = node.as<Expr::NonNilView>()) {
        e = v->inner;
      } else if (const auto* t = node.as<Expr::TruthyView>()) {
        e = t->inner;
      } else if (const auto* fv = node.as<Expr::FalsyView>()) {
        e = fv->inner;
      } else if (const auto* c = node.as<Expr::ClassNarrow>()) {
        e = c->inner;
      } else if (const auto* w = node.as<Expr::WidenWith>()) {
        e = w->inner;
      } else if (const auto* x = node.as<Expr::NarrowExcludeType>()) {
        e = x->inner;
      } else if (const auto* b = node.as<Expr::NarrowByType>()) {
        e = b->inner;
      } else if (const auto* a = node.as<Expr::FieldAccess>()) {
        names.push_back(a->name);
        e = a->receiver;
      } else {
        if (const auto* ref = node.as<Expr::SymbolRef>()) root = ref->symbol;
        break;
      }
    }
    if (!root) continue;
    const std::string* name = data.symbol(*root).name.text();
    if (!name) continue;
    std::string text = *name;
    // The names were gathered from the last field inwards, so `info.health.current` is rebuilt
    // from "current", "health" in reverse.
    for (auto it = names.rbegin(); it != names.rend(); ++it) text += "." + *it;
    // The name must mean the same symbol at `start`: a guard placed there could not test a local
    // declared later inside the range.
    const std::optional<analysis::SymbolIndex> at =
        analysis::lookup_name_at(data, analysis::SymbolNameRef::name(*name), scope, start);
    if (at != root) continue;
    if (std::find(paths.begin(), paths.end(), text) == paths.end()) paths.push_back(std::move(text));
  }
  if (paths.empty()) return std::nullopt;
  return paths;
}

const DiagnosticRule& rule_secret_values() {
  static const SecretValues rule;
  return rule;
}

}  // namespace orvane::engine::diagnostics
