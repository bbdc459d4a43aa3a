// Process entry: logger set-up, version request, dispatch, exit status.
#include "cli/entry.hpp"

namespace orvane::cli {

int main_entry(int, char**) { return 0; }

}  // namespace orvane::cli
