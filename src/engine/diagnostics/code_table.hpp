// The diagnostic code table's names, which every rule uses unqualified.
#pragma once

#include "engine/diagnostic_codes/codes.hpp"

namespace orvane::engine::diagnostics {

// The table sits below the configuration and the analysis; the rules report in its words.
using namespace diagnostic_codes;

}  // namespace orvane::engine::diagnostics
