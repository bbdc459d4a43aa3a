// The game-data tables (no download yet: an empty success).
#include "stub_gen/sources/wago_global_csvs.hpp"

namespace orvane::stub_gen {

platform::Result<GlobalCsvData> fetch_wago_global_csvs(const StubSources&) { return GlobalCsvData{}; }

}  // namespace orvane::stub_gen
