// The secret-value annotation pass; not filled in yet, so no file is touched.
#include "stub_gen/secret_stubs/secret_annotations.hpp"

namespace orvane::stub_gen {

void apply_secret_annotations(const std::filesystem::path&, const SecretValueRules&) {}

}  // namespace orvane::stub_gen
