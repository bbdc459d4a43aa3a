// What a background warm-up must cover, and how two requests for one combine.
#pragma once

#include <set>
#include <string>

namespace orvane::workspace {

struct WarmScope {
  enum class Kind { Unchanged, Incremental, Full };
  Kind kind = Kind::Unchanged;
  std::set<std::string> names;  // changed names of an `Incremental` scope

  static WarmScope unchanged() { return {}; }
  static WarmScope incremental(std::set<std::string> changed) { return {Kind::Incremental, std::move(changed)}; }
  static WarmScope full() { return {Kind::Full, {}}; }

  // `Full` wins, two name sets unite, `Unchanged` adds nothing.
  static WarmScope merge(WarmScope kept, WarmScope added);

  bool operator==(const WarmScope&) const = default;
};

}  // namespace orvane::workspace
