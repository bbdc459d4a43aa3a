// Ending the process: flushed streams, no static destructors under live threads.
#pragma once

namespace orvane::platform {

// Flushes standard output and standard error, then ends the process with `status`.
[[noreturn]] void end_process(int status);

}  // namespace orvane::platform
