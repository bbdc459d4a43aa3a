// Ending the process with flushed streams.
#include "platform/process.hpp"

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace orvane::platform {

void end_process(int status) {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  // _Exit: worker threads may still run, so static destructors must not.
  std::_Exit(status);
}

}  // namespace orvane::platform
