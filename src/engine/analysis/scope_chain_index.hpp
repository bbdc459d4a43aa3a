// Skip links over a file's scope tree, so that name lookups and ancestor tests cost no
// step per scope without names between a scope and the one that answers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/ids.hpp"

namespace orvane::engine::analysis {

struct AnalysisData;

// Per file scope: the nearest proper ancestor that stops a name walk (it holds names,
// or it is the root or has no parent), and a jump pointer for level-ancestor steps.
// It follows the lists as they grow: scopes are only appended, and a scope's map only
// gains names together with a new symbol whose `scope` is that scope (as
// `declare_symbol`, `declare_symbol_version` and the slot symbols of lowered function
// types do), so counting scopes and symbols tells what changed. A copied context starts
// over.
class ScopeChainIndex {
 public:
  // Takes in the scopes and symbols added since the last call. False when the tree is
  // not one it indexes (a parent not opened before its child, a shared parent): then
  // callers walk parent by parent.
  bool sync(const AnalysisData& data);

  // For an indexed scope: whether a name walk must look at it, and the next such scope
  // above it (NONE past a root).
  bool stops(core::ScopeIndex scope) const { return nodes_[scope.value()].stop; }
  std::uint32_t next_stop(core::ScopeIndex scope) const { return nodes_[scope.value()].link; }
  bool indexed(core::ScopeIndex scope) const { return !scope.is_global() && scope.value() < nodes_.size(); }

  // Whether `ancestor` is met walking up from `scope`'s parent (both indexed or not).
  bool is_proper_ancestor(core::ScopeIndex ancestor, core::ScopeIndex scope) const;

  static constexpr std::uint32_t NONE = UINT32_MAX;

  // A cache: two indexes over equal data answer alike whatever they have taken in.
  friend bool operator==(const ScopeChainIndex&, const ScopeChainIndex&) { return true; }

 private:
  struct Node {
    std::uint32_t parent = NONE;
    std::uint32_t depth = 0;
    std::uint32_t jump = 0;
    std::uint32_t link = NONE;
    std::uint32_t first_child = NONE;
    std::uint32_t next_sibling = NONE;
    bool stop = false;
  };
  void add_scope(const AnalysisData& data, std::uint32_t id);
  // The scope got its first name: links below it that passed over it now end at it.
  void mark(std::uint32_t id);

  std::vector<Node> nodes_;
  std::size_t symbols_ = 0;
  // The first scope and symbol records it took in (their addresses never change while the
  // lists live): other lists moved in under the same counts are told apart by them.
  const void* first_scope_ = nullptr;
  const void* first_symbol_ = nullptr;
  bool broken_ = false;
  std::vector<std::uint32_t> pending_;
};

}  // namespace orvane::engine::analysis
