// Combining warm-up scopes.
#include "workspace/background/warm_scope.hpp"

namespace orvane::workspace {

// Returns early for Full and Unchanged, so only two Incremental scopes reach the set merge: {a, b}
// with {b, c} gives {a, b, c}.
WarmScope WarmScope::merge(WarmScope kept, WarmScope added) {
  if (kept.kind == Kind::Full || added.kind == Kind::Full) return full();
  if (kept.kind == Kind::Unchanged) return added;
  if (added.kind == Kind::Unchanged) return kept;
  kept.names.merge(added.names);
  return kept;
}

}  // namespace orvane::workspace
