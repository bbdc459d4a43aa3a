// SipHash-1-3 with the all-zero key: a stable hash of source texts across runs.
#pragma once

#include <cstdint>
#include <string_view>

namespace orvane::core {

std::uint64_t hash_bytes_sip13(std::string_view bytes) noexcept;

}  // namespace orvane::core
