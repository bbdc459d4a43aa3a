// What the rules of one runner pass share about a tree (or the file's analysis): made on
// first ask, kept while the pass is open; outside a pass each ask makes its own.
#pragma once

#include "syntax/tree.hpp"

namespace orvane::engine::diagnostics {

// While alive, the asks on this thread about `tree` share one `State` (the runner opens one
// per pass, so what it keeps never outlives the tree it read). `Tag` tells the memos apart;
// `Source` is what the state is made from.
template <class Tag, class State, class Source = syntax::SyntaxTree>
class PassMemo {
 public:
  explicit PassMemo(const Source& tree) : tree_(&tree), outer_(current_) { current_ = this; }
  ~PassMemo() { current_ = outer_; }
  PassMemo(const PassMemo&) = delete;
  PassMemo& operator=(const PassMemo&) = delete;

  // The innermost open pass's state when it is over `tree`, else null.
  static State* state_for(const Source& tree) noexcept {
    PassMemo* const open = current_;
    return open && open->tree_ == &tree ? &open->state_ : nullptr;
  }

  // The value `make(tree)` gives, kept in the state when a pass over `tree` is open.
  template <class Make>
  static State shared(const Source& tree, Make make) {
    State* const kept = state_for(tree);
    if (!kept) return make(tree);
    if (!*kept) *kept = make(tree);
    return *kept;
  }

 private:
  static inline thread_local PassMemo* current_ = nullptr;
  const Source* tree_;
  PassMemo* outer_;
  State state_{};
};

}  // namespace orvane::engine::diagnostics
