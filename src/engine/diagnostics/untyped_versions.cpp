// A definition offset is reported once; a bare declaration counts only when nothing later
// assigns the symbol elsewhere; values taken from a call count only as loop variables.
#include "engine/diagnostics/untyped_versions.hpp"

#include <unordered_set>

#include "core/few_set.hpp"
#include "engine/analysis/queries/name_token_range.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::engine::diagnostics {

namespace {

using core::TypeKind;
using syntax::SyntaxKind;

bool only_any_and_nil(const core::ValueType& type) {
  bool has_any = false;
  for (const core::ValueType& member : type.members()) {
    if (member.is(TypeKind::Any)) {
      has_any = true;
    } else if (!member.is(TypeKind::Nil)) {
      return false;
    }
  }
  return has_any;
}

// The `index`-th name a generic `for` declares.
std::optional<syntax::TextRange> loop_name_range(const syntax::SyntaxTree& tree, const analysis::DefNode& def,
                                                 std::uint64_t index) {
  if (!def.node_id || def.node_id->value() >= tree.nodes().size()) return std::nullopt;
  const syntax::SyntaxNode node(&tree, static_cast<std::uint32_t>(def.node_id->value()));
  if (node.kind() != SyntaxKind::ForInLoop) return std::nullopt;
  const std::optional<syntax::SyntaxNode> names = node.child_node_of_kind(SyntaxKind::NameList);
  if (!names) return std::nullopt;
  std::uint64_t seen = 0;
  for (const syntax::SyntaxElement child : names->children()) {
    if (!child.is_token() || child.kind() != SyntaxKind::Name) continue;
    if (seen++ == index) return child.as_token().text_range();
  }
  return std::nullopt;
}

// The definition offsets met so far: most symbols have a version or two, so a short list
// serves until it fills, and a set past that keeps a much-reassigned local linear.
using SeenOffsets = core::FewSet<syntax::TextSize, 16, std::unordered_set<syntax::TextSize>>;

}  // namespace

const char* untyped_phrase(const std::optional<core::ValueType>& type, bool annotated) {
  if (!type) return "has an unknown type";
  if (type->is(TypeKind::Any)) return annotated ? "is annotated `any`" : "has type `any`";
  if (type->is(TypeKind::Union) && only_any_and_nil(*type))
    return annotated ? "is annotated `any?`" : "has type `any?`";
  return nullptr;
}

std::vector<UntypedVersion> collect_untyped_versions(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                                                     analysis::SymbolIndex symbol, std::string_view name,
                                                     bool annotated) {
  std::vector<UntypedVersion> out;
  SeenOffsets seen;
  const auto& versions = file.symbol(symbol).versions;
  for (std::size_t k = 0; k < versions.size(); ++k) {
    const analysis::SymbolVersion& v = versions[k];
    std::optional<std::uint64_t> loop_index;
    if (v.source) {
      if (const auto* ret = file.expr(*v.source).as<analysis::Expr::CallReturn>()) loop_index = ret->index;
    }
    if (loop_index) {
      seen.insert(v.def.start);
    } else if (!seen.insert(v.def.start)) {
      continue;
    }
    const char* phrase = untyped_phrase(v.resolved, k == 0 && annotated);
    if (!phrase) continue;
    if (!v.source) {
      bool assigned_elsewhere = false;
      for (std::size_t later = k + 1; later < versions.size() && !assigned_elsewhere; ++later)
        assigned_elsewhere = versions[later].def.start != v.def.start;
      if (assigned_elsewhere) continue;
    }
    const std::optional<syntax::TextRange> range =
        loop_index ? loop_name_range(tree, v.def, *loop_index)
                   : analysis::name_token_range_at(tree, v.def.start, v.def.end, name);
    if (!range) continue;
    out.push_back(UntypedVersion{k, range->start, range->end, phrase});
  }
  return out;
}

}  // namespace orvane::engine::diagnostics
