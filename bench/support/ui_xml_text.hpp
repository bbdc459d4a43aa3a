// Generated UI XML texts for the frame-scan benchmarks: frames, templates, key values, keyed and
// array children, mixins and scripts, a function of the size and the seed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace orvane::bench {

// About `bytes` bytes (whole frames; at least one), the same text for the same arguments.
std::string generated_ui_xml(std::size_t bytes, std::uint64_t seed = 0x0C1A'55E5'F4A3'E5ULL);

}  // namespace orvane::bench
