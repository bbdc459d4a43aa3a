// A flow-fact narrowing kind applied to a type.
#include "engine/analysis/ir/narrow_kind.hpp"

namespace orvane::engine::analysis::ir {

core::ValueType apply_narrow_kind(std::uint8_t kind, core::ValueType type) {
  switch (kind) {
    case 0: return type;
    case 1: return type.without_nil();
    default: return type.truthy_part();
  }
}

}  // namespace orvane::engine::analysis::ir
