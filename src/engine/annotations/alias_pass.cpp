// Local path aliases and local copies of globals, with the offsets from which they hold.
#include "engine/annotations/local_aliases.hpp"
#include "engine/annotations/scan_state.hpp"
#include "engine/annotations/scan_syntax.hpp"

namespace orvane::engine::annotations {

using syntax::Statement;
using syntax::SyntaxKind;
using syntax::SyntaxNode;
using syntax::TextSize;

namespace {

// An alias resolved through other aliases grows by their length: without a bound, a chain of
// n aliases would hold n²/2 segments. Past these bounds a candidate is dropped.
constexpr std::size_t kMaxAliasSegments = 64;
constexpr std::uint32_t kMaxAliasLinks = 64;

// How often each name is declared (D) and bound (B: declared or assigned as a plain name)
// anywhere in the file, function bodies included; and, for the names of scoped candidates,
// where each plain-name assignment to them starts.
struct BindingCounts {
  NameMap<std::uint32_t> declared;
  NameMap<std::uint32_t> bound;
  NameMap<std::vector<TextSize>> assigned_at;
};

BindingCounts count_bindings(const SyntaxNode& root, const NameSet& watched) {
  BindingCounts counts;
  for (SyntaxNode node : root.descendant_nodes()) {
    for_each_declared_local_name(node, [&](std::string_view name) {
      ++counts.declared[name];
      ++counts.bound[name];
    });
    if (node.kind() != SyntaxKind::AssignStatement) continue;
    auto targets = node.variable_list();
    if (!targets) continue;
    for (std::string_view name : plain_name_targets(*targets)) {
      ++counts.bound[name];
      if (has_name(watched, name)) counts.assigned_at[name].push_back(node.text_range()->start);
    }
  }
  return counts;
}

std::uint32_t count_of(const NameMap<std::uint32_t>& counts, std::string_view name) {
  const std::uint32_t* n = find_name(counts, name);
  return n ? *n : 0;
}

// Names declared by a one-name `local` without a value (`local N`).
NameSet bare_locals(const std::vector<Statement>& statements) {
  NameSet out;
  for (const Statement& s : statements) {
    if (s.kind() != Statement::Kind::LocalAssign) continue;
    const SyntaxNode node = s.node();
    auto names = node.name_list();
    if (!names) continue;
    std::optional<std::string_view> name;
    std::size_t count = 0;
    detail::visit_child_tokens(*names, SyntaxKind::Name, [&](std::string_view n) {
      ++count;
      name = n;
    });
    if (count != 1) continue;
    auto values = node.child_node_of_kind(SyntaxKind::ExpressionList);
    if (!values || values->child_expressions().empty()) out.insert(*name);
  }
  return out;
}

bool accepted(const PathAlias& candidate, const BindingCounts& counts, const NameMap<std::uint32_t>& scoped_per_name) {
  if (!candidate.anchor) return count_of(counts.bound, candidate.name) == 1;
  if (count_of(counts.declared, candidate.name) != 1) return false;
  if (count_of(scoped_per_name, candidate.name) != 1) return false;
  const std::uint32_t bound = count_of(counts.bound, candidate.name);
  if (bound == 0) return false;
  // Every binding but the declaration must be an assignment inside the anchor.
  const syntax::TextRange scope = candidate.anchor->text_range().value_or(syntax::TextRange{});
  std::uint32_t inside = 0;
  if (const auto* starts = find_name(counts.assigned_at, candidate.name)) {
    for (TextSize at : *starts) inside += scope.start <= at && at < scope.end;
  }
  return bound == 1 + inside;
}

void resolve(ScanState& state, PathAlias& candidate) {
  PathAliasEntry entry;
  const std::string& root = candidate.path.front();
  if (const PathAliasEntry* base = find_name(state.local_path_aliases, root)) {
    if (base->links >= kMaxAliasLinks || base->path.size() + candidate.path.size() - 1 > kMaxAliasSegments) return;
    entry.path.reserve(base->path.size() + candidate.path.size() - 1);
    entry.path = base->path;
    entry.path.insert(entry.path.end(), std::make_move_iterator(candidate.path.begin() + 1),
                      std::make_move_iterator(candidate.path.end()));
    entry.links = base->links + 1;
  } else if ((state.addon_ns_var && *state.addon_ns_var == root) || has_name(state.local_classes, root)) {
    if (candidate.path.size() > kMaxAliasSegments) return;
    entry.path = std::move(candidate.path);
  } else {
    return;
  }
  entry.offset = candidate.range ? candidate.range->start : 0;
  state.local_path_aliases.insert_or_assign(candidate.name, std::move(entry));
}

}  // namespace

void run_alias_pass(ScanState& state) {
  const NameSet bare = bare_locals(state.file_statements);
  std::vector<PathAlias> candidates;
  NameSet scoped_names;
  NameMap<std::uint32_t> scoped_per_name;
  for (const Statement& s : state.file_statements) {
    auto candidate = local_path_alias(s, bare, state.local_classes, state.local_type_names);
    if (!candidate) continue;
    if (candidate->anchor) {
      scoped_names.insert(candidate->name);
      ++scoped_per_name[candidate->name];
    }
    candidates.push_back(std::move(*candidate));
  }

  std::optional<BindingCounts> counts;
  if (!candidates.empty()) {
    counts = count_bindings(state.scan_root, scoped_names);
    for (PathAlias& candidate : candidates) {
      if (accepted(candidate, *counts, scoped_per_name)) resolve(state, candidate);
    }
  }

  std::vector<GlobalAlias> copies;
  for (const Statement& s : state.file_statements) {
    if (auto copy = local_global_alias(s, state.declared_locals)) copies.push_back(std::move(*copy));
  }
  if (copies.empty()) return;
  if (!counts) counts = count_bindings(state.scan_root, {});
  for (GlobalAlias& copy : copies) {
    if (count_of(counts->bound, copy.local_name) != 1) continue;
    state.local_global_copies.insert_or_assign(
        copy.local_name, GlobalCopyEntry{std::move(copy.global_name), copy.range ? copy.range->start : 0});
  }
}

}  // namespace orvane::engine::annotations
