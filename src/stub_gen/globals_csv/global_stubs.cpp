// The global stub texts; not filled in yet, so all three are empty.
#include "stub_gen/globals_csv/global_stubs.hpp"

namespace orvane::stub_gen {

GlobalStubTexts generate_global_stubs(const NameSet&, const NumericConstants&, const std::filesystem::path&,
                                      const std::vector<std::filesystem::path>&, const GlobalCsvData&) {
  return {};
}

}  // namespace orvane::stub_gen
