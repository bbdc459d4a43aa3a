// DefNode: where a definition sits in the source (16 bytes).
#pragma once

#include <optional>

#include "core/ids.hpp"
#include "syntax/text_range.hpp"

namespace orvane::engine::analysis::model {

struct DefNode {
  syntax::TextSize start = 0;
  syntax::TextSize end = 0;  // exclusive
  // The syntax node of the definition, when one is known.
  std::optional<core::NodeId> node_id;
  friend bool operator==(const DefNode&, const DefNode&) = default;
};
static_assert(sizeof(DefNode) == 16);

}  // namespace orvane::engine::analysis::model
