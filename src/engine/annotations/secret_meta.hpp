// The secret-value record (SecretMeta) of a function's annotation block.
#pragma once

#include "core/secrets.hpp"
#include "engine/annotations/annotation_block.hpp"

namespace orvane::engine::annotations {

// A deep copy of the block's nine secret fields; empty when the block has none of them.
core::SecretMetaBox build_secret_meta(const AnnotationBlock& block);

}  // namespace orvane::engine::annotations
