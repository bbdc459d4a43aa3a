// Stack growth for deep recursion: continues on a fresh stack segment when
// the current one runs low, on the same thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace orvane::platform {

namespace stack_detail {

inline constexpr std::size_t kRedZone = 256 * 1024;
inline constexpr std::size_t kSegmentSize = 4 * 1024 * 1024;

// Lowest usable address of the stack (or segment) the thread runs on; 0 until known.
extern constinit thread_local std::uintptr_t t_stack_low;

// Reads the thread's stack bounds into t_stack_low and returns them.
std::uintptr_t load_stack_low() noexcept;

// The stack pointer as read in place: taking the frame address instead makes every
// caller set up a frame pointer, on the path that only compares and jumps on.
[[gnu::always_inline]] inline std::uintptr_t stack_pointer() noexcept {
#if defined(__x86_64__)
  std::uintptr_t sp;
  asm("mov %%rsp, %0" : "=r"(sp));
  return sp;
#elif defined(__aarch64__)
  std::uintptr_t sp;
  asm("mov %0, sp" : "=r"(sp));
  return sp;
#else
  return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
#endif
}

// True when less than kRedZone bytes remain below the caller's stack pointer. Inline: every
// recursive step asks, and the answer is two loads and a compare.
inline bool stack_is_low() noexcept {
  std::uintptr_t low = t_stack_low;
  if (low == 0) [[unlikely]] low = load_stack_low();
  const std::uintptr_t sp = stack_pointer();
  // A frame below the known bounds (an unknown stack) counts as low, too.
  return sp < low || sp - low < kRedZone;
}

// stack_is_low for a fast path whose slow path asks stack_is_low again: bounds not read
// yet count as low here, so the check makes no call and needs no frame of its own.
inline bool stack_may_be_low() noexcept {
  const std::uintptr_t low = t_stack_low;
  const std::uintptr_t sp = stack_pointer();
  return low == 0 || sp < low || sp - low < kRedZone;
}

// Runs call(ctx) on a fresh segment; an exception escaping it is rethrown here.
void run_on_fresh_segment(void (*call)(void*), void* ctx);

// The slow path of grow_stack, out of line so that the callers' frames stay small.
template <class F>
[[gnu::noinline]] decltype(auto) call_on_fresh_segment(F&& fn) {
  using R = std::invoke_result_t<F&&>;
  using Fn = std::remove_reference_t<F>;
  if constexpr (std::is_void_v<R>) {
    run_on_fresh_segment([](void* p) { std::forward<F>(*static_cast<Fn*>(p))(); },
                         static_cast<void*>(std::addressof(fn)));
    return;
  } else if constexpr (std::is_reference_v<R>) {
    struct Slot {
      Fn* fn;
      std::remove_reference_t<R>* out;
    } slot{std::addressof(fn), nullptr};
    run_on_fresh_segment(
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
    run_on_fresh_segment(
        [](void* p) {
          auto* s = static_cast<Slot*>(p);
          s->out.emplace(std::forward<F>(*s->fn)());
        },
        &slot);
    return static_cast<R>(std::move(*slot.out));
  }
}

}  // namespace stack_detail

// Calls fn directly, or on a fresh 4 MiB segment when less than 256 KiB of
// stack remain. Every recursive step goes through here.
template <class F>
decltype(auto) grow_stack(F&& fn) {
  if (!stack_detail::stack_is_low()) [[likely]] {
    return std::forward<F>(fn)();
  }
  return stack_detail::call_on_fresh_segment(std::forward<F>(fn));
}

}  // namespace orvane::platform
