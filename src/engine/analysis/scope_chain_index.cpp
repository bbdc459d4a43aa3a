// Skip links and jump pointers over the scope tree, taken in as scopes and symbols are
// appended; a scope's first name rewrites only the links of the scopes below it that
// passed over it.
#include "engine/analysis/scope_chain_index.hpp"

#include "engine/analysis/analysis_data.hpp"

namespace orvane::engine::analysis {

bool ScopeChainIndex::sync(const AnalysisData& data) {
  const std::size_t scope_count = data.scopes.size();
  const std::size_t symbol_count = data.symbols.size();
  const void* first_scope = data.scopes.find(0);
  const void* first_symbol = data.symbols.find(0);
  const bool same_lists = first_scope == first_scope_ && (symbols_ == 0 || first_symbol == first_symbol_);
  if (scope_count == nodes_.size() && symbol_count == symbols_ && same_lists) [[likely]]
    return !broken_;
  if (!same_lists || scope_count < nodes_.size() || symbol_count < symbols_) {
    // Lists only grow: shorter or other ones are not the ones taken in.
    nodes_.clear();
    symbols_ = 0;
    broken_ = false;
    first_scope_ = first_scope;
  }
  first_symbol_ = first_symbol;
  if (broken_) return false;
  if (scope_count >= NONE) broken_ = true;
  for (std::size_t id = nodes_.size(); id < scope_count && !broken_; ++id)
    add_scope(data, static_cast<std::uint32_t>(id));
  if (broken_) return false;
  // A scope indexed before it held names gets them only with a new symbol of its own.
  for (; symbols_ < symbol_count; ++symbols_) {
    const ScopeIndex scope = data.symbols[symbols_].scope;
    if (indexed(scope) && !nodes_[scope.value()].stop) mark(static_cast<std::uint32_t>(scope.value()));
  }
  return true;
}

void ScopeChainIndex::add_scope(const AnalysisData& data, std::uint32_t id) {
  const Scope& scope = data.scopes[id];
  Node node;
  node.jump = id;
  node.stop = id == 0 || !scope.parent || !scope.symbols.empty();
  if (scope.parent) {
    // The root ends every walk (the store's globals are probed there), and the links and
    // jumps below need parents indexed first.
    if (id == 0 || scope.parent->is_global() || scope.parent->value() >= id) {
      broken_ = true;
      return;
    }
    const auto parent = static_cast<std::uint32_t>(scope.parent->value());
    Node& p = nodes_[parent];
    node.parent = parent;
    node.depth = p.depth + 1;
    node.link = p.stop ? parent : p.link;
    const std::uint32_t j = p.jump;
    const std::uint32_t jj = nodes_[j].jump;
    node.jump = p.depth - nodes_[j].depth == nodes_[j].depth - nodes_[jj].depth ? jj : parent;
    node.next_sibling = p.first_child;
    p.first_child = id;
  }
  nodes_.push_back(node);
}

void ScopeChainIndex::mark(std::uint32_t id) {
  nodes_[id].stop = true;
  pending_.clear();
  pending_.push_back(id);
  while (!pending_.empty()) {
    const std::uint32_t at = pending_.back();
    pending_.pop_back();
    for (std::uint32_t c = nodes_[at].first_child; c != NONE; c = nodes_[c].next_sibling) {
      nodes_[c].link = id;
      // Below a scope that stops walks, the links end at it or lower: unchanged.
      if (!nodes_[c].stop) pending_.push_back(c);
    }
  }
}

bool ScopeChainIndex::is_proper_ancestor(ScopeIndex ancestor, ScopeIndex scope) const {
  if (!indexed(ancestor) || !indexed(scope) || ancestor.value() >= scope.value()) return false;
  const std::uint32_t target = static_cast<std::uint32_t>(ancestor.value());
  const std::uint32_t level = nodes_[target].depth;
  std::uint32_t at = static_cast<std::uint32_t>(scope.value());
  if (nodes_[at].depth <= level) return false;
  while (nodes_[at].depth > level) {
    const std::uint32_t jump = nodes_[at].jump;
    at = nodes_[jump].depth >= level ? jump : nodes_[at].parent;
  }
  return at == target;
}

}  // namespace orvane::engine::analysis
