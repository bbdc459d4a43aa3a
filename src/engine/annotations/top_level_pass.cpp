// The top-level declaration pass: the loop over the file's statements outside function bodies,
// the assignment entry, the `local` rule for class-holding locals and the owner-label stamping.
#include "engine/annotations/top_level_pass.hpp"

#include <utility>

#include "core/text_equal.hpp"
#include "engine/annotations/member_walk.hpp"
#include "engine/annotations/tree_walks.hpp"

namespace orvane::engine::annotations {

using syntax::AstExpr;
using syntax::Statement;
using syntax::SyntaxKind;
using syntax::SyntaxNode;

namespace {

// The label of the statement just handled goes onto every record appended since it was set.
void stamp_pending_owner_label(ScanState& state) {
  if (!state.pending_owner_label) return;
  stamp_owner_label(state.globals, state.pending_label_start, std::move(state.pending_owner_label));
  state.pending_owner_label.reset();
}

// The name an access chain starts at: `(f()).x.y` and `f().x` start at none.
std::optional<SyntaxNode> top_level_target_root(SyntaxNode target) {
  for (;;) {
    const SyntaxKind kind = target.kind();
    if (kind == SyntaxKind::NameRef) return target;
    if (kind != SyntaxKind::DotAccess && kind != SyntaxKind::BracketAccess && kind != SyntaxKind::MethodCall) {
      return std::nullopt;
    }
    std::optional<SyntaxNode> base;
    for (syntax::SyntaxElement e : target.children()) {
      if (e.is_node()) {
        base = e.as_node();
        break;
      }
    }
    if (!base) return std::nullopt;
    target = *base;
  }
}

void top_level_assignment(ScanState& state, std::size_t index, TopLevelNames& names) {
  const StatementParts& parts = state.statement_parts[index];
  if (!parts.has_names || !parts.has_values) return;
  const auto targets = state.targets(index);
  if (targets.size() != 1 || state.values(index).size() != 1) return;
  const SyntaxNode target = targets[0];
  const std::optional<SyntaxNode> root = top_level_target_root(target);
  if (!root) return;
  std::optional<MemberRoot> member;
  if (*root != target) {
    // Most member assignments at file level fill a file local's fields and give no record: the
    // root tells so before the path is built. A `_G.` root is read past first.
    const std::optional<syntax::SyntaxToken> name = root->child_token_of_kind(SyntaxKind::Name);
    if (name && name->text() != "_G") member = member_root(state, index, name->text(), names);
    if (member && member_assignment_turned_away(state, index, *member)) return;
  }
  // Views into the tree's text and the file's alias entries, which outlive the statement; one
  // list per thread, kept between statements: nothing below comes back here.
  thread_local std::vector<std::string_view> path;
  path.clear();
  target.static_path_views(path);
  const bool prefixed = strip_global_table_prefix(state, path);
  if (path.empty()) return;
  if (path.size() == 1) {
    declare_global_assignment(state, index, std::string(path[0]), prefixed, names);
  } else {
    declare_member_assignment(state, index, path, names, member ? &*member : nullptr);
  }
}

// `local Widget = { ... }` of a local that holds a class: the constructor's fields become the
// class's members; the local itself is no record.
void top_level_class_local(ScanState& state, std::size_t index) {
  const StatementParts& parts = state.statement_parts[index];
  if (!parts.has_names || !parts.has_values) return;
  const auto names = state.local_names(index);
  const auto values = state.values(index);
  if (names.size() != 1 || values.size() != 1 || values[0].kind() != AstExpr::Kind::TableConstructor) return;
  const std::string* cls = find_name(state.local_classes, names[0]);
  if (!cls) return;
  walk_table_members(state, state.globals, MemberWalkMode::NamedFields, *cls, {}, values[0].node());
}

ValuelessLocals top_level_valueless_locals(ScanState& state) {
  ValuelessLocals out{&state.arena};
  for (const std::size_t i : state.local_statements) {
    const StatementParts& parts = state.statement_parts[i];
    if (!parts.has_names || parts.values_count != 0) continue;
    const syntax::TextSize at = top_level_position(state.file_statements[i].node());
    for (std::string_view name : state.local_names(i)) out.try_emplace(name, at);
  }
  return out;
}

}  // namespace

TopLevelNames::TopLevelNames(ScanState& state)
    : state_(state), valueless_(top_level_valueless_locals(state)), roots_(&state.arena) {}

void TopLevelNames::read_facts(std::string_view name, RootLookups& lookups) const {
  lookups.facts_read = true;
  lookups.facts = root_name_facts(state_, name);
  lookups.valueless = find_name(valueless_, name);
  lookups.table_local = has_name(state_.table_locals, name);
  lookups.constructed_class = has_name(state_.constructed_class_locals, name);
}

TopLevelNames::Entry* TopLevelNames::find(std::string_view name) {
  if (last_ && core::same_text(last_->first, name)) return last_;
  Entry* found = nullptr;
  if (first_ && core::same_text(first_->first, name)) {
    found = &*first_;
  } else if (auto it = roots_.empty() ? roots_.end() : roots_.find(name); it != roots_.end()) {
    found = &*it;
  }
  if (found) last_ = found;
  return found;
}

RootLookups& TopLevelNames::rewrites(std::string_view name) {
  if (last_ && core::same_text(last_->first, name)) return last_->second;
  // The key is the caller's view, which outlives the pass. The first root stays out of the map:
  // a short file often has no other, and the map's first entry would allocate its buckets.
  Entry* entry = nullptr;
  bool inserted = true;
  if (!first_) {
    entry = &first_.emplace(name, RootLookups{});
  } else if (core::same_text(first_->first, name)) {
    entry = &*first_;
    inserted = false;
  } else {
    auto [it, added] = roots_.try_emplace(name);
    entry = &*it;
    inserted = added;
  }
  if (inserted) {
    entry->second.alias = find_name(state_.local_path_aliases, name);
    entry->second.copy = find_name(state_.local_global_copies, name);
  }
  last_ = entry;
  return entry->second;
}

bool TopLevelNames::table_local_at(std::string_view name, syntax::TextSize position) {
  if (Entry* known = find(name)) {
    if (!known->second.facts_read) read_facts(name, known->second);
    return known->second.local_root(position) == LocalRoot::Table;
  }
  // Not kept: this name may be a view of a list the caller reuses.
  return table_local_test(state_, name, position);
}

syntax::TextSize top_level_position(const SyntaxNode& node) {
  return node.text_range().value_or(syntax::TextRange{}).start;
}

bool valueless_local_at(const ValuelessLocals& valueless, std::string_view name, syntax::TextSize position) {
  const syntax::TextSize* first = find_name(valueless, name);
  return first && *first <= position;
}

namespace {

template <class Segment>
bool strip_global_prefix(const ScanState& state, std::vector<Segment>& path) {
  if (path.size() < 2 || path.front() != "_G" || has_name(state.local_first_decl, "_G")) return false;
  path.erase(path.begin());
  return true;
}

}  // namespace

bool strip_global_table_prefix(const ScanState& state, std::vector<std::string>& path) {
  return strip_global_prefix(state, path);
}
bool strip_global_table_prefix(const ScanState& state, std::vector<std::string_view>& path) {
  return strip_global_prefix(state, path);
}

void set_pending_owner_label(ScanState& state, std::string_view root) {
  state.pending_label_start = state.globals.size();
  state.pending_owner_label = std::string(root);
}

std::optional<FieldValueKind> operator_value_kind(const AstExpr& value) {
  using syntax::Operator;
  if (value.kind() == AstExpr::Kind::Unary) {
    const std::optional<Operator> op = value.node().unary_operator();
    if (op == Operator::Not) return value_kind::Boolean{};
    if (op == Operator::Sub || op == Operator::Len) return value_kind::Number{};
    return std::nullopt;
  }
  if (value.kind() != AstExpr::Kind::Binary) return std::nullopt;
  const std::optional<Operator> op = value.node().binary_operator();
  if (!op) return std::nullopt;
  switch (*op) {
    case Operator::Less:
    case Operator::Greater:
    case Operator::LessEqual:
    case Operator::GreaterEqual:
    case Operator::NotEqual:
    case Operator::Equal:
      return value_kind::Boolean{};
    case Operator::Add:
    case Operator::Sub:
    case Operator::Mul:
    case Operator::Div:
    case Operator::Mod:
    case Operator::Pow:
      return value_kind::Number{};
    case Operator::Concat:
      return value_kind::String{};
    default:
      return std::nullopt;
  }
}

void run_top_level_pass(ScanState& state) {
  TopLevelNames names(state);
  for (std::size_t i = 0; i < state.file_statements.size(); ++i) {
    stamp_pending_owner_label(state);
    state.member_walk.owner_label.reset();
    switch (state.file_statements[i].kind()) {
      case Statement::Kind::FunctionDefinition:
        declare_function_statement(state, i, names);
        break;
      case Statement::Kind::LocalAssign:
        top_level_class_local(state, i);
        break;
      case Statement::Kind::Assign:
        top_level_assignment(state, i, names);
        break;
      default:
        break;
    }
  }
  stamp_pending_owner_label(state);
}

}  // namespace orvane::engine::annotations
