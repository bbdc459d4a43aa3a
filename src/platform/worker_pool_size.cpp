// Reading the worker-pool size.
#include "platform/worker_pool_size.hpp"

#include <cstdlib>
#include <string_view>

namespace orvane::platform {

std::optional<std::size_t> parse_worker_pool_size(const char* text) {
  if (text == nullptr) return std::nullopt;
  std::string_view s(text);
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  if (s.empty() || s.size() > 6) return std::nullopt;
  std::size_t n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::size_t>(c - '0');
  }
  if (n == 0) return std::nullopt;
  return n;
}

std::optional<std::size_t> worker_pool_size_from_env() { return parse_worker_pool_size(std::getenv("ORVANE_LS_THREADS")); }

}  // namespace orvane::platform
