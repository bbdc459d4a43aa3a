// The minimum severity that `check` prints.
#pragma once

namespace orvane::cli {

enum class SeverityFilter { Warning, Hint };

}  // namespace orvane::cli
