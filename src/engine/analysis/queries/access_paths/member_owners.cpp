// Owner tables of member expressions: chains of names and fields, index access, calls with
// their class-builder, method and callable-class results. Nested calls and chains recurse
// on a fresh stack segment when the stack runs low.
#include <algorithm>

#include "core/path_key.hpp"

#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/names.hpp"
#include "engine/analysis/queries/access_paths/field_types_at.hpp"
#include "engine/analysis/queries/access_paths/lookup_indexes.hpp"
#include "engine/analysis/queries/access_paths/name_target.hpp"
#include "engine/analysis/queries/access_paths/offset_lookups.hpp"
#include "engine/analysis/queries/access_paths/syntax_children.hpp"
#include "engine/analysis/queries/display.hpp"
#include "engine/analysis/scope_locator.hpp"
#include "engine/analysis/table_predicates.hpp"
#include "engine/annotations/alias_types.hpp"
#include "engine/annotations/name_paths.hpp"
#include "platform/grow_stack.hpp"
#include "syntax/ast.hpp"

namespace orvane::engine::analysis::queries {

namespace {

using syntax::SyntaxKind;
using syntax::SyntaxNode;
using syntax::SyntaxToken;
using namespace nav_syntax;

// The two positions play different parts: `offset` selects the scope to search from, while
// `start`, where the name is written, is the position handed to the name lookup.
std::optional<SymbolIndex> owner_name_at(const FileAnalysis& analysis, std::string_view name, TextSize offset,
                                         TextSize start) {
  const std::optional<ScopeIndex> scope = innermost_scope_at(analysis, offset);
  if (!scope) return std::nullopt;
  return lookup_name_at(analysis, model::SymbolNameRef::name(name), *scope, start);
}

const core::ValueType* owner_last_type(const FileAnalysis& analysis, SymbolIndex symbol) {
  const Symbol& record = analysis.symbol(symbol);
  // Looks at the last version alone. When that one is unresolved the answer is null, even if an
  // earlier version had a type. The pointer returned refers into the analysis.
  if (record.versions.empty() || !record.versions.back().resolved) return nullptr;
  return &*record.versions.back().resolved;
}

std::optional<TableIndex> field_table_of(const FileAnalysis& analysis, const FieldInfo* field) {
  // Null is accepted so that the result of a field lookup can be passed straight in, which lets
  // the segment loops stop on a missing field without a test of their own.
  if (!field) return std::nullopt;
  const std::optional<core::ValueType> type = field_display_type(analysis, *field);
  return type ? first_table_id(*type) : std::nullopt;
}

// The field on the table's own map, else on the own maps of its direct parents.
const FieldInfo* own_or_parent_field(const FileAnalysis& analysis, TableIndex table, std::string_view name) {
  if (const FieldInfo* f = find_own_field(analysis, table, name)) return f;
  for (const TableIndex parent : analysis.table(table).parents) {
    if (const FieldInfo* f = find_own_field(analysis, parent, name)) return f;
  }
  return nullptr;
}

// The field through the table's lookup chain, else through each direct parent's.
const FieldInfo* field_or_parent_field(const FileAnalysis& analysis, TableIndex table, std::string_view name) {
  if (const FieldInfo* f = find_field(analysis, table, name)) return f;
  for (const TableIndex parent : analysis.table(table).parents) {
    if (const FieldInfo* f = find_field(analysis, parent, name)) return f;
  }
  return nullptr;
}

std::optional<FunctionIndex> owner_function_of_expr(const FileAnalysis& analysis, ExprId expr) {
  const std::optional<core::ValueType> type = expr_display_type(analysis, expr);
  if (!type || type->kind() != core::TypeKind::Function) return std::nullopt;
  return type->function_index();
}

// A string token's text with every leading and trailing quote character removed.
std::string_view unquoted_text(std::string_view text) {
  while (!text.empty() && (text.front() == '\'' || text.front() == '"')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == '\'' || text.back() == '"')) text.remove_suffix(1);
  // Only the two quote characters are stripped, so a text such as [[Foo]] keeps its brackets, and
  // a text made of quotes alone becomes empty. The view points into the caller's text.
  return text;
}

std::optional<TableIndex> class_table_named(const FileAnalysis& analysis, std::string_view name) {
  // The file's own classes are asked first, so a class declared here hides one of the same name in
  // the store.
  if (const TableIndex* own = analysis.classes.get(name)) return *own;
  const auto& shared = analysis.store().classes;
  if (const auto it = shared.find(name); it != shared.end()) return it->second;
  return std::nullopt;
}

// The generic T a function returns first, when T is one of its generic names.
std::optional<std::string> returned_generic_name(const Function& function) {
  if (function.generics.empty()) return std::nullopt;
  std::optional<std::string> name;
  // The raw annotation has priority; the resolved one is read only when the raw one yields no
  // simple name. Either way the name must match a declared generic, so a plain `Foo` return gives
  // nothing.
  if (!function.return_annotations_raw.empty()) {
    if (const std::string* text = function.return_annotations_raw.front().simple_text()) name = *text;
  }
  if (!name && !function.return_annotations.empty() &&
      function.return_annotations.front().kind() == core::TypeKind::TypeVariable) {
    name = function.return_annotations.front().text();
  }
  if (!name) return std::nullopt;
  for (const GenericParam& generic : function.generics) {
    if (generic.name == *name) return name;
  }
  return std::nullopt;
}

// The constraint a function declares for generic `name`, found through the function whose
// parameter `symbol` is.
std::optional<core::ValueType> generic_constraint_of_param(const FileAnalysis& analysis, SymbolIndex symbol,
                                                           std::string_view name) {
  for (const Function& function : analysis.functions) {
    if (std::find(function.args.begin(), function.args.end(), symbol) == function.args.end()) continue;
    for (const GenericParam& generic : function.generics) {
      if (generic.name == name) return generic.constraint;
    }
    // The search ends at the first function that has the symbol among its parameters. If that
    // function declares no generic of this name, later functions are not tried.
    return std::nullopt;
  }
  return std::nullopt;
}

// A generic function whose first return is T, called with a class captured by a `T`
// parameter: the class the argument names (a string) or the constraint of a generic
// parameter passed on.
std::optional<TableIndex> generic_return_table(const FileAnalysis& analysis, const Function& function,
                                               const SyntaxNode& call) {
  // Works in three steps: find which parameter captures the generic, find the argument at that
  // position in the call, then turn the argument into a class. A failure at any step returns
  // nothing, and function_result_table goes on to its next source.
  const std::optional<std::string> generic = returned_generic_name(function);
  if (!generic) return std::nullopt;
  std::optional<std::size_t> position;
  for (std::size_t i = 0; i < function.param_annotations.size(); ++i) {
    const auto* backtick = function.param_annotations[i].as<annotations::ty::Backtick>();
    if (backtick && backtick->inner->is_simple(*generic)) {
      position = i;
      break;
    }
  }
  if (!position) return std::nullopt;
  if (!function.args.empty() && *position > 0) {
    const std::string* first = analysis.symbol(function.args.front()).name.text();
    // The parameter list counts `self`, but the arguments of a colon call do not include it. For a
    // method with parameters (self, kind) where `kind` captures T, position 1 becomes argument 0.
    // The `> 0` test above keeps the unsigned position from wrapping.
    if (first && *first == "self") --*position;
  }
  const std::optional<SyntaxNode> args = first_child_node_of(call, SyntaxKind::ArgumentList);
  if (!args) return std::nullopt;
  std::optional<SyntaxNode> argument;
  std::size_t seen = 0;
  for (const syntax::SyntaxElement child : args->children()) {
    // Only child nodes count as arguments; commas and parentheses are tokens and must not advance
    // `seen`. In `("Frame", parent)`, position 1 is therefore `parent`.
    if (!child.is_node()) continue;
    if (seen++ == *position) {
      argument = child.as_node();
      break;
    }
  }
  if (!argument) return std::nullopt;
  std::optional<SyntaxToken> only_name;
  std::size_t names = 0;
  for (const syntax::SyntaxElement e : argument->descendants()) {
    if (!e.is_token()) continue;
    const SyntaxToken token = e.as_token();
    // The first string token settles the result at once, even if names came before it. The loop
    // therefore has to run through the whole argument before the names are considered.
    if (token.kind() == SyntaxKind::String) {
      const std::string_view text = unquoted_text(token.text());
      // A string that spells a builtin type ends the search before the class lookup, so a class
      // sharing that name is not returned.
      if (annotations::builtin_type_by_name(text)) return std::nullopt;
      return class_table_named(analysis, text);
    }
    if (token.kind() == SyntaxKind::Name && names++ == 0) only_name = token;
  }
  // A single name is required: `kind` qualifies, while `a.kind` holds two names and is given up,
  // because the code below resolves one variable and not a field path.
  if (names != 1) return std::nullopt;
  const TextSize at = only_name->text_range().start;
  const std::optional<ScopeIndex> scope = innermost_scope_at(analysis, at);
  if (!scope) return std::nullopt;
  const std::optional<SymbolIndex> symbol = lookup_name(analysis, model::SymbolNameRef::name(only_name->text()), *scope);
  if (!symbol) return std::nullopt;
  const core::ValueType* type = symbol_type_at(analysis, *symbol, at);
  // Covers a generic function that passes on its own captured parameter. The variable's type at
  // this point must itself be a type variable; its table then comes from the constraint declared
  // by the function owning that parameter.
  if (!type || type->kind() != core::TypeKind::TypeVariable) return std::nullopt;
  const std::optional<core::ValueType> constraint = generic_constraint_of_param(analysis, *symbol, type->text());
  return constraint ? first_table_id(*constraint) : std::nullopt;
}

bool is_file_level_select(const SyntaxNode& node) {
  if (node.kind() != SyntaxKind::FunctionCall) return false;
  const std::optional<syntax::AstExpr> expr = syntax::AstExpr::cast(node);
  if (!expr || !annotations::select_vararg_index(*expr)) return false;
  // Inside a function `...` means that function's own arguments, so one enclosing function
  // definition at any depth is enough to say no.
  for (std::optional<SyntaxNode> up = node.parent(); up; up = up->parent()) {
    if (up->kind() == SyntaxKind::FunctionDefinition) return false;
  }
  return true;
}

// The receiver table of a method call: an inner call, an inner chain, or a string literal.
std::optional<TableIndex> receiver_of(const FileAnalysis& analysis, const SyntaxNode& node, TextSize offset,
                                      bool string_receiver) {
  if (const auto call = first_child_node_where(node, is_call_kind)) {
    // expr_table_at can come back here for the next call inward, so a long run such as
    // `a():b():c()` recurses once per call. The stack is checked at this step for that reason.
    return platform::grow_stack([&] { return expr_table_at(analysis, *call, offset); });
  }
  if (const auto chain = first_child_node_where(node, is_chain_kind)) return chain_table_at(analysis, *chain, offset);
  // String receivers are allowed only when the caller asks. expr_table_at does so for method
  // calls, whereas function_call_table passes false.
  if (string_receiver && string_literal_type(node)) return string_methods_table(analysis, core::ValueType::string());
  return std::nullopt;
}

// The table of the first name through the middle names of a dotted callee (`a.b.c` gives b's).
std::optional<TableIndex> dotted_prefix_table(const FileAnalysis& analysis, const std::vector<SyntaxToken>& names,
                                              TextSize offset) {
  const auto symbol = owner_name_at(analysis, names.front().text(), offset, names.front().text_range().start);
  if (!symbol) return std::nullopt;
  const core::ValueType* type = owner_last_type(analysis, *symbol);
  std::optional<TableIndex> t = type ? first_table_id(*type) : std::nullopt;
  // The bound `i + 1 < size` leaves the last name for the caller. For `a.b.c` the loop runs once,
  // for b; for `a.b` it does not run and the table of `a` is returned. A field without a table
  // ends the walk with no result.
  for (std::size_t i = 1; t && i + 1 < names.size(); ++i) t = field_table_of(analysis, find_field(analysis, *t, names[i].text()));
  return t;
}

std::optional<TableIndex> called_member_result(const FileAnalysis& analysis, TableIndex table, std::string_view name,
                                               const SyntaxNode& call) {
  // Unlike method_result_table, this does not consult returns_self; the result comes from
  // function_result_table alone.
  const FieldInfo* field = field_or_parent_field(analysis, table, name);
  if (!field) return std::nullopt;
  const std::optional<FunctionIndex> function = owner_function_of_expr(analysis, field->value_expr);
  return function ? function_result_table(analysis, *function, call) : std::nullopt;
}

std::optional<TableIndex> function_call_table(const FileAnalysis& analysis, const SyntaxNode& node, TextSize offset) {
  const std::optional<SyntaxNode> callee = first_child_node_where(node, is_chain_kind);
  if (!callee) return std::nullopt;
  const std::vector<SyntaxToken> names = own_tokens_of(*callee, SyntaxKind::Name);
  // True when the object to the left of the last name is a nested node. Otherwise all the names
  // belong to the callee itself and have to be walked from the first one.
  const bool inner = first_child_node_where(*callee, is_call_kind) || first_child_node_where(*callee, is_chain_kind);
  if (has_own_token(*callee, SyntaxKind::Colon)) {
    if (names.empty()) return std::nullopt;
    std::optional<TableIndex> receiver = receiver_of(analysis, *callee, offset, false);
    // For `a.b:c()` with the names held flat, the prefix walk gives the table of `a.b`, and `c` is
    // then looked up as the method. With a nested object the flat walk is not tried, since the
    // first own name would not be the root of the chain.
    if (!receiver && !inner && names.size() >= 2) receiver = dotted_prefix_table(analysis, names, offset);
    return receiver ? method_result_table(analysis, *receiver, names.back().text(), node) : std::nullopt;
  }
  if (inner) {
    if (names.empty()) return std::nullopt;
    const std::optional<TableIndex> object = receiver_of(analysis, *callee, offset, false);
    return object ? called_member_result(analysis, *object, names.back().text(), node) : std::nullopt;
  }
  if (names.size() == 1) {
    const auto symbol = owner_name_at(analysis, names.front().text(), offset, names.front().text_range().start);
    const core::ValueType* type = symbol ? owner_last_type(analysis, *symbol) : nullptr;
    if (!type) return std::nullopt;
    // For a bare name, a function value answers with its result. A table value is tried first
    // through its call_signature and then as a callable class, where calling the class gives the
    // class table itself.
    if (type->kind() == core::TypeKind::Function && type->function_index()) {
      return function_result_table(analysis, *type->function_index(), node);
    }
    if (type->kind() != core::TypeKind::Table || !type->table_index()) return std::nullopt;
    const TableIndex table = *type->table_index();
    if (const std::optional<FunctionIndex> handler = analysis.table(table).call_signature) {
      return function_result_table(analysis, *handler, node);
    }
    return table_is_callable_class(analysis, table) ? std::optional<TableIndex>(table) : std::nullopt;
  }
  // An empty name list also ends here, which keeps the `front()` and `back()` calls below valid.
  if (names.size() < 2) return std::nullopt;
  const std::optional<TableIndex> object = dotted_prefix_table(analysis, names, offset);
  return object ? called_member_result(analysis, *object, names.back().text(), node) : std::nullopt;
}

}  // namespace

// Collects the levels from the outermost node down to the root name, types the root, then applies
// the fields on the way back out. It keeps the full type with all its tables, where chain_table_at
// follows a single one. Calls and index access inside the chain give no type, so callers need
// another way for those.
std::optional<core::ValueType> chain_type_at(const AnalysisData& analysis, const SyntaxNode& node, TextSize offset) {
  if (node.kind() == SyntaxKind::BracketAccess) return std::nullopt;
  std::vector<SyntaxNode> chain{node};
  for (;;) {
    // The reference is taken anew in each round because push_back below may reallocate the vector
    // and leave an older reference dangling.
    const SyntaxNode& level = chain.back();
    if (first_child_node_where(level, is_call_kind) && level.kind() != SyntaxKind::MethodCall) return std::nullopt;
    const auto next = first_child_node_where(level, [](SyntaxKind k) {
      return k == SyntaxKind::NameRef || k == SyntaxKind::DotAccess;
    });
    if (!next) {
      // With no further name or dot level, this one has to be the root. A method call or index
      // access beneath it means the chain starts from a computed value, which this function does
      // not type.
      if (first_child_node_where(level, [](SyntaxKind k) {
            return k == SyntaxKind::MethodCall || k == SyntaxKind::BracketAccess;
          }))
        return std::nullopt;
      break;
    }
    chain.push_back(*next);
  }
  const std::vector<SyntaxToken> root_names = own_tokens_of(chain.back(), SyntaxKind::Name);
  if (root_names.size() != 1) return std::nullopt;
  const TextSize root_start = root_names.front().text_range().start;
  const std::optional<ScopeIndex> scope = innermost_scope_at(analysis, offset);
  if (!scope) return std::nullopt;
  const auto symbol =
      lookup_name_at(analysis, model::SymbolNameRef::name(root_names.front().text()), *scope, root_start);
  if (!symbol) return std::nullopt;
  core::ValueType current;
  // A narrowing in force at the root name takes priority over the type the symbol has at that
  // point. With neither, there is nothing to start from.
  if (const core::ValueType* n = analysis.facts.narrowed_type_at(analysis.scopes, *symbol, *scope, root_start)) {
    current = *n;
  } else if (const core::ValueType* t = symbol_type_at(analysis, *symbol, root_start)) {
    current = *t;
  } else {
    return std::nullopt;
  }
  // The root is the last element and is already typed, so the loop starts one before it. With
  // three levels, `level` takes the values 1 and 0; with one level the body does not run.
  for (std::size_t level = chain.size() - 1; level-- > 0;) {
    for (const SyntaxToken& name : own_tokens_of(chain[level], SyntaxKind::Name)) {
      const FieldInfo* field = nullptr;
      // When the current type holds several tables, the first one that has the field decides, and
      // the others are not merged in.
      for (const TableIndex t : all_table_ids(current)) {
        if ((field = find_field(analysis, t, name.text()))) break;
      }
      if (!field) return std::nullopt;
      std::optional<core::ValueType> next = field_display_type(analysis, *field);
      if (!next) return std::nullopt;
      current = std::move(*next);
    }
    // Narrowing is applied after each level's own fields, so the next level outward looks up its
    // field on the narrowed type and not on the declared one.
    if (const core::ValueType* narrowed = path_narrowed_type_of_node(analysis, chain[level], offset)) {
      current = core::ValueType::inherit_secrecy(*narrowed, current);
    }
  }
  return current;
}

// Three shapes are told apart: index access on an inner chain, names after a call, and names after
// an inner chain or a root name. Each ends with at most one table, which a narrowing recorded for
// the whole path may then replace.
std::optional<TableIndex> chain_table_at(const FileAnalysis& analysis, const SyntaxNode& node, TextSize offset) {
  const std::vector<SyntaxToken> segments = own_tokens_of(node, SyntaxKind::Name);
  const std::optional<SyntaxNode> call = first_child_node_where(node, is_call_kind);
  // A call takes priority, and `inner` stays empty beside it, so at most one of the two is set in
  // the branches below.
  const std::optional<SyntaxNode> inner = call ? std::nullopt : first_child_node_where(node, is_chain_kind);
  std::optional<TableIndex> t;
  if (inner && has_own_token(node, SyntaxKind::LeftSquareBracket)) {
    std::optional<core::ValueType> element;
    // The shapes are consulted only if the inner chain yields no table. A table that is found but
    // has no value_type leaves `element` empty, and the function returns nothing.
    if (const auto of = platform::grow_stack([&] { return chain_table_at(analysis, *inner, offset); })) {
      element = analysis.table(*of).value_type;
    } else if (const std::optional<core::ValueType> indexed = chain_type_at(analysis, *inner, offset)) {
      std::vector<const core::TableShape*> shapes;
      indexed->collect_indexed_shapes(shapes);
      for (const core::TableShape* shape : shapes) {
        // The first shape with an element type wins; later shapes are not looked at.
        if (shape->value_type) {
          element = shape->value_type;
          break;
        }
      }
    }
    if (!element) return std::nullopt;
    t = first_table_id(*element);
    for (std::size_t i = 0; t && i < segments.size(); ++i) {
      t = field_table_of(analysis, find_field(analysis, *t, segments[i].text()));
    }
  } else if (call) {
    t = platform::grow_stack([&] { return expr_table_at(analysis, *call, offset); });
    for (std::size_t i = 0; t && i < segments.size(); ++i) {
      // After a call, names are searched on the own fields of the table and of its direct parents.
      // The index branch uses find_field and the plain branch member_table, so the three walks can
      // differ for inherited fields.
      t = field_table_of(analysis, own_or_parent_field(analysis, *t, segments[i].text()));
    }
  } else {
    // Counts the segments already used up. It stays 0 when an inner chain supplies the object,
    // since all own names are then members, and becomes 1 when the first segment was the root
    // name.
    std::size_t first = 0;
    if (inner) {
      t = platform::grow_stack([&] { return chain_table_at(analysis, *inner, offset); });
    } else {
      if (segments.empty()) return std::nullopt;
      const auto symbol = owner_name_at(analysis, segments.front().text(), offset, segments.front().text_range().start);
      if (!symbol) return std::nullopt;
      const core::ValueType* type = owner_last_type(analysis, *symbol);
      if (!type) return std::nullopt;
      t = first_table_id(*type);
      if (const std::optional<ScopeIndex> scope = innermost_scope_at(analysis, offset)) {
        if (const core::ValueType* n = analysis.facts.narrowed_type_at(analysis.scopes, *symbol, *scope, offset)) {
          // A narrowing replaces the table only if it has a table itself; otherwise the one from
          // the symbol's last type is kept.
          if (const auto narrowed = first_table_id(*n)) t = narrowed;
        }
      }
      first = 1;
    }
    for (std::size_t i = first; t && i < segments.size(); ++i) t = member_table(analysis, *t, segments[i].text());
  }
  if (!t) return std::nullopt;
  if (const core::ValueType* narrowed = path_narrowed_type_of_node(analysis, node, offset)) {
    // Here, unlike at the root, the narrowed type is final: if it holds no table the result is
    // empty, even though `t` was found.
    return first_table_id(core::ValueType::inherit_secrecy(*narrowed, core::ValueType::table(*t)));
  }
  return t;
}

std::optional<TableIndex> expr_table_at(const FileAnalysis& analysis, const SyntaxNode& node, TextSize offset) {
  // This test has to come before the general function-call branch, which would resolve `select` by
  // its name and miss the add-on table. The file's own add-on table is preferred to the store's.
  if (is_file_level_select(node)) {
    if (analysis.addon_table) return analysis.addon_table;
    return analysis.store().addon_table_idx;
  }
  if (node.kind() == SyntaxKind::MethodCall) {
    const std::optional<SyntaxToken> method = node.child_token_of_kind(SyntaxKind::Name);
    if (!method) return std::nullopt;
    // The receiver is resolved first, and for a chained call that leads back into this function.
    // `f():g():h()` is therefore worked out from `f()` outward, each result being the receiver of
    // the next method.
    const std::optional<TableIndex> receiver = receiver_of(analysis, node, offset, true);
    return receiver ? method_result_table(analysis, *receiver, method->text(), node) : std::nullopt;
  }
  if (node.kind() == SyntaxKind::FunctionCall) return function_call_table(analysis, node, offset);
  return std::nullopt;
}

std::vector<TableIndex> receiver_tables(const FileAnalysis& analysis, const SyntaxNode& node, TextSize offset) {
  const std::optional<SyntaxNode> receiver = first_child_node_where(node, is_chain_kind);
  if (receiver) {
    // The full chain type is tried first because it can name several tables, for example both
    // sides of a union. A type that yields no ids does not end the search; the steps below still
    // run.
    if (const auto type = chain_type_at(analysis, *receiver, offset)) {
      std::vector<TableIndex> ids = all_table_ids(*type);
      collect_string_methods_tables(analysis, *type, ids);
      if (!ids.empty()) return ids;
    }
  }
  if (const auto literal = string_literal_type(node)) {
    std::vector<TableIndex> ids;
    collect_string_methods_tables(analysis, *literal, ids);
    if (!ids.empty()) return ids;
  }
  if (const auto call = first_child_node_where(node, is_call_kind)) {
    const auto t = expr_table_at(analysis, *call, offset);
    // A call as receiver is final: an unknown result returns an empty list and does not continue
    // to the chain steps.
    return t ? std::vector<TableIndex>{*t} : std::vector<TableIndex>{};
  }
  if (!receiver) return {};
  if (receiver->kind() == SyntaxKind::DotAccess) {
    if (const std::optional<SyntaxToken> name = receiver->child_token_of_kind(SyntaxKind::Name)) {
      if (const auto object = first_child_node_where(*receiver, is_chain_kind)) {
        if (const auto t = chain_table_at(analysis, *object, offset)) {
          if (const FieldInfo* field = find_field(analysis, *t, name->text())) {
            if (const auto type = field_display_type(analysis, *field)) {
              // For a receiver such as `a.b`, the field's display type may hold two tables, and
              // both are returned. Going straight to chain_table_at below would give one at most.
              std::vector<TableIndex> ids = all_table_ids(*type);
              if (!ids.empty()) return ids;
            }
          }
        }
      }
    }
  }
  const auto t = chain_table_at(analysis, *receiver, offset);
  return t ? std::vector<TableIndex>{*t} : std::vector<TableIndex>{};
}

// The sources are tried from the most specific to the call to the least: a class named in the
// arguments, a captured generic, the type recorded for this very call, and last the function's own
// first return. Changing the order would let a general return type hide the class that the call
// names.
std::optional<TableIndex> function_result_table(const FileAnalysis& analysis, FunctionIndex function,
                                                const SyntaxNode& call) {
  const Function& record = analysis.function(function);
  if (record.defclass) {
    if (const auto args = first_child_node_of(call, SyntaxKind::ArgumentList)) {
      for (const syntax::SyntaxElement e : args->descendants()) {
        if (!e.is_token() || e.as_token().kind() != SyntaxKind::String) continue;
        // Strings that name no known class are passed over. With `("Foo", "Bar")` where only Bar
        // is a class, Bar's table is returned; if neither is, the later sources are tried.
        if (const auto table = class_table_named(analysis, unquoted_text(e.as_token().text()))) return table;
      }
    }
  }
  if (const std::optional<TableIndex> generic = generic_return_table(analysis, record, call)) return generic;
  const syntax::TextRange range = node_range_or_empty(call);
  // `true` restricts the match to a call read for its first result, because the single table
  // returned here stands for the first value. A recorded type without a table falls through to the
  // declared returns.
  if (const std::optional<ExprId> id = indexed_call_with_range(analysis, range.start, range.end, true)) {
    if (const auto type = expr_display_type(analysis, *id)) {
      if (const auto t = first_table_id(*type)) return t;
    }
  }
  if (!record.rets.empty()) {
    // This is the last source, so a type without a table gives an empty result. Only the first
    // return symbol is considered.
    if (const core::ValueType* type = owner_last_type(analysis, record.rets.front())) return first_table_id(*type);
  }
  return std::nullopt;
}

std::optional<TableIndex> method_result_table(const FileAnalysis& analysis, TableIndex table, std::string_view name,
                                              const SyntaxNode& call) {
  const FieldInfo* field = field_or_parent_field(analysis, table, name);
  if (!field) return std::nullopt;
  const std::optional<FunctionIndex> function = owner_function_of_expr(analysis, field->value_expr);
  if (!function) return std::nullopt;
  // A method returning self gives back the receiver's table, not the table the method was found
  // on. If `SetX` is defined on a parent, `child:SetX()` still yields the child, so later calls in
  // the chain can find the child's members. The check must precede function_result_table, which
  // does not know the receiver.
  if (analysis.function(*function).returns_self) return table;
  return function_result_table(analysis, *function, call);
}

bool table_is_callable_class(const FileAnalysis& analysis, TableIndex table) {
  const TableInfo& info = analysis.table(table);
  // Declared names on the table itself or on a direct parent count; parents of parents are not
  // searched.
  if (!info.declared_name_set.empty()) return true;
  return std::any_of(info.parents.begin(), info.parents.end(),
                     [&](TableIndex p) { return !analysis.table(p).declared_name_set.empty(); });
}

std::vector<TableIndex> next_owner_tables(const FileAnalysis& analysis, const std::vector<TableIndex>& tables,
                                          const std::optional<std::pair<TableIndex, std::string>>& step) {
  // Without a step the tables pass through unchanged. With one, `tables` is not read at all: the
  // step's own table and field name decide, and a missing field or type gives an empty list.
  if (!step) return tables;
  const FieldInfo* field = find_field(analysis, step->first, step->second);
  if (!field) return {};
  const std::optional<core::ValueType> type = field_display_type(analysis, *field);
  return type ? all_table_ids(*type) : std::vector<TableIndex>{};
}

const core::ExternalLocation* shared_member_location(const FileAnalysis& analysis, TableIndex table,
                                                     std::string_view name) {
  const auto& locations = analysis.store().field_locations;
  // Looks in one table's recorded locations and follows no inheritance, so the order of the calls
  // below is the full order of preference. The pointer refers into the store.
  const auto entry = [&](TableIndex t) -> const core::ExternalLocation* {
    const StringMap<core::ExternalLocation>* members = locations.get(t);
    if (!members) return nullptr;
    const auto it = members->find(name);
    return it == members->end() ? nullptr : &it->second;
  };
  if (const core::ExternalLocation* own = entry(table)) return own;
  const TableInfo& info = analysis.table(table);
  if (info.name) {
    const auto& classes = analysis.store().classes;
    // A table may share its name with a different table registered as the class, which can hold
    // the location instead. The same id is skipped because it was asked just above.
    if (const auto it = classes.find(*info.name); it != classes.end() && it->second != table) {
      if (const core::ExternalLocation* named = entry(it->second)) return named;
    }
  }
  // Namespace tables are searched by member name alone, so they are considered only when this
  // table itself has a field of that name. Without this condition an unrelated namespace member
  // with the same name could be returned.
  if (info.fields.find(name)) {
    const std::optional<TableIndex> ns = analysis.addon_table ? analysis.addon_table : analysis.store().addon_table_idx;
    if (ns && *ns != table) {
      if (const core::ExternalLocation* in_ns = entry(*ns)) return in_ns;
    }
    // The other add-ons' namespace tables, by root path so the answer never follows hash order.
    std::vector<std::pair<std::string_view, TableIndex>> roots;
    for (const auto& [root, root_table] : analysis.store().addon_tables_by_root) roots.emplace_back(root, root_table);
    std::sort(roots.begin(), roots.end(),
              [](const auto& a, const auto& b) { return core::path_key_compare(a.first, b.first) < 0; });
    for (const auto& [root, root_table] : roots) {
      // Skips the table itself and the namespace asked above, as both have already given no
      // location.
      if (root_table == table || (ns && root_table == *ns)) continue;
      if (const core::ExternalLocation* in_root = entry(root_table)) return in_root;
    }
  }
  for (const TableIndex parent : info.parents) {
    if (const core::ExternalLocation* inherited = entry(parent)) return inherited;
  }
  // The metatable's index chain; a chain that loops ends at the first table seen again.
  std::vector<TableIndex> seen{table};
  // The walk begins with `table` already in `seen`, so a base chain that leads back to it also
  // stops. For A with base B and B with base A, B is asked once and the loop ends at A.
  for (std::optional<TableIndex> next = info.base; next; next = analysis.table(*next).base) {
    if (std::find(seen.begin(), seen.end(), *next) != seen.end()) break;
    seen.push_back(*next);
    if (const core::ExternalLocation* indexed = entry(*next)) return indexed;
  }
  return nullptr;
}

}  // namespace orvane::engine::analysis::queries
