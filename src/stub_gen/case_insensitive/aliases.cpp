// The alias marking; not filled in yet, so nothing is marked and nothing fails.
#include "stub_gen/case_insensitive/aliases.hpp"

namespace orvane::stub_gen {

platform::Result<void> write_case_insensitive_aliases(const std::filesystem::path&) { return {}; }

}  // namespace orvane::stub_gen
