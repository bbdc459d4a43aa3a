// One exported wiki API page turned into the annotated stub of one global function.
#include "stub_gen/wiki/wiki_function_stub.hpp"

namespace orvane::stub_gen {

std::optional<std::string> render_wiki_function_stub(std::string_view, std::string_view, std::string_view,
                                                     const std::optional<std::string>&) {
  return std::nullopt;
}

}  // namespace orvane::stub_gen
