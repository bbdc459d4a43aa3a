// Member targets from the syntax around a name: a call's receiver, a dotted name's path,
// the table a call returns. The store keeps no override-table set, so no step picks by one.
#include "engine/analysis/queries/access_paths/name_target.hpp"

#include <algorithm>

#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/names.hpp"
#include "engine/analysis/queries/access_paths/offset_lookups.hpp"
#include "engine/analysis/queries/access_paths/syntax_children.hpp"
#include "engine/analysis/queries/display.hpp"
#include "engine/analysis/scope_locator.hpp"
#include "engine/analysis/table_hierarchy.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::engine::analysis::queries {

namespace {

using syntax::SyntaxKind;
using syntax::SyntaxNode;
using syntax::SyntaxToken;
using namespace nav_syntax;

// Resolves a Name token to the table field it refers to. name_target chooses a route from the
// shape of the token's parent node: a call or chain with an inner receiver goes through
// receiver_tables, a later name of a dotted path is walked from its root by dotted_name_target,
// and a leading name goes to parent_call_rule. The routes turn types into table ids, then table
// ids and a name into a field, and the first hit wins, so the order in which candidates are tried
// is part of the result. The analysis is only read.
std::optional<SymbolIndex> target_name_at(const FileAnalysis& analysis, std::string_view name, TextSize offset,
                                          TextSize start) {
  const std::optional<ScopeIndex> scope = innermost_scope_at(analysis, offset);
  if (!scope) return std::nullopt;
  // The scope is the one around `offset` (the member token), but the name is looked up as of
  // `start`, where the root name itself is written.
  return lookup_name_at(analysis, model::SymbolNameRef::name(name), *scope, start);
}

// Looks at the last version only. An unresolved last version gives null even if an earlier version
// has a type.
const core::ValueType* target_last_type(const FileAnalysis& analysis, SymbolIndex symbol) {
  const Symbol& record = analysis.symbol(symbol);
  if (record.versions.empty() || !record.versions.back().resolved) return nullptr;
  return &*record.versions.back().resolved;
}

std::optional<NameTarget> picked(const FileAnalysis& analysis, const std::vector<TableIndex>& owners,
                                 std::string_view name, bool is_method) {
  const auto pick = pick_member_definition(analysis, owners, name);
  if (!pick) return std::nullopt;
  // The owner can be missing from `candidates`: when only a parent of a searched table has the
  // field, the parent becomes the owner while the list still holds the searched tables.
  return NameTarget{std::string(name), pick->first, pick->second, is_method, owners};
}

// Handles a name whose path is not rooted in a known symbol, by taking the first call among the
// children of the enclosing chain node and searching the table that call evaluates to.
std::optional<NameTarget> parent_call_rule(const FileAnalysis& analysis, const SyntaxNode& parent,
                                           const SyntaxToken& token) {
  const std::optional<SyntaxNode> outer = parent.parent();
  if (!outer || !is_chain_kind(outer->kind())) return std::nullopt;
  const auto call = first_child_node_where(*outer, is_call_kind);
  if (!call) return std::nullopt;
  const auto t = expr_table_at(analysis, *call, token.text_range().start);
  if (!t) return std::nullopt;
  std::vector<TableIndex> owners{*t};
  for (const TableIndex p : analysis.table(*t).parents) owners.push_back(p);
  // The call's table is tried before its direct parents, each by its own fields, so the owner
  // reported is the table that holds the field itself.
  for (const TableIndex owner : owners) {
    if (const FieldInfo* f = find_own_field(analysis, owner, token.text())) {
      return NameTarget{std::string(token.text()), owner, f->value_expr, follows_colon(parent, token), {}};
    }
  }
  return std::nullopt;
}

// Walks the path from its first name up to, but not including, `token`. For `a.b.c` with the token
// on `c`, the root is `a`, the loop steps through `b`, and `c` is then looked up in the table
// reached. `names` must not be empty; name_target calls this with two or more.
std::optional<NameTarget> dotted_name_target(const FileAnalysis& analysis, const SyntaxNode& parent,
                                             const std::vector<SyntaxToken>& names, const SyntaxToken& token) {
  const TextSize start = token.text_range().start;
  const auto root = target_name_at(analysis, names.front().text(), start, names.front().text_range().start);
  // Only an unknown root falls back to the call rule. A root that is found but has no resolved
  // type, or no table in it, ends with no target.
  if (!root) return parent_call_rule(analysis, parent, token);
  const core::ValueType* type = target_last_type(analysis, *root);
  if (!type) return std::nullopt;
  std::optional<TableIndex> t = first_table_id(*type);
  if (!t) return std::nullopt;
  // Two views of the same step are kept: `t` is the single table the walk continues through,
  // `owners` every table the type names. For a root typed T1 | T2, `t` is T1 and `owners` is {T1,
  // T2}.
  std::vector<TableIndex> owners = all_table_ids(*type);
  for (std::size_t i = 1; i < names.size() && names[i] != token; ++i) {
    // An accessor name stands for its class's own table, not for a field value.
    if (nav_field_type_of(analysis, *t, names[i].text())) continue;
    const FieldInfo* field = find_field(analysis, *t, names[i].text());
    const std::optional<core::ValueType> ft = field ? field_display_type(analysis, *field) : std::nullopt;
    // Replaced on each field step, even by an empty list, so the later fallback never searches
    // tables from an earlier part of the path.
    owners = ft ? all_table_ids(*ft) : std::vector<TableIndex>{};
    // This can succeed while `owners` is empty, since member_table also tries parents and globals.
    t = member_table(analysis, *t, names[i].text());
    if (!t) return std::nullopt;
  }
  const std::string name(token.text());
  const bool is_method = follows_colon(parent, token);
  if (const FieldInfo* f = find_field(analysis, *t, name)) return NameTarget{name, *t, f->value_expr, is_method, {}};
  for (const TableIndex p : analysis.table(*t).parents) {
    if (const FieldInfo* f = find_field(analysis, p, name)) return NameTarget{name, p, f->value_expr, is_method, {}};
  }
  // Reaches the tables the walk left out. With T1 | T2 and a field found only in T2, the lookups
  // on T1 and its parents miss and this one gives T2.
  if (auto target = picked(analysis, owners, name, is_method)) return target;
  return global_table_member(analysis, *t, name, is_method);
}

}  // namespace

// Runs two passes so that a field found on any given table comes before one found only through a
// parent. For tables {A, B}, where P is a parent of A and only B and P yield the field, the result
// is B, then P.
std::vector<std::pair<TableIndex, ExprId>> tables_with_field(const FileAnalysis& analysis,
                                                             const std::vector<TableIndex>& tables,
                                                             std::string_view name) {
  std::vector<std::pair<TableIndex, ExprId>> out;
  const auto add = [&](TableIndex t) {
    // Drops repeats, which occur when a type names a table twice or two tables share a parent.
    if (std::any_of(out.begin(), out.end(), [&](const auto& p) { return p.first == t; })) return;
    if (const FieldInfo* f = find_field(analysis, t, name)) out.emplace_back(t, f->value_expr);
  };
  for (const TableIndex t : tables) add(t);
  for (const TableIndex t : tables) {
    for (const TableIndex parent : analysis.table(t).parents) add(parent);
  }
  return out;
}

std::optional<std::pair<TableIndex, ExprId>> pick_member_definition(const FileAnalysis& analysis,
                                                                    const std::vector<TableIndex>& tables,
                                                                    std::string_view name) {
  const auto found = tables_with_field(analysis, tables, name);
  if (found.empty()) return std::nullopt;
  return found.front();
}

std::optional<NameTarget> global_table_member(const FileAnalysis& analysis, TableIndex table, std::string_view name,
                                              bool is_method) {
  if (!is_global_table_id(analysis, table)) return std::nullopt;
  const std::optional<SymbolIndex> global = global_symbol_by_name(analysis, name);
  if (!global) return std::nullopt;
  const Symbol& record = analysis.symbol(*global);
  // The target needs an expression to point at, so a global whose last version has no source gives
  // none.
  if (record.versions.empty() || !record.versions.back().source) return std::nullopt;
  return NameTarget{std::string(name), table, *record.versions.back().source, is_method, {}};
}

// The last separator before the token decides: in `a.b:c`, `b` gives false and `c` gives true.
// Separators inside child nodes are not seen.
bool follows_colon(const SyntaxNode& node, const SyntaxToken& token) {
  bool answer = false;
  for (const syntax::SyntaxElement child : node.children()) {
    if (!child.is_token()) continue;
    const SyntaxToken t = child.as_token();
    if (t.text_range().start >= token.text_range().start) break;
    if (t.kind() == SyntaxKind::Colon) answer = true;
    if (t.kind() == SyntaxKind::Dot) answer = false;
  }
  return answer;
}

// Looks through aliases and secrets only at the top level. Inside a union it also enters
// intersections one level down; other nested members are passed over, whereas all_table_ids
// recurses into every one of these kinds.
std::optional<TableIndex> first_table_id(const core::ValueType& type) {
  switch (type.kind()) {
    case core::TypeKind::Table:
      return type.table_index();
    case core::TypeKind::OpaqueAlias:
    case core::TypeKind::Secret:
      return first_table_id(type.inner());
    case core::TypeKind::Union:
    case core::TypeKind::Intersection:
      for (const core::ValueType& member : type.members()) {
        // A table member without an index is skipped, so a later member can still supply the id.
        if (member.kind() == core::TypeKind::Table && member.table_index()) return member.table_index();
        if (type.kind() == core::TypeKind::Union && member.kind() == core::TypeKind::Intersection) {
          for (const core::ValueType& inner : member.members()) {
            if (inner.kind() == core::TypeKind::Table && inner.table_index()) return inner.table_index();
          }
        }
      }
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

// Duplicates are kept here; tables_with_field removes them.
std::vector<TableIndex> all_table_ids(const core::ValueType& type) {
  switch (type.kind()) {
    case core::TypeKind::Table:
      return type.table_index() ? std::vector<TableIndex>{*type.table_index()} : std::vector<TableIndex>{};
    case core::TypeKind::OpaqueAlias:
    case core::TypeKind::Secret:
      return all_table_ids(type.inner());
    case core::TypeKind::Union:
    case core::TypeKind::Intersection: {
      std::vector<TableIndex> out;
      for (const core::ValueType& member : type.members()) {
        const std::vector<TableIndex> ids = all_table_ids(member);
        out.insert(out.end(), ids.begin(), ids.end());
      }
      return out;
    }
    default:
      return {};
  }
}

// A field that exists settles the lookup: if neither it nor a parent's field of that name has a
// table type, the result is none and the globals are not tried.
std::optional<TableIndex> member_table(const FileAnalysis& analysis, TableIndex table, std::string_view name) {
  if (const FieldInfo* field = find_field(analysis, table, name)) {
    const std::optional<core::ValueType> type = field_display_type(analysis, *field);
    if (type) {
      if (const auto id = first_table_id(*type)) return id;
    }
    // Parents are consulted only for a table that has a name.
    if (!analysis.table(table).name) return std::nullopt;
    for (const TableIndex parent : analysis.table(table).parents) {
      const FieldInfo* f = find_field(analysis, parent, name);
      const std::optional<core::ValueType> ft = f ? field_display_type(analysis, *f) : std::nullopt;
      if (ft) {
        if (const auto id = first_table_id(*ft)) return id;
      }
    }
    return std::nullopt;
  }
  if (!is_global_table_id(analysis, table)) return std::nullopt;
  const std::optional<SymbolIndex> global = global_symbol_by_name(analysis, name);
  if (!global) return std::nullopt;
  const core::ValueType* type = target_last_type(analysis, *global);
  return type ? first_table_id(*type) : std::nullopt;
}

std::optional<NameTarget> name_target(const FileAnalysis& analysis, const syntax::SyntaxTree& tree,
                                      std::uint32_t token_index) {
  const SyntaxToken token(&tree, token_index);
  if (token.kind() != SyntaxKind::Name) return std::nullopt;
  const SyntaxNode parent = token.parent();
  const std::vector<SyntaxToken> names = own_tokens_of(parent, SyntaxKind::Name);
  const std::string name(token.text());
  const TextSize start = token.text_range().start;
  if (is_call_kind(parent.kind())) {
    // A call node names a member only in its colon form, `obj:name(...)`.
    if (!has_own_token(parent, SyntaxKind::Colon)) return std::nullopt;
    return picked(analysis, receiver_tables(analysis, parent, start), name, true);
  }
  // True when the receiver is itself a call or chain node rather than plain names.
  const bool has_inner = first_child_node_where(parent, is_call_kind) || first_child_node_where(parent, is_chain_kind);
  if (!is_chain_kind(parent.kind()) && names.size() < 2) return std::nullopt;
  // A single own name after an inner expression, as in `f().x`: the owners come from the
  // receiver's possible tables.
  if (is_chain_kind(parent.kind()) && has_inner && names.size() == 1) {
    const bool is_method = has_own_token(parent, SyntaxKind::Colon);
    const std::vector<TableIndex> owners = receiver_tables(analysis, parent, start);
    if (auto target = picked(analysis, owners, name, is_method)) return target;
    // Globals are tried only after every owner and its parents have missed, so a real field wins
    // over a global of the same name.
    for (const TableIndex owner : owners) {
      if (auto target = global_table_member(analysis, owner, name, is_method)) return target;
    }
    return std::nullopt;
  }
  if (names.size() >= 2 && names.front() != token) return dotted_name_target(analysis, parent, names, token);
  // The first name of a path, or a lone name in a chain node, has no receiver in its own node, so
  // only a call in the enclosing chain can supply one.
  if (names.size() >= 2 || (names.size() == 1 && !has_inner)) return parent_call_rule(analysis, parent, token);
  return std::nullopt;
}

}  // namespace orvane::engine::analysis::queries
