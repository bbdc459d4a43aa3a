// Process-wide write-once flags fixed by the handshake, above all the position encoding.
//
// Usage: the handshake calls set_utf8_positions(true/false) once, before other server
// threads start; everyone else reads utf8_positions() (false, i.e. UTF-16, until written).
#pragma once

#include <atomic>

namespace orvane::server::lsp {

// A boolean written at most once; reads `false` until then.
class WriteOnceFlag {
 public:
  constexpr WriteOnceFlag() = default;
  // True when this call wrote the value; later calls change nothing.
  bool set(bool value) {
    int expected = kUnset;
    return state_.compare_exchange_strong(expected, value ? kTrue : kFalse, std::memory_order_acq_rel);
  }
  bool get() const { return state_.load(std::memory_order_acquire) == kTrue; }
  bool is_set() const { return state_.load(std::memory_order_acquire) != kUnset; }

 private:
  static constexpr int kUnset = 0, kFalse = 1, kTrue = 2;
  std::atomic<int> state_{kUnset};
};

// True when the client accepted UTF-8 positions; false (UTF-16) until written.
bool utf8_positions();
// Writes the flag; only the first call has an effect (returns whether it did).
bool set_utf8_positions(bool utf8);

}  // namespace orvane::server::lsp
