// One parameter of an event payload, as the event annotations declare it.
#pragma once

#include <optional>
#include <string>

namespace orvane::engine::annotations {

struct EventPayloadParam {
  std::string name;
  std::string type_name;
  bool nilable = false;
  std::optional<std::string> description;
  friend bool operator==(const EventPayloadParam&, const EventPayloadParam&) = default;
};

}  // namespace orvane::engine::annotations
