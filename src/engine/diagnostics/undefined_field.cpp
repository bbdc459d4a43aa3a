// Undefined field reads: most of the work decides when not to report (imprecise
// receivers, open tables, names tested in conditions, index types, globals).
#include "engine/diagnostics/undefined_field.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "engine/analysis/queries/display.hpp"
#include "engine/analysis/queries/display_memo.hpp"
#include "engine/analysis/table_predicates.hpp"
#include "engine/analysis/type_table_refs.hpp"
#include "engine/analysis/undefined_field_lookup.hpp"
#include "engine/diagnostics/code_table.hpp"
#include "engine/diagnostics/field_guards.hpp"
#include "engine/diagnostics/path_segment_count.hpp"
#include "engine/diagnostics/scope_at.hpp"
#include "engine/diagnostics/shared_nodes_by_kind.hpp"
#include "engine/diagnostics/shared_exprs_by_kind.hpp"
#include "engine/diagnostics/shared_name_lookups.hpp"
#include "syntax/ast.hpp"
#include "syntax/significant_tokens.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::engine::diagnostics {

using analysis::Expr;
using analysis::ExprId;
using analysis::SymbolIndex;
using analysis::TableIndex;
using core::TypeKind;
using core::ValueType;
using syntax::SyntaxKind;
using syntax::SyntaxNode;

namespace {

constexpr std::size_t kReceiverChainLimit = 64;

// Resolves name tokens to symbols with one scope index for the whole file and the pass's
// lookup memo.
class NameTokenSymbols {
 public:
  explicit NameTokenSymbols(const analysis::FileAnalysis& file) : names_(name_lookups(file)), scope_at_(file) {}
  std::optional<SymbolIndex> at(const syntax::SyntaxToken& name) const {
    const analysis::TextSize offset = name.text_range().start;
    return names_->at(name.text(), scope_at_(offset), offset);
  }

 private:
  const std::shared_ptr<NameLookups> names_;
  const ScopeAt scope_at_;
};

bool is_access_kind(SyntaxKind k) {
  return k == SyntaxKind::NameRef || k == SyntaxKind::DotAccess || k == SyntaxKind::MethodCall ||
         k == SyntaxKind::BracketAccess;
}

// The first Name token of the subtree in pre-order: a subtree's tokens are one run of the
// token array, so it is the run's first Name.
std::optional<syntax::SyntaxToken> first_name_token(const SyntaxNode& node) {
  const std::optional<syntax::TokenSpan> span = syntax::subtree_token_span(node);
  if (!span) return std::nullopt;
  const syntax::TokenTable tokens = node.tree().tokens();
  for (std::uint32_t i = span->first; i <= span->last; ++i)
    if (tokens.kind(i) == SyntaxKind::Name) return syntax::SyntaxToken(&node.tree(), i);
  return std::nullopt;
}

// The node's one Name token when its children are tokens only and one of them is a Name (a
// plain name reference): a path of one segment, and that token is its first name.
std::optional<syntax::SyntaxToken> lone_name_token(const syntax::SyntaxTree& tree, std::uint32_t node) {
  const syntax::NodeRecord& record = tree.node_record(node);
  const auto& children = tree.children();
  std::optional<std::uint32_t> name;
  for (std::uint32_t i = 0; i < record.children_len; ++i) {
    const syntax::ChildEntry entry = children[record.children_start + i];
    if (!entry.is_token()) return std::nullopt;
    if (tree.token_kind(entry.index()) != SyntaxKind::Name) continue;
    if (name) return std::nullopt;
    name = entry.index();
  }
  if (!name) return std::nullopt;
  return syntax::SyntaxToken(&tree, *name);
}

ExprId through_same_as(const analysis::FileAnalysis& file, ExprId e) {
  for (std::size_t step = 0; step <= file.exprs.size(); ++step) {
    const auto* same = file.expr(e).as<Expr::SameAs>();
    if (!same) break;
    e = same->inner;
  }
  return e;
}

// The table a private local's first value makes, when it qualifies for the local report.
std::optional<TableIndex> private_local_table(const analysis::FileAnalysis& file, SymbolIndex symbol) {
  const analysis::Symbol& sym = file.symbol(symbol);
  if (sym.versions.empty() || !sym.versions.front().source) return std::nullopt;
  const ExprId value = through_same_as(file, *sym.versions.front().source);
  const Expr& node = file.expr(value);
  std::optional<TableIndex> table;
  if (const auto* ctor = node.as<Expr::TableConstructor>()) {
    table = ctor->table;
  } else if (node.as<Expr::Call>()) {
    if (const auto it = file.call_tables.find(value); it != file.call_tables.end()) table = it->second;
  }
  if (!table || table->is_global()) return std::nullopt;
  const std::optional<TableIndex> addon = file.addon_table  ? file.addon_table
                                               : file.shared ? file.store().addon_table_idx
                                                             : std::nullopt;
  if (table == addon) return std::nullopt;
  const analysis::TableInfo& info = file.table(*table);
  if (info.name || info.fields.empty() || info.key_type || info.value_type || !info.parents.empty()) return std::nullopt;
  if (info.call_signature || info.base || info.extends || info.call_via_metamethod) return std::nullopt;
  if (info.callable || info.kind != analysis::model::TABLE_NOT_ENUM || info.stub_mark) return std::nullopt;
  return table;
}

// A table of the receiver chain (the receiver, the views around it, the receivers of
// its own field reads) leaves its fields open.
bool receiver_is_open(const analysis::FileAnalysis& file, ExprId receiver) {
  ExprId e = receiver;
  for (std::size_t seen = 0; seen < kReceiverChainLimit; ++seen) {
    std::optional<ValueType> fresh;
    if (const std::optional<ValueType>& type = analysis::queries::expr_display_type_view(file, e, fresh)) {
      std::vector<TableIndex> tables;
      analysis::collect_type_table_refs(*type, tables);
      for (const TableIndex t : tables)
        if (analysis::table_has_open_fields(file, t)) return true;
    }
    const Expr& node = file.expr(e);
    if (const auto* s = node.as<Expr::SameAs>()) e = s->inner;
    else if (const auto* n = node.as<Expr::NonNilView>()) e = n->inner;
    else if (const auto* t = node.as<Expr::TruthyView>()) e = t->inner;
    else if (const auto* f = node.as<Expr::FieldAccess>()) e = f->receiver;
    else break;
  }
  return false;
}

std::string describe_receiver(const analysis::FileAnalysis& file, const ValueType& receiver_type, TableIndex table) {
  if (receiver_type.is(TypeKind::String) ||
      (receiver_type.is(TypeKind::Union) && analysis::string_methods_table(file, ValueType::string()) == table))
    return "type 'string'";
  if (receiver_type.is(TypeKind::Intersection))
    return "type '" + analysis::queries::type_to_text(file, receiver_type, 1) + "'";
  if (const std::optional<std::string>& name = file.table(table).name) return "class '" + *name + "'";
  return "type '" + analysis::queries::type_to_text(file, ValueType::table(table), 1) + "'";
}

}  // namespace

analysis::IdSet<SymbolIndex> private_local_tables(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree) {
  const NameTokenSymbols symbols(file);
  analysis::IdSet<SymbolIndex> candidates;
  analysis::IdSet<SymbolIndex> referenced;
  const std::shared_ptr<const NodesByKind> by_kind = nodes_by_kind(tree);
  for (const std::uint32_t index : by_kind->of(SyntaxKind::LocalAssignStatement)) {
    const SyntaxNode node(&tree, index);
    const std::optional<SyntaxNode> names = node.name_list();
    const std::optional<SyntaxNode> values = node.child_node_of_kind(SyntaxKind::ExpressionList);
    if (!names || !values) continue;
    const std::vector<syntax::AstExpr> exprs = values->child_expressions();
    std::size_t i = 0;
    for (const syntax::SyntaxElement e : names->children()) {
      if (!e.is_token() || e.kind() != SyntaxKind::Name) continue;
      const std::size_t position = i++;
      if (position >= exprs.size()) break;
      const SyntaxKind value = exprs[position].node().kind();
      const bool makes_table =
          value == SyntaxKind::TableConstructor ||
          ((value == SyntaxKind::FunctionCall || value == SyntaxKind::MethodCall) && !file.call_tables.empty());
      if (!makes_table) continue;
      const std::optional<SymbolIndex> symbol = symbols.at(e.as_token());
      if (symbol && !symbol->is_global() && file.symbol(*symbol).versions.size() == 1) candidates.insert(*symbol);
    }
  }
  if (candidates.empty()) return candidates;
  // Only a name spelled like a candidate can resolve to one: the others need no lookup.
  std::unordered_set<std::string_view> candidate_names;
  for (const SymbolIndex s : candidates)
    if (const std::string* name = file.symbol(s).name.text()) candidate_names.insert(*name);
  // Uses only decide membership, so the kinds are taken one after another.
  for (const SyntaxKind kind : {SyntaxKind::NameRef, SyntaxKind::DotAccess, SyntaxKind::MethodCall,
                                SyntaxKind::BracketAccess}) {
    for (const std::uint32_t index : by_kind->of(kind)) {
      const SyntaxNode node(&tree, index);
      const std::optional<SyntaxNode> parent = node.parent();
      if (parent && is_access_kind(parent->kind())) continue;
      std::optional<syntax::SyntaxToken> name = lone_name_token(tree, index);
      const bool lone = name.has_value();
      if (!lone) name = first_name_token(node);
      if (!name || !candidate_names.contains(name->text())) continue;
      // Only a path of one segment uses the name itself; counted after the cheaper name test.
      if (!lone && static_path_segment_count_up_to(node, 2) != 1) continue;
      if (const std::optional<SymbolIndex> symbol = symbols.at(*name)) referenced.insert(*symbol);
    }
  }
  std::erase_if(candidates, [&](SymbolIndex s) { return referenced.contains(s); });
  return candidates;
}

void UndefinedField::check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                                std::vector<Diagnostic>& out) const {
  // Both walk the whole tree and matter only for a read about to be reported: most files
  // have none, so they are built at the first.
  std::optional<analysis::IdSet<SymbolIndex>> private_locals;
  std::optional<GuardedOffsets> guarded;
  analysis::CalleeSetCache callees;

  const std::shared_ptr<const ExprsByKind> by_kind = exprs_by_kind(file);
  // One list for every read's candidates: nearly every read has some, and a list of its own
  // would be made and freed each time.
  std::vector<TableIndex> candidates;
  for (const ExprId id : by_kind->of(analysis::ExprKind::FieldAccess)) {
    const auto* access = file.expr(id).as<Expr::FieldAccess>();
    if (!access->name_range) continue;
    std::optional<ValueType> receiver_type_fresh;
    const std::optional<ValueType>& receiver_type = analysis::queries::expr_display_type_view(file, access->receiver, receiver_type_fresh);
    if (!receiver_type) continue;
    if (!callees && receiver_type->is(TypeKind::String)) {
      // The lookup's set of callees, which it would make from every expression at its first
      // string receiver, made from the grouped calls.
      callees.emplace();
      const auto calls = by_kind->of(analysis::ExprKind::Call);
      // Sized once: a file's calls would otherwise grow the set through every doubling.
      callees->reserve(calls.size());
      for (const ExprId call : calls)
        callees->insert(file.expr(call).as<Expr::Call>()->callee);
    }
    if (!analysis::undefined_field_candidates_into(file, *receiver_type, access->receiver, id, callees, candidates))
      continue;
    // Most reads name a field their tables have: that test goes before the walk up the
    // receiver chain.
    if (analysis::field_exists_on_candidates(file, candidates, access->name)) continue;
    if (receiver_is_open(file, access->receiver)) continue;
    if (file.resolve.excused_field_accesses.contains(id)) continue;
    const analysis::TextRange range = *access->name_range;

    std::optional<TableIndex> reported;
    for (const TableIndex t : candidates)
      if (!reported && file.table(t).name) reported = t;
    for (const TableIndex t : candidates) {
      const analysis::TableInfo& info = file.table(t);
      if (!reported && info.closed && !info.fields.empty() && !info.key_type && !info.value_type) reported = t;
    }
    if (!reported) {
      const ExprId origin = through_same_as(file, access->receiver);
      const auto* ref = file.expr(origin).as<Expr::SymbolRef>();
      if (!ref) continue;
      const std::string* local = file.symbol(ref->symbol).name.text();
      const std::optional<TableIndex> table = private_local_table(file, ref->symbol);
      if (!local || !table || std::ranges::find(candidates, *table) == candidates.end()) continue;
      // The walk over the whole tree comes last: most reads fail the tests above.
      if (!private_locals) private_locals = private_local_tables(file, tree);
      if (!private_locals->contains(ref->symbol)) continue;
      push_diagnostic(codes::UNDEFINED_FIELD, out, "undefined field '" + access->name + "' on '" + *local + "'",
                      range.start, range.end);
      continue;
    }
    if (!guarded) guarded = guarded_field_offsets(tree);
    if (guarded->contains(range.start)) continue;
    std::vector<RelatedInfo> related;
    if (const std::optional<std::string>& name = file.table(*reported).name)
      if (const auto it = file.class_locations.find(*name); it != file.class_locations.end())
        related.push_back(RelatedInfo{"Class declared here", std::nullopt, it->second.start, it->second.end});
    push_diagnostic_with_related(
        codes::UNDEFINED_FIELD, out,
        "undefined field '" + access->name + "' on " + describe_receiver(file, *receiver_type, *reported),
        range.start, range.end, std::move(related));
  }
}

const DiagnosticRule& rule_undefined_field() {
  static const UndefinedField rule;
  return rule;
}

}  // namespace orvane::engine::diagnostics
