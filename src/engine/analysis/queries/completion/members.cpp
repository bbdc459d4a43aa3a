// Members of the value before a "." or ":" separator.
#include "engine/analysis/queries/completion/members.hpp"

#include <string>

#include "engine/analysis/expr_queries.hpp"
#include "engine/analysis/queries/access_paths/name_target.hpp"
#include "engine/analysis/queries/access_paths/offset_lookups.hpp"
#include "engine/analysis/queries/completion/call_snippet.hpp"
#include "engine/analysis/queries/completion/global_members.hpp"
#include "engine/analysis/queries/completion/item_conventions.hpp"
#include "engine/analysis/queries/completion/name_token_symbol.hpp"
#include "engine/analysis/queries/display.hpp"
#include "engine/analysis/queries/method_override.hpp"
#include "engine/analysis/scope_locator.hpp"
#include "engine/analysis/table_hierarchy.hpp"
#include "engine/analysis/table_predicates.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::engine::analysis::queries {

namespace {

using syntax::SyntaxKind;
using syntax::SyntaxNode;
using syntax::SyntaxToken;

// Completes the members of the expression before a separator. The last significant token there is
// turned into a receiver: a table, plus a type and symbol when the token is a name. The global
// table is handed to complete_global_members; for other receivers fields are gathered table by
// table, the first holder of a name winning, and member_completion_item filters each one. Fields
// found only in the shapes of the receiver's type are added after that, and the whole list is
// sorted last.
bool is_member_access_kind(SyntaxKind k) {
  return k == SyntaxKind::NameRef || k == SyntaxKind::DotAccess || k == SyntaxKind::MethodCall ||
         k == SyntaxKind::BracketAccess;
}

// The last token at or before `position` that is not trivia.
std::optional<SyntaxToken> significant_token_at_or_before(const syntax::SyntaxTree& tree, TextSize position) {
  const syntax::TokenAtOffset at = tree.token_at_offset(position);
  if (at.is_none()) return std::nullopt;
  for (std::uint32_t index = at.left.index();; --index) {
    if (!syntax::is_trivia(tree.token_kind(index))) return SyntaxToken(&tree, index);
    // Tested before the loop's decrement, which would wrap the unsigned index past the first
    // token.
    if (index == 0) return std::nullopt;
  }
}

// Tells the closing bracket of a call from that of a grouped expression. A true result also means
// the node has a parent, which find_receiver relies on when it dereferences it.
bool is_call_argument_list(const SyntaxNode& node) {
  if (node.kind() != SyntaxKind::ArgumentList) return false;
  const std::optional<SyntaxNode> call = node.parent();
  return call && (call->kind() == SyntaxKind::FunctionCall || call->kind() == SyntaxKind::MethodCall);
}

// The table is set in every receiver. Without a type, complete_members adds neither the other
// tables of an intersection nor shape fields.
struct MemberReceiver {
  TableIndex table;
  // The receiver's value type, for a plain name only.
  std::optional<core::ValueType> type;
  std::optional<SymbolIndex> symbol;
};

// Inside an access expression the table comes from the chain, or failing that from the chain's
// type, so `a.b.` works even when `b` is no name in scope. Outside one, the name must resolve to a
// symbol whose last version has a type holding a table.
std::optional<MemberReceiver> name_receiver(const FileAnalysis& file, const syntax::SyntaxTree& tree,
                                      const SyntaxToken& token, TextSize position) {
  const SyntaxNode parent = token.parent();
  const bool in_access = parent.valid() && is_member_access_kind(parent.kind());
  const std::optional<ScopeIndex> scope = innermost_scope_at(file, position);
  const std::optional<SymbolIndex> symbol =
      scope ? symbol_of_name_token(file, tree, token.index(), *scope) : std::nullopt;

  std::optional<TableIndex> table;
  if (in_access) {
    table = chain_table_at(file, parent, position);
    if (!table) {
      if (const auto type = chain_type_at(file, parent, position)) table = first_table_id(*type);
    }
  } else {
    if (!symbol) return std::nullopt;
    const core::ValueType* type = last_version_type(file, *symbol);
    if (!type) return std::nullopt;
    table = first_table_id(*type);
  }
  if (!table) return std::nullopt;

  MemberReceiver receiver{*table, std::nullopt, symbol};
  std::optional<core::ValueType> type;
  if (symbol) {
    if (const core::ValueType* t = last_version_type(file, *symbol)) type = *t;
  }
  if (!type && in_access) type = chain_type_at(file, parent, position);
  // In `a.b.` the token `b` may also be the name of an unrelated local, whose type was picked up
  // above. The type is kept only when its first table is the one already found, so that local adds
  // no fields of its own.
  if (type && first_table_id(*type) == *table) receiver.type = std::move(type);
  return receiver;
}

std::optional<MemberReceiver> find_receiver(const FileAnalysis& file, const syntax::SyntaxTree& tree,
                                      const SyntaxToken& token, TextSize position) {
  const SyntaxNode parent = token.parent();
  std::optional<TableIndex> table;
  switch (token.kind()) {
    case SyntaxKind::Name:
      return name_receiver(file, tree, token, position);
    case SyntaxKind::String:
      table = string_methods_table(file, core::ValueType::string());
      break;
    case SyntaxKind::RightBracket:
      if (!parent.valid()) break;
      if (is_call_argument_list(parent)) {
        // The table is that of the call's result, so the whole call is looked up, not its argument
        // list.
        table = expr_table_at(file, *parent.parent(), position);
      } else if (parent.kind() == SyntaxKind::GroupedExpression && string_literal_type(parent)) {
        table = string_methods_table(file, core::ValueType::string());
      }
      break;
    case SyntaxKind::RightSquareBracket:
      if (parent.valid() && parent.kind() == SyntaxKind::BracketAccess) table = chain_table_at(file, parent, position);
      break;
    default:
      break;
  }
  if (!table) return std::nullopt;
  return MemberReceiver{*table, std::nullopt, std::nullopt};
}

// The name is compared as well as the index, so a table called `_G` counts even when it is not the
// file's recorded global table.
bool receiver_is_global_table(const FileAnalysis& file, TableIndex table) {
  if (file.global_table && *file.global_table == table) return true;
  const std::optional<std::string>& name = file.table(table).name;
  return name && *name == "_G";
}

// Public fields pass at once. Private ones need the enclosing method's class or the receiver's
// class to be the owner, while protected ones accept classes that inherit from it.
bool visible_member(const FileAnalysis& file, const FieldInfo& field, TableIndex owner, const MemberAccess& access) {
  if (field.visibility == VISIBILITY_PUBLIC) return true;
  const std::optional<TableIndex> contexts[] = {access.enclosing_method_class, access.receiver_class};
  if (field.visibility == VISIBILITY_PRIVATE) {
    const std::optional<std::string>& owner_name = file.table(owner).name;
    for (const auto& context : contexts) {
      if (!context) continue;
      if (*context == owner) return true;
      const std::optional<std::string>& name = file.table(*context).name;
      // Tables are also matched by name, so two tables that carry the same class name share their
      // private fields.
      if (owner_name && name && *name == *owner_name) return true;
    }
    return false;
  }
  if (field.visibility == VISIBILITY_PROTECTED) {
    for (const auto& context : contexts) {
      IdSet<TableIndex> visited;
      if (context && table_inherits_from(file, *context, owner, visited)) return true;
    }
    IdSet<TableIndex> visited;
    // The class named by the receiver's text counts for protected fields only; writing a class's
    // name does not open its private ones.
    return access.class_name_hit && table_inherits_from(file, *access.class_name_hit, owner, visited);
  }
  // A visibility outside the three known values hides the field.
  return false;
}

// The ancestor a field was copied from when a class imports its parents' fields (the same
// value), so that visibility is judged against the class that declared it.
TableIndex declaring_table(const FileAnalysis& file, TableIndex table, std::string_view name, const FieldInfo& field) {
  TableIndex declared = table;
  // Starting with the table itself keeps a cycle among the parents from looping or from leading
  // back to it.
  IdSet<TableIndex> visited{table};
  std::vector<TableIndex> pending(file.table(table).parents.begin(), file.table(table).parents.end());
  while (!pending.empty()) {
    const TableIndex at = pending.back();
    pending.pop_back();
    if (!visited.insert(at).second) continue;
    const TableInfo& info = file.table(at);
    const FieldInfo* own = info.fields.find(name);
    // A parent that lacks the field or gives it another value ends the climb on that branch.
    if (!own || own->value_expr != field.value_expr) continue;
    // With C inheriting from B and B from A, all three holding the same value expression, the
    // result moves from C to B and ends at A. If B sets its own value, it stays at C.
    declared = at;
    pending.insert(pending.end(), info.parents.begin(), info.parents.end());
  }
  return declared;
}

// A field of a shape may carry a bare signature instead of a known function, and either counts as
// callable after ":".
bool is_function_like_shape_type(const core::ValueType& type) {
  return type.kind() == core::TypeKind::Function || type.kind() == core::TypeKind::FunctionSig;
}

}  // namespace

std::optional<CompletionItem> member_completion_item(const MemberCandidate& candidate, const FileAnalysis& file,
                                                     const MemberAccess& access, std::string_view prefix,
                                                     bool is_method, bool call_snippets_allowed,
                                                     TextSize member_start) {
  if (!visible_member(file, *candidate.field, candidate.owner, access)) return std::nullopt;
  if (!matches_lower_prefix(candidate.name, prefix)) return std::nullopt;
  // Worked out only for fields that pass both the visibility and the prefix test.
  const std::optional<core::ValueType> type = expr_display_type(file, candidate.field->value_expr);
  const bool is_function = type && type->kind() == core::TypeKind::Function;
  if (is_method && !is_function) return std::nullopt;
  const std::string label(candidate.name);
  CompletionItem item{.label = label,
                      .kind = is_function ? CompletionItemKind::Method : CompletionItemKind::Field,
                      .sort_text = local_sort_text(label)};
  if (is_function && call_snippets_allowed) {
    if (const auto function = type->function_index()) {
      if (auto snippet = call_snippet(file, label, *function, is_method)) {
        item.insert_text = std::move(*snippet);
        item.insert_text_format = InsertTextFormat::Snippet;
      }
    }
  }
  item.tags = deprecated_tags(file, type ? &*type : nullptr);
  // The offset just past the separator is what resolve_member later steps back from to find the
  // receiver, so it must not move to the end of the typed word.
  item.data = CompletionData{.member = true, .offset = member_start, .replace_start = member_start};
  return item;
}

std::optional<std::vector<CompletionItem>> complete_members(const FileAnalysis& file, const syntax::SyntaxTree& tree,
                                                            std::string_view source, TextSize member_start,
                                                            std::string_view prefix, bool call_snippets_allowed) {
  // A receiver of at least one byte and the separator must come before the member. In `a.` the
  // value is 2, which is also the source size and still allowed.
  if (member_start < 2 || member_start > source.size()) return std::nullopt;
  // The last byte before the separator: for `foo.` and a start of 4 this is 2, and the separator
  // is read at 3.
  const TextSize position = member_start - 2;
  const std::optional<SyntaxToken> token = significant_token_at_or_before(tree, position);
  if (!token) return std::nullopt;
  const std::optional<MemberReceiver> receiver = find_receiver(file, tree, *token, position);
  if (!receiver) return std::nullopt;
  const bool is_method = source[member_start - 1] == ':';

  MemberAccess access;
  if (const SyntaxNode parent = token->parent(); parent.valid())
    access.enclosing_method_class = enclosing_method_owner_table(file, parent);
  if (token->kind() == SyntaxKind::Name) {
    if (receiver->symbol) access.receiver_class = method_override_of(file, *receiver->symbol, token->text());
    // Holds only when the receiver's text is itself a class name; visible_member uses it for
    // protected fields.
    if (const TableIndex* hit = file.classes.get(token->text())) access.class_name_hit = *hit;
  }

  // Has to come before the fields are gathered, because global names are read from scopes and the
  // store and not from this table's field map.
  if (receiver_is_global_table(file, receiver->table))
    return complete_global_members(file, member_start, prefix, is_method, call_snippets_allowed);

  std::vector<TableIndex> owners{receiver->table};
  // A value of an intersection type has the fields of all its parts, so their tables join in, each
  // once. For other types the receiver's table stays the only owner.
  if (receiver->type && receiver->type->kind() == core::TypeKind::Intersection) {
    for (const TableIndex t : all_table_ids(*receiver->type))
      if (std::find(owners.begin(), owners.end(), t) == owners.end()) owners.push_back(t);
  }

  // Candidates point into the file's field maps, so those maps must stay unchanged until the items
  // are built.
  std::vector<MemberCandidate> candidates;
  StringSet taken;
  const auto take = [&](const FieldMap& fields, TableIndex owner) {
    for (const auto& [name, field] : fields) {
      // The name is claimed before visibility is judged, so a field that is filtered out later
      // still shadows a parent's field of the same name.
      if (!taken.insert(name).second) continue;
      // A public field passes whoever owns it, so the search for its declaring class is left to
      // the others.
      const TableIndex declared = field.visibility == VISIBILITY_PUBLIC ? owner : declaring_table(file, owner, name, field);
      candidates.push_back(MemberCandidate{name, &field, declared});
    }
  };
  // The first table selects the extra fields, the second is credited with them; they differ when
  // the extras were recorded under the table's class.
  const auto take_overlay = [&](TableIndex table, TableIndex owner) {
    if (const auto extra = file.field_overlay.find(table); extra != file.field_overlay.end()) take(extra->second, owner);
  };
  // The order sets the priority: a table's own fields, its extra fields, those of its class, then
  // its direct parents. One level of parents is read here, so a grandparent's field shows up
  // through a parent only if that parent's map holds it.
  for (const TableIndex owner : owners) {
    const TableInfo& info = file.table(owner);
    take(info.fields, owner);
    take_overlay(owner, owner);
    if (const auto cls = file.table_classes.find(owner); cls != file.table_classes.end()) take_overlay(cls->second, owner);
    // A parent's field is owned by the parent: a private field of a base class stays
    // private in a subclass's methods.
    for (const TableIndex parent : info.parents) take(file.table(parent).fields, parent);
  }

  std::vector<CompletionItem> items;
  for (const MemberCandidate& candidate : candidates) {
    if (auto item = member_completion_item(candidate, file, access, prefix, is_method, call_snippets_allowed,
                                           member_start))
      items.push_back(std::move(*item));
  }

  if (receiver->type) {
    std::vector<std::string> shape_names;
    receiver->type->collect_shape_field_names(shape_names);
    StringSet labels;
    for (const CompletionItem& item : items) labels.insert(item.label);
    for (const std::string& name : shape_names) {
      // Skips names that already have an item, and a name that several shapes share is added once.
      if (!labels.insert(name).second) continue;
      if (!matches_lower_prefix(name, prefix)) continue;
      std::vector<core::ValueType> types;
      receiver->type->collect_field_types(name, types);
      // The first type alone decides whether the field is callable, while the detail shows the
      // union of all of them.
      const bool is_function = !types.empty() && is_function_like_shape_type(types.front());
      if (is_method && !is_function) continue;
      CompletionItem item{.label = name,
                          .kind = is_function ? CompletionItemKind::Method : CompletionItemKind::Field,
                          .sort_text = local_sort_text(name)};
      // Moves the types away, so the callable test above has to come first.
      if (!types.empty()) item.detail = type_to_text(file, core::ValueType::union_of(std::move(types)), 0);
      item.data = CompletionData{.member = true, .offset = member_start, .replace_start = member_start};
      items.push_back(std::move(item));
    }
  }
  sort_by_sort_text(items);
  return items;
}

}  // namespace orvane::engine::analysis::queries
