// Private and protected field reads judged by where they happen: inside a method of the
// owner (or of a derived class, for protected), or through a name bound to such a class.
#include "engine/diagnostics/access_modifier.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis/expr_queries.hpp"
#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/queries/display.hpp"
#include "engine/analysis/queries/method_override.hpp"
#include "engine/analysis/restricted_fields.hpp"
#include "engine/analysis/scope_locator.hpp"
#include "engine/analysis/syntax_walks.hpp"
#include "engine/analysis/table_hierarchy.hpp"
#include "engine/diagnostics/code_table.hpp"
#include "engine/diagnostics/path_segment_count.hpp"
#include "engine/diagnostics/restricted_field_names.hpp"
#include "engine/diagnostics/scope_at.hpp"
#include "engine/diagnostics/shared_name_lookups.hpp"
#include "engine/diagnostics/shared_nodes_by_kind.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::engine::diagnostics {

using analysis::FileAnalysis;
using analysis::TableIndex;
using syntax::SyntaxKind;

namespace {

std::optional<TableIndex> table_of(const std::optional<core::ValueType>& type) {
  if (!type || type->kind() != core::TypeKind::Table) return std::nullopt;
  return type->table_index();
}

bool allowed_here(const FileAnalysis& file, std::uint8_t visibility, TableIndex owner,
                  std::optional<TableIndex> enclosing, std::optional<TableIndex> bound, std::string_view root) {
  const std::array<std::optional<TableIndex>, 2> accessors = {enclosing, bound};
  if (analysis::access_allowed(file, visibility, owner, accessors)) return true;
  if (visibility != analysis::VISIBILITY_PROTECTED) return false;
  // A name bound to a class derived from the owner reads the owner's protected fields.
  const auto named = file.class_variables.find(root);
  return named != file.class_variables.end() && analysis::is_subclass_of(file, named->second, owner);
}

// A chain whose object is a dotted or bracket access holds that access's names first, then
// its own: the object, listed right after it, would walk the same first names from the same
// root in the same function, so its findings are the first ones of the chain's and already
// reported. Each chain that reaches its walk is noted, and an object at the head of the last
// noted chain is noted in turn and passed by.
struct CoveredChain {
  std::uint32_t node = syntax::NodeRecord::kNoParent;

  bool covers(const syntax::SyntaxTree& tree, std::uint32_t index) const {
    const syntax::NodeRecord& record = tree.node_record(index);
    if (node == syntax::NodeRecord::kNoParent || record.parent != node) return false;
    const syntax::ChildEntry head = tree.children()[tree.node_record(node).children_start];
    return !head.is_token() && head.index() == index;
  }
};

// `names` is the caller's scratch list, kept for its room.
void check_chain(const FileAnalysis& file, const syntax::SyntaxNode& node, const ScopeAt& scope_at, NameLookups& roots,
                 const RestrictedFieldNames& restricted, std::vector<syntax::SyntaxToken>& names,
                 CoveredChain& covered, std::vector<Diagnostic>& out) {
  const std::uint32_t index = node.index();
  const SyntaxKind kind = node.kind();
  // Only a dotted or bracket access is an object whose names begin its parent's.
  if (kind != SyntaxKind::MethodCall && covered.covers(node.tree(), index)) {
    covered.node = index;
    return;
  }
  names.clear();
  const bool bracket = analysis::access_chain_name_tokens(node, names);
  if (names.size() < 2) return;
  // Without a bracket access each Name is one static path segment, so the names counted
  // them; a bracket key may be a name that is no segment, or a string that is one.
  if (bracket && static_path_segment_count_up_to(node, 2) < 2) return;
  covered.node = index;
  // A report needs a field of that name that is private or protected: a chain naming none
  // is passed by before its root is looked up.
  if (std::none_of(names.begin() + 1, names.end(),
                   [&](const syntax::SyntaxToken& name) { return restricted.contains(name.text()); }))
    return;

  const std::string_view root = names.front().text();
  const std::optional<analysis::ScopeIndex> scope = scope_at.innermost(names.front().text_range().start);
  if (!scope) return;
  // Through the pass's memo: most roots (`self`, a file's locals) start many chains in one
  // function.
  const std::optional<analysis::SymbolIndex> symbol = roots.from(root, *scope);
  if (!symbol) return;
  std::optional<TableIndex> current = table_of(file.last_version(*symbol).resolved);
  if (!current) return;

  // Asked only for a field that is not public, which most chains never meet.
  std::optional<std::optional<TableIndex>> enclosing;
  const auto enclosing_owner = [&] {
    if (!enclosing) enclosing = analysis::enclosing_method_owner_table(file, node);
    return *enclosing;
  };
  // The root's own class counts for its first field only.
  const auto bound_class = [&](std::size_t i) -> std::optional<TableIndex> {
    if (i != 1) return std::nullopt;
    return analysis::queries::method_override_of(file, *symbol, root);
  };

  for (std::size_t i = 1; i < names.size(); ++i) {
    const std::string_view name = names[i].text();
    // A table with no marks and no parents answers none: the walk's set is not worth making.
    const analysis::TableInfo& info = file.table(*current);
    if (!info.field_visibility.empty() || !info.parents.empty()) {
      analysis::IdSet<TableIndex> visited;
      if (analysis::field_visibility_in_hierarchy(file, *current, name, visited)) continue;
    }
    const analysis::FieldInfo* field = analysis::find_field(file, *current, name);
    if (field && field->visibility != analysis::VISIBILITY_PUBLIC && file.table(*current).name &&
        !allowed_here(file, field->visibility, *current, enclosing_owner(), bound_class(i), root)) {
      const bool is_private = field->visibility == analysis::VISIBILITY_PRIVATE;
      const syntax::TextRange range = names[i].text_range();
      std::vector<RelatedInfo> related;
      if (std::optional<RelatedInfo> item = visibility_related_info(file, *current, name))
        related.push_back(std::move(*item));
      push_diagnostic_with_related(is_private ? codes::ACCESS_PRIVATE : codes::ACCESS_PROTECTED, out,
                                   "'" + std::string(name) + "' is " + (is_private ? "private" : "protected") +
                                       " and cannot be accessed here",
                                   range.start, range.end, std::move(related));
    }
    if (i + 1 == names.size()) break;
    if (!field) return;
    current = table_of(analysis::queries::field_display_type(file, *field));
    if (!current) return;
  }
}

}  // namespace

std::optional<RelatedInfo> visibility_related_info(const FileAnalysis& file, TableIndex table, std::string_view field) {
  if (table.is_global()) return std::nullopt;
  const analysis::FieldInfo* info = analysis::find_field(file, table, field);
  if (!info || !info->visibility_range) return std::nullopt;
  RelatedInfo related;
  related.message = "Visibility declared here";
  related.start = info->visibility_range->start;
  related.end = info->visibility_range->end;
  return related;
}

void AccessModifier::check_file(const FileAnalysis& file, const syntax::SyntaxTree& tree,
                                std::vector<Diagnostic>& out) const {
  // A bare name (one Name token) has no field to judge, so only the chain kinds are visited.
  const auto by_kind = nodes_by_kind(tree);
  const std::size_t chain_count = by_kind->of(SyntaxKind::DotAccess).size() +
                                  by_kind->of(SyntaxKind::MethodCall).size() +
                                  by_kind->of(SyntaxKind::BracketAccess).size();
  // Without a private or protected field anywhere no chain can be judged. The search is
  // bounded by the chains' number, so it never costs more than the chains would.
  if (!analysis::may_meet_restricted_field(file, 8 * chain_count + 64)) return;
  const std::vector<std::uint32_t> chains =
      by_kind->of_kinds({SyntaxKind::DotAccess, SyntaxKind::MethodCall, SyntaxKind::BracketAccess});
  const RestrictedFieldNames restricted(file);
  if (restricted.empty()) return;
  const std::shared_ptr<NameLookups> roots = name_lookups(file);
  const ScopeAt scope_at(file);
  std::vector<syntax::SyntaxToken> names;
  CoveredChain covered;
  for (const std::uint32_t index : chains)
    check_chain(file, syntax::SyntaxNode(&tree, index), scope_at, *roots, restricted, names, covered, out);
}

const DiagnosticRule& rule_access_modifier() {
  static const AccessModifier rule;
  return rule;
}

}  // namespace orvane::engine::diagnostics
