// The overload insertion; not filled in yet, so no text holds a definition to insert at.
#include "stub_gen/wiki/overload_insertion.hpp"

namespace orvane::stub_gen {

std::optional<std::string> insert_stub_overloads(std::string_view, std::string_view, const std::vector<std::string>&) {
  return std::nullopt;
}

}  // namespace orvane::stub_gen
