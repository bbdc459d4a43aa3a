// Select over several channels: one signal registered with every channel it waits on.
#include "platform/channel.hpp"

namespace orvane::platform {

std::optional<std::size_t> select_until(std::span<const SelectTarget> targets,
                                        std::optional<SteadyInstant> deadline) {
  auto first_ready = [&]() -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < targets.size(); ++i) {
      if (targets[i].core() && targets[i].core()->ready()) return i;
    }
    return std::nullopt;
  };
  if (auto ready = first_ready()) return ready;
  bool any = false;
  for (const auto& t : targets) any = any || t.core() != nullptr;
  if (!any && !deadline) return std::nullopt;

  detail::SelectSignal signal;
  for (const auto& t : targets) {
    if (t.core()) t.core()->add_watcher(&signal);
  }
  std::optional<std::size_t> result;
  for (;;) {
    // Registered before this check, so a message pushed after it fires the signal.
    result = first_ready();
    if (result) break;
    std::unique_lock lock(signal.mutex);
    if (!signal.fired) {
      if (deadline) {
        if (!signal.cv.wait_until(lock, *deadline, [&] { return signal.fired; })) break;
      } else {
        signal.cv.wait(lock, [&] { return signal.fired; });
      }
    }
    signal.fired = false;
  }
  for (const auto& t : targets) {
    if (t.core()) t.core()->remove_watcher(&signal);
  }
  return result;
}

}  // namespace orvane::platform
