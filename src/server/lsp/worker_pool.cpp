// The worker pool and the per-file text tests of the background passes.
#include "server/lsp/worker_pool.hpp"

#include <charconv>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/log.hpp"

namespace orvane::server::lsp {

namespace {
// Upper bound for a requested thread count; the hardware fallback does not go through it.
constexpr std::size_t kMaxWorkerThreads = 256;

// ASCII only: bytes of multi-byte UTF-8 characters count as separators.
bool is_word_byte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
}  // namespace

std::size_t worker_pool_size_from(const char* value, std::size_t hardware_threads) {
  // hardware_concurrency may report 0 when the count is unknown; one thread is used then.
  const std::size_t fallback = hardware_threads == 0 ? 1 : hardware_threads;
  if (!value) return fallback;
  std::string_view text(value);
  std::size_t n = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  // The whole text must be a positive number. "8" is accepted, while "", "8x", " 8", "-1", "0" and
  // an overflowing value all give the fallback.
  if (ec != std::errc() || end != text.data() + text.size() || n == 0) return fallback;
  return std::min(n, kMaxWorkerThreads);
}

tbb::task_arena& worker_pool() {
  // The static is initialized once, even under concurrent first calls, so the environment variable
  // is read only then and later changes to it have no effect.
  static tbb::task_arena* arena = [] {
    const std::size_t threads =
        worker_pool_size_from(std::getenv(std::string(kWorkerThreadsVariable).c_str()), std::thread::hardware_concurrency());
    return new tbb::task_arena(static_cast<int>(threads));  // leaked: workers may run at exit
  }();
  return *arena;
}

void log_escaped_worker_failure(std::string_view message) {
  platform::log_error("orvane_lsp::lsp::worker_pool", "per-file work failed outside its guard: {}", message);
}

bool mentions_identifier(std::string_view text, std::string_view name) {
  // An empty name would otherwise match next to any separator.
  if (name.empty()) return false;
  std::size_t from = 0;
  for (;;) {
    const auto at = text.find(name, from);
    if (at == std::string_view::npos) return false;
    const bool left_ok = at == 0 || !is_word_byte(text[at - 1]);
    const std::size_t after = at + name.size();
    const bool right_ok = after == text.size() || !is_word_byte(text[after]);
    if (left_ok && right_ok) return true;
    // Advances one byte rather than the name's length, so overlapping occurrences are tried. For
    // "foo" in "foobar foo", the hit at 0 fails on the right, and the one at 7 succeeds.
    from = at + 1;
  }
}

}  // namespace orvane::server::lsp
