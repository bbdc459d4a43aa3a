// The local declaration pass of the global scan: what the file's locals are.
#include "engine/annotations/call_recognisers.hpp"
#include "engine/annotations/doc_comments.hpp"
#include "engine/annotations/scan_state.hpp"
#include "engine/annotations/scan_syntax.hpp"
#include "engine/annotations/tree_walks.hpp"
#include "engine/annotations/value_recognisers.hpp"

namespace orvane::engine::annotations {

using syntax::AstExpr;
using syntax::Statement;
using syntax::SyntaxKind;
using syntax::SyntaxNode;
using syntax::TextSize;

namespace {

TextSize start_of(const SyntaxNode& node) { return node.text_range().value_or(syntax::TextRange{}).start; }

// The class a statement declares: its `---@class` (or `---@enum`) name, else an `@class`
// comment on its first line.
std::optional<std::string> statement_class_name(ScanState& state, std::size_t index, const SyntaxNode& statement) {
  std::optional<std::string> name;
  // Without a comment near, the block is empty and there is no inline form: the state is told,
  // so the block is not looked for above the statement again. The test turns most statements away.
  if (!comments_near(statement)) {
    state.note_no_comment_run(statement);
  } else if (const AnnotationBlock& block = state.annotation_block(statement); block.type_name) {
    name = block.type_name;
  } else if (auto inline_class = inline_class_comment(statement)) {
    name = std::move(inline_class->name);
  }
  if (index < state.statement_classes.size()) state.statement_classes[index] = {true, name};
  return name;
}

// A Simple type's name, or the first Simple member of an intersection.
const std::string* simple_type_name(const AnnotationType& type) {
  if (const std::string* name = type.simple_text()) return name;
  if (const auto* both = type.as<ty::Intersection>()) {
    for (const AnnotationType& member : both->members) {
      if (const std::string* name = member.simple_text()) return name;
    }
  }
  return nullptr;
}

// True when this is the name's first declaration.
bool declare(ScanState& state, std::string_view name, TextSize at) {
  if (state.local_first_decl.try_emplace(name, at).second) return true;
  state.reassigned_names.insert(name);
  return false;
}

// The class a class-creating call names: a string first argument along a method chain, the
// call's own string first argument, or a string constant passed by name.
std::optional<std::string> created_class_name(const ScanState& state, const SyntaxNode& call) {
  if (has_call_outside_value_lists(call) && !is_string_method_chain(call)) return std::nullopt;
  if (auto name = method_chain_string_argument(call)) return name;
  if (auto name = first_string_argument(call)) return name;
  if (state.string_constants.empty()) return std::nullopt;
  auto args = call.call_arguments();
  if (!args) return std::nullopt;
  auto first = args->first_child_expression();
  if (!first || first->kind() != AstExpr::Kind::Var) return std::nullopt;
  auto name = plain_name_of_target(first->node());
  if (!name) return std::nullopt;
  auto it = state.string_constants.find(std::string(*name));
  if (it == state.string_constants.end()) return std::nullopt;
  return it->second;
}

// What the pass has met so far that lets a later statement skip a lookup.
struct PassSoFar {
  // An assignment put a class on its plain-name target: the one way a name gets a class
  // before its first declaration.
  bool assignment_classes = false;
};

void local_statement(ScanState& state, std::size_t index, const PassSoFar& so_far) {
  const StatementParts& parts = state.statement_parts[index];
  if (!parts.has_names || !parts.has_values) return;
  const SyntaxNode statement = state.file_statements[index].node();
  const std::span<const std::string_view> names = state.local_names(index);
  const std::span<const AstExpr> values = state.values(index);
  const TextSize at = start_of(statement);

  // Whether the first name is declared here first: the statement's start is then its first
  // declaration, which no other statement starts at.
  bool first_declared_here = false;
  for (std::size_t k = 0; k < names.size(); ++k) {
    const bool first = declare(state, names[k], at);
    if (k == 0) first_declared_here = first;
    // Only a name declared before can be a call-initialised local.
    if (!first && !state.call_initialised_locals.empty()) state.call_initialised_locals.erase(names[k]);
  }
  const bool single = names.size() == 1 && values.size() == 1;
  bool literal_here = false;
  if (single) {
    const std::string_view n = names[0];
    const AstExpr& v = values[0];
    switch (v.kind()) {
      case AstExpr::Kind::Var: {
        // One list per thread, kept between statements.
        thread_local std::vector<std::string_view> path;
        path.clear();
        static_path_views(v.node(), path);
        if (path.size() == 1) state.local_name_aliases.insert_or_assign(n, std::string(path[0]));
        break;
      }
      case AstExpr::Kind::TableConstructor:
        state.table_locals.insert(n);
        state.local_table_constructors.insert_or_assign(n, v.node());
        break;
      case AstExpr::Kind::FunctionDefinition: state.function_locals.insert(n); break;
      default: break;
    }
    if (auto kind = literal_value_kind(v)) {
      state.local_literal_kinds.insert_or_assign(n, std::move(*kind));
      literal_here = true;
    }
  }

  const std::optional<std::string> cls = statement_class_name(state, index, statement);
  const std::optional<AnnotationType>& declared = state.annotation_block(statement).declared_type;

  if (single && !cls && !declared && values[0].kind() == AstExpr::Kind::Call && first_declared_here) {
    state.call_initialised_locals.insert_or_assign(names[0], start_of(values[0].node()));
  }

  // A name declared here first has a class only from an assignment above.
  const bool may_have_class = !first_declared_here || so_far.assignment_classes;
  if (cls) {
    if (names.size() >= 2 && state.addon_ns_var == names.back()) state.local_classes.insert_or_assign(names.back(), *cls);
    if (!names.empty()) state.local_classes.insert_or_assign(names.front(), *cls);
  } else if (names.size() == 1 && !(may_have_class && state.local_classes.contains(names[0]))) {
    const std::string_view n = names[0];
    if (declared) {
      if (const std::string* type_name = simple_type_name(*declared)) {
        if (*type_name == n) state.local_classes.insert_or_assign(n, *type_name);
        state.local_type_names.insert_or_assign(n, *type_name);
      }
    }
    if (values.size() == 1 && values[0].kind() == AstExpr::Kind::Call) {
      const SyntaxNode call = values[0].node();
      if (auto made = created_class_name(state, call)) {
        state.local_classes.insert_or_assign(n, std::move(*made));
        state.constructed_class_locals.insert(n);
        if (auto callee = call.call_target()) {
          thread_local std::vector<std::string_view> path;
          path.clear();
          static_path_views(*callee, path);
          if (!path.empty()) state.class_constructor_names.insert_or_assign(n, std::string(path.back()));
        }
      }
    }
  } else if (names.size() != 1) {
    return;
  }

  if (names.size() != 1) return;
  const std::string_view n = names[0];
  if (declared) {
    state.local_type_annotations.insert_or_assign(n, *declared);
    return;
  }
  // Only a statement that declares the name gives it a literal kind: a name first declared
  // here has none but this statement's.
  const bool may_have_kind = literal_here || !first_declared_here;
  if (const FieldValueKind* kind = may_have_kind ? find_name(state.local_literal_kinds, n) : nullptr) {
    const char* type = nullptr;
    switch (kind->kind()) {
      case FieldValueKindIndex::String: type = "string"; break;
      case FieldValueKindIndex::Number: type = "number"; break;
      case FieldValueKindIndex::Boolean: type = "boolean"; break;
      default: break;
    }
    if (type) state.local_literal_types.insert_or_assign(n, AnnotationType::simple(type));
  }
}

void local_function(ScanState& state, const SyntaxNode& statement) {
  auto name = statement.child_token_of_kind(SyntaxKind::Name);
  if (!name) return;
  declare(state, name->text(), start_of(statement));
  state.function_locals.insert(name->text());
}

void assignment(ScanState& state, std::size_t index, PassSoFar& so_far) {
  const StatementParts& parts = state.statement_parts[index];
  if (!parts.has_names) return;
  const std::span<const SyntaxNode> targets = state.targets(index);
  for (const SyntaxNode& target : targets) {
    if (auto name = plain_name_of_target(target)) {
      if (!state.call_initialised_locals.empty()) state.call_initialised_locals.erase(*name);
      state.reassigned_names.insert(*name);
    }
  }
  if (!parts.has_values || targets.size() != 1 || parts.values_count != 1) return;
  auto name = plain_name_of_target(targets[0]);
  if (!name) return;
  const SyntaxNode statement = state.file_statements[index].node();
  if (auto cls = statement_class_name(state, index, statement)) {
    state.local_classes.insert_or_assign(*name, std::move(*cls));
    so_far.assignment_classes = true;
  }
}

}  // namespace

void run_local_declaration_pass(ScanState& state) {
  state.statement_classes.assign(state.file_statements.size(), {});
  // Sized once for every name a `local` statement declares: grown one insert at a time, it
  // would rehash about twenty times on a large file. Local functions add a few more. The
  // others are sized the same: in an add-on most locals hold a table, a class or a call.
  const std::size_t names = state.local_name_count();
  state.local_first_decl.reserve(names);
  state.table_locals.reserve(names);
  state.local_table_constructors.reserve(names);
  state.function_locals.reserve(names);
  state.local_classes.reserve(names);
  state.call_initialised_locals.reserve(names);
  PassSoFar so_far;
  for (std::size_t i = 0; i < state.file_statements.size(); ++i) {
    const Statement& s = state.file_statements[i];
    switch (s.kind()) {
      case Statement::Kind::LocalAssign: local_statement(state, i, so_far); break;
      case Statement::Kind::FunctionDefinition:
        if (s.node().has_child_of_kind(SyntaxKind::LocalKeyword)) local_function(state, s.node());
        break;
      case Statement::Kind::Assign: assignment(state, i, so_far); break;
      default: break;
    }
  }
  // What stays are table locals defined once, never reassigned, with no class and no declared type.
  std::erase_if(state.local_table_constructors, [&](const auto& entry) {
    return has_name(state.reassigned_names, entry.first) || has_name(state.local_classes, entry.first) ||
           has_name(state.local_type_annotations, entry.first);
  });
}

}  // namespace orvane::engine::annotations
