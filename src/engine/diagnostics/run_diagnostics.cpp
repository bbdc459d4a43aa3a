// The per-file runner over the three rule tables.
#include "engine/diagnostics/run_diagnostics.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/analysis/queries/display_memo.hpp"
#include "engine/analysis/typed_fields_memo.hpp"
#include "engine/diagnostics/code_table.hpp"
#include "engine/diagnostics/shared_annotation_blocks.hpp"
#include "engine/diagnostics/shared_class_typed_symbols.hpp"
#include "engine/diagnostics/shared_comment_list.hpp"
#include "engine/diagnostics/shared_comment_lines.hpp"
#include "engine/diagnostics/shared_diagnostic_markers.hpp"
#include "engine/diagnostics/shared_declaration_scan.hpp"
#include "engine/diagnostics/shared_exprs_by_kind.hpp"
#include "engine/diagnostics/shared_name_lookups.hpp"
#include "engine/diagnostics/shared_node_order.hpp"
#include "engine/diagnostics/shared_nodes_by_kind.hpp"
#include "engine/diagnostics/signature_doc.hpp"

namespace orvane::engine::diagnostics {

namespace {

// Mixes a diagnostic's range with its code's length and first byte: the range tells most
// diagnostics apart, and equal texts give equal values.
std::size_t key_hash(const Diagnostic& d) noexcept {
  std::uint64_t h = d.start * 0x9e3779b97f4a7c15ull;
  h ^= (d.end + 0x632be59bd9b4e019ull) * 0xc2b2ae3d27d4eb4full;
  h ^= (static_cast<std::uint64_t>(d.code.size()) << 8 | (d.code.empty() ? 0u : static_cast<unsigned char>(d.code[0]))) *
       0x165667b19e3779f9ull;
  return static_cast<std::size_t>(h ^ (h >> 32));
}

bool same_key(const Diagnostic& a, const Diagnostic& b) noexcept {
  return a.start == b.start && a.end == b.end && a.code.size() == b.code.size() &&
         (a.code.data() == b.code.data() || a.code == b.code);
}

// Every node once, in pre-order (the pass's shared listing); each node goes only to the
// rules that look at its kind.
void run_syntax_rules(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                      std::span<const RuleAccessor> rules, std::vector<Diagnostic>& out) {
  if (tree.nodes().empty() || rules.empty()) return;
  // Rules in table order per kind; reached once here rather than once per node, since
  // each accessor guards its static.
  std::array<std::vector<const DiagnosticRule*>, syntax::kSyntaxKindCount> by_kind;
  for (const RuleAccessor accessor : rules) {
    const DiagnosticRule* rule = &accessor();
    const std::span<const syntax::SyntaxKind> kinds = rule->node_kinds();
    if (kinds.empty()) {
      for (auto& list : by_kind) list.push_back(rule);
      continue;
    }
    for (std::size_t k = 0; k < by_kind.size(); ++k)
      if (std::ranges::find(kinds, static_cast<syntax::SyntaxKind>(k)) != kinds.end()) by_kind[k].push_back(rule);
  }
  // Most nodes are of a kind no rule looks at: a byte per kind passes them by.
  std::array<bool, syntax::kSyntaxKindCount> looked_at{};
  for (std::size_t k = 0; k < by_kind.size(); ++k) looked_at[k] = !by_kind[k].empty();
  const std::shared_ptr<const NodeOrder> order = nodes_in_preorder(tree);
  for (const OrderedNode& node : *order) {
    const auto kind = static_cast<std::size_t>(node.kind);
    if (!looked_at[kind]) continue;
    for (const DiagnosticRule* rule : by_kind[kind]) rule->check_node(tree, node.index, file, out);
  }
}

// Keeps the first diagnostic of each (code text, start, end), in place and in order. The
// kept ones are found through an open-addressed table of their places, so no diagnostic
// costs a node of its own.
void drop_duplicates(std::vector<Diagnostic>& diagnostics) {
  const std::size_t count = diagnostics.size();
  if (count < 2) return;
  const std::size_t mask = std::bit_ceil(count * 2) - 1;
  // The kept place plus one; 0 is empty.
  std::vector<std::size_t> slots(mask + 1, 0);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t at = key_hash(diagnostics[i]) & mask;
    bool seen = false;
    for (; slots[at] != 0; at = (at + 1) & mask) {
      if (same_key(diagnostics[slots[at] - 1], diagnostics[i])) {
        seen = true;
        break;
      }
    }
    if (seen) continue;
    if (kept != i) diagnostics[kept] = std::move(diagnostics[i]);
    slots[at] = ++kept;
  }
  diagnostics.resize(kept);
}

}  // namespace

std::vector<Diagnostic> run_diagnostics_with_rules(const analysis::FileAnalysis& file,
                                                   const syntax::SyntaxTree& tree, const RuleTables& tables) {
  std::vector<Diagnostic> out;
  // Several rules read the file's annotation declarations: one scan serves the pass, the
  // prescan's when the analysis was made from this tree.
  SharedDeclarationScan shared_scan(
      tree, file.tree.get() == &tree ? file.annotation_declarations
                                     : std::shared_ptr<const annotations::FileAnnotationIndex>());
  // Several rules read the annotation block above the same definitions and statements.
  // Function definitions' blocks the analysis of this tree read are taken as they are.
  SharedAnnotationBlocks shared_blocks(tree, file.tree.get() == &tree ? &file.function_doc_blocks : nullptr);
  // Ten rules visit every node: one pre-order listing serves them all.
  SharedNodeOrder shared_order(tree);
  // Rules that look at a few kinds only take them from one grouping of that listing.
  SharedNodesByKind shared_by_kind(tree);
  // Rules that look at calls or field reads take them from one grouping of the expressions
  // instead of each reading all of them.
  SharedExprsByKind shared_exprs_by_kind(file);
  // Three rules check the symbols declared as a class: one read of every symbol lists them.
  SharedClassTypedSymbols shared_class_typed_symbols(file);
  // Rules that resolve many name tokens share one memo of lookups by scope and name.
  SharedNameLookups shared_name_lookups(file);
  // The rules that read comment blocks walk one list of the comments instead of every token.
  SharedCommentList shared_comments(tree);
  // Five rules read the doc-comment lines above the same definitions.
  SharedCommentLines shared_comment_lines(tree);
  // Both signature-documentation rules read every function's definition.
  SharedSignatureDocs shared_signature_docs(file);
  // Two rules look for the directive marker in every comment.
  SharedDiagnosticMarkers shared_markers(tree);
  // Rules ask the display type of every link of a chain: one memo keeps that linear.
  const analysis::queries::DisplayMemoScope display_memo(file);
  // The type checks collect a class's typed fields for every value checked against it.
  const analysis::TypedFieldsMemoScope typed_fields_memo(file);
  const bool meta = file.is_meta_file;
  for (const RuleAccessor accessor : tables.file_rules) {
    const DiagnosticRule& rule = accessor();
    if (meta && !rule.is_annotation_rule()) continue;
    rule.check_file(file, tree, out);
  }
  if (!meta) {
    run_syntax_rules(file, tree, tables.syntax_rules, out);
    std::vector<InjectionCandidate> candidates;
    for (const RuleAccessor rule : tables.type_rules) rule().check_types(file, tree, candidates, out);
  }
  drop_known_doc_name_diagnostics(out, file);
  drop_duplicates(out);
  // Limit notices come after deduplication so that none of them is ever dropped.
  if (!meta && file.incomplete_reason) {
    push_diagnostic(codes::SAFETY_LIMIT, out,
                    "analysis incomplete: " + *file.incomplete_reason + "; some types and diagnostics may be missing",
                    0, 0);
  }
  for (const syntax::SyntaxError& error : tree.errors()) {
    if (error.not_analyzed) push_diagnostic(codes::SAFETY_LIMIT, out, error.message, error.start, error.end);
  }
  return out;
}

std::vector<Diagnostic> run_diagnostics(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree) {
  return run_diagnostics_with_rules(file, tree, RuleTables{FILE_RULES, SYNTAX_RULES, TYPE_RULES});
}

}  // namespace orvane::engine::diagnostics
