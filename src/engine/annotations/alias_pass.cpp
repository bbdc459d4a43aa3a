// Local path aliases and local copies of globals, with the offsets from which they hold.
#include <algorithm>
#include <cstdint>

#include "engine/annotations/local_aliases.hpp"
#include "engine/annotations/scan_state.hpp"
#include "engine/annotations/scan_syntax.hpp"
#include "engine/annotations/tree_walks.hpp"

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

// How often a candidate's name is declared (D) and bound (B: declared or assigned as a plain
// name) anywhere in the file, function bodies included; for the names of scoped candidates,
// where each plain-name assignment to them starts. Only candidates' names are counted.
struct NameCount {
  std::uint32_t declared = 0;
  std::uint32_t bound = 0;
  bool scoped = false;
  std::vector<TextSize> assigned_at;
};
using BindingCounts = NameMap<NameCount>;

// A first test of a name against the few candidate names, by its length and first byte, so
// most names of the file are turned away without hashing.
class CandidateFilter {
 public:
  explicit CandidateFilter(const BindingCounts& counts) {
    for (const auto& entry : counts) {
      lengths_ |= length_bit(entry.first);
      firsts_ |= first_bit(entry.first);
    }
  }
  bool may_hold(std::string_view name) const { return (lengths_ & length_bit(name)) && (firsts_ & first_bit(name)); }

 private:
  static std::uint64_t length_bit(std::string_view s) { return std::uint64_t{1} << std::min<std::size_t>(s.size(), 63); }
  static std::uint64_t first_bit(std::string_view s) {
    return std::uint64_t{1} << (s.empty() ? 0 : static_cast<unsigned char>(s.front()) & 63u);
  }
  std::uint64_t lengths_ = 0;
  std::uint64_t firsts_ = 0;
};

void count_bindings(ScanState& state, BindingCounts& counts) {
  const CandidateFilter filter(counts);
  auto count_of_name = [&](std::string_view name) { return filter.may_hold(name) ? find_name(counts, name) : nullptr; };
  auto count_declared = [&](std::string_view name) {
    if (NameCount* c = count_of_name(name)) {
      ++c->declared;
      ++c->bound;
    }
  };
  auto count_assigned = [&](const SyntaxNode& statement, const SyntaxNode& target) {
    auto name = plain_name_of_target(target);
    if (!name) return;
    NameCount* c = count_of_name(*name);
    if (!c) return;
    ++c->bound;
    if (c->scoped) c->assigned_at.push_back(statement.text_range()->start);
  };
  auto count_node = [&](const SyntaxNode& node) {
    const SyntaxKind kind = node.kind();
    if (kind != SyntaxKind::AssignStatement) {
      for_each_declared_local_name(node, kind, count_declared);
      return;
    }
    auto targets = node.variable_list();
    if (!targets) return;
    for (syntax::SyntaxElement e : targets->children()) {
      if (e.is_node()) count_assigned(node, e.as_node());
    }
  };
  if (state.scan_root.index() != 0) {
    for_each_subtree_node(state.scan_root, count_node);
    return;
  }
  // Over the whole file only binding nodes count. The file-level `local` statements and
  // assignments, most of them, are read from the parts the prepass took of them (the same
  // names and targets, in the same order); the index lists the others. The order of the
  // counts is never read, only their sums.
  std::vector<std::uint8_t> from_parts(state.tree.nodes().size(), 0);
  for (const std::uint32_t i : state.local_statements) {
    from_parts[state.file_statements[i].node().index()] = 1;
    for (const std::string_view name : state.local_names(i)) count_declared(name);
  }
  for (const std::uint32_t i : state.assign_statements) {
    const SyntaxNode statement = state.file_statements[i].node();
    from_parts[statement.index()] = 1;
    for (const SyntaxNode& target : state.targets(i)) count_assigned(statement, target);
  }
  for (const std::uint32_t node : state.node_index().binding_nodes()) {
    if (from_parts[node] == 0) count_node(SyntaxNode(&state.tree, node));
  }
}

// Names declared by a one-name `local` without a value (`local N`).
NameSet bare_locals(ScanState& state) {
  NameSet out{&state.arena};
  for (const std::size_t i : state.local_statements) {
    const StatementParts& parts = state.statement_parts[i];
    if (!parts.has_names || parts.names_count != 1 || parts.values_count != 0) continue;
    out.insert(state.local_names(i)[0]);
  }
  return out;
}

// `count` is the candidate's name's.
bool accepted(const PathAlias& candidate, const NameCount& count, const NameMap<std::uint32_t>& scoped_per_name) {
  if (!candidate.anchor) return count.bound == 1;
  if (count.declared != 1) return false;
  const std::uint32_t* scoped = find_name(scoped_per_name, candidate.name);
  if (!scoped || *scoped != 1) return false;
  if (count.bound == 0) return false;
  // Every binding but the declaration must be an assignment inside the anchor.
  const syntax::TextRange scope = candidate.anchor->text_range().value_or(syntax::TextRange{});
  std::uint32_t inside = 0;
  for (TextSize at : count.assigned_at) inside += scope.start <= at && at < scope.end;
  return count.bound == 1 + inside;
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
  const NameSet bare = bare_locals(state);
  std::vector<PathAlias> candidates;
  std::vector<GlobalAlias> copies;
  // Each candidate's and copy's count, kept as it is made: the map's entries stay where they
  // are while it grows, so the tests after the walk look no name up again.
  std::vector<const NameCount*> candidate_counts;
  std::vector<const NameCount*> copy_counts;
  // From the scan's arena, as its own maps: a candidate costs no allocation of its own.
  NameMap<std::uint32_t> scoped_per_name{&state.arena};
  BindingCounts counts{&state.arena};
  for (std::size_t i = 0; i < state.file_statements.size(); ++i) {
    const Statement& s = state.file_statements[i];
    const StatementParts& parts = state.statement_parts[i];
    if (parts.names_count != 1 || parts.values_count != 1) continue;
    const syntax::AstExpr& value = state.values(i)[0];
    // Both shapes take a name or a path for the value: most values are turned away here,
    // before the statement's range and the alias tests are read.
    if (value.kind() != syntax::AstExpr::Kind::Var) continue;
    std::optional<PathAlias> candidate;
    if (s.kind() == Statement::Kind::LocalAssign) {
      const std::string_view name = state.local_names(i)[0];
      LocalAliases aliases = local_aliases_of(name, value, s.node().text_range(), state.local_classes,
                                              state.local_type_names, state.local_first_decl);
      candidate = std::move(aliases.path);
      if (aliases.copy) {
        copy_counts.push_back(&counts.try_emplace(aliases.copy->local_name).first->second);
        copies.push_back(std::move(*aliases.copy));
      }
    } else if (s.kind() == Statement::Kind::Assign && !bare.empty()) {
      auto target = plain_name_of_target(state.targets(i)[0]);
      if (target && has_name(bare, *target)) {
        candidate = path_alias_of(*target, value, assignment_anchor(s.node()), s.node().text_range(),
                                  state.local_classes, state.local_type_names);
      }
    }
    if (!candidate) continue;
    NameCount& count = counts[candidate->name];
    candidate_counts.push_back(&count);
    if (candidate->anchor) {
      count.scoped = true;
      ++scoped_per_name[candidate->name];
    }
    candidates.push_back(std::move(*candidate));
  }
  // One counting walk serves both kinds, and only when there is a candidate.
  if (counts.empty()) return;
  count_bindings(state, counts);
  for (std::size_t c = 0; c < candidates.size(); ++c) {
    if (accepted(candidates[c], *candidate_counts[c], scoped_per_name)) resolve(state, candidates[c]);
  }
  for (std::size_t c = 0; c < copies.size(); ++c) {
    GlobalAlias& copy = copies[c];
    if (copy_counts[c]->bound != 1) continue;
    state.local_global_copies.insert_or_assign(
        copy.local_name, GlobalCopyEntry{std::move(copy.global_name), copy.range ? copy.range->start : 0});
  }
}

}  // namespace orvane::engine::annotations
