// Stack growth for deep recursion: continues on a fresh stack segment when
// the current one runs low, on the same thread.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace orvane::platform {

namespace stack_detail {

inline constexpr std::size_t kRedZone = 256 * 1024;
inline constexpr std::size_t kSegmentSize = 4 * 1024 * 1024;

// True when less than kRedZone bytes remain below the caller's frame.
bool stack_is_low() noexcept;

// Runs call(ctx) on a fresh segment; an exception escaping it is rethrown here.
void run_on_fresh_segment(void (*call)(void*), void* ctx);

}  // namespace stack_detail

// Calls fn directly, or on a fresh 4 MiB segment when less than 256 KiB of
// stack remain. Every recursive step goes through here.
template <class F>
decltype(auto) grow_stack(F&& fn) {
  using R = std::invoke_result_t<F&&>;
  if (!stack_detail::stack_is_low()) [[likely]] {
    return std::forward<F>(fn)();
  }
  using Fn = std::remove_reference_t<F>;
  if constexpr (std::is_void_v<R>) {
    stack_detail::run_on_fresh_segment([](void* p) { std::forward<F>(*static_cast<Fn*>(p))(); },
                                       static_cast<void*>(std::addressof(fn)));
    return;
  } else if constexpr (std::is_reference_v<R>) {
    struct Slot {
      Fn* fn;
      std::remove_reference_t<R>* out;
    } slot{std::addressof(fn), nullptr};
    stack_detail::run_on_fresh_segment(
        [](void* p) {
          auto* s = static_cast<Slot*>(p);
          s->out = std::addressof(std::forward<F>(*s->fn)());
        },
        &slot);
    return static_cast<R>(*slot.out);
  } else {
    struct Slot {
      Fn* fn;
      std::optional<R> out;
    } slot{std::addressof(fn), std::nullopt};
    stack_detail::run_on_fresh_segment(
        [](void* p) {
          auto* s = static_cast<Slot*>(p);
          s->out.emplace(std::forward<F>(*s->fn)());
        },
        &slot);
    return static_cast<R>(std::move(*slot.out));
  }
}

}  // namespace orvane::platform
