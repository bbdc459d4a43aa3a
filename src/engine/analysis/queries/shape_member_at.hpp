// The member named at an offset in an access whose receiver has a structural table type.
#pragma once

#include <optional>
#include <string>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::queries {

struct ShapeMemberHover {
  std::string name;
  core::ValueType type;
  // The receiver, unwrapped and without nil, is an intersection.
  bool receiver_is_intersection = false;
};

// The first own field access (in expression order) whose member name holds the offset and
// whose receiver's table shapes declare that member; none when no access qualifies.
std::optional<ShapeMemberHover> shape_member_at(const FileAnalysis& file, TextSize offset);

}  // namespace orvane::engine::analysis::queries
