// The secret-value record (SecretMeta) of a function's annotation block.
#include "engine/annotations/secret_meta.hpp"

namespace orvane::engine::annotations {

// Copies the secret fields of an annotation block into a boxed core::SecretMeta, leaving the block
// unchanged, or returns an empty box when none is set.
core::SecretMetaBox build_secret_meta(const AnnotationBlock& b) {
  // This test and the copies below must cover the same fields: one missing here would be dropped
  // when it is the only one set.
  bool any = !b.secret_when.empty() || b.secret_args || !b.secret_aspects.empty() || b.secret_guard ||
             b.secret_unless || b.secret_clears || b.secret_restriction_guard || b.secret_satisfies ||
             !b.secret_preconditions.empty();
  if (!any) return {};
  core::SecretMeta meta;
  meta.when.reserve(b.secret_when.size());
  for (const SecretWhenDoc& w : b.secret_when) meta.when.push_back({w.name, w.detail});
  meta.args = b.secret_args;
  meta.aspects = b.secret_aspects;
  meta.guard = b.secret_guard;
  meta.unless = b.secret_unless;
  meta.clears = b.secret_clears;
  meta.restriction_guard = b.secret_restriction_guard;
  meta.satisfies = b.secret_satisfies;
  meta.preconditions = b.secret_preconditions;
  return core::SecretMetaBox(std::move(meta));
}

}  // namespace orvane::engine::annotations
