// The API documentation parser; the documentation is not read yet, so it answers empty.
#include "stub_gen/blizzard/api_docs.hpp"

namespace orvane::stub_gen {

ApiDocs parse_blizzard_api_docs(const std::filesystem::path&) { return {}; }

}  // namespace orvane::stub_gen
