// Least answers of the display operations not written yet: no type, empty text.
#include "engine/analysis/queries/display.hpp"

namespace orvane::engine::analysis::queries {}  // namespace orvane::engine::analysis::queries
