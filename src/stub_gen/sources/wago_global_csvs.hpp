// The game-data service's global-string and global-color tables, fetched on a
// thread of their own while the checkouts run.
#pragma once

#include <string>

#include "platform/result.hpp"
#include "stub_gen/sources/http_settings.hpp"
#include "stub_gen/sources/stub_sources.hpp"

namespace orvane::stub_gen {

struct GlobalCsvData {
  // The latest build the tables were taken from.
  std::string build;
  std::string global_strings_csv;
  std::string global_color_csv;
};

// The latest retail build's GlobalStrings (enUS) and GlobalColor tables as received,
// or an error text. A failed build lookup is such an error too ("Failed to fetch
// wago build for wow: ...", "Failed to parse wago build JSON for wow: ..." or "No
// 'version' field in wago build response for wow: <body>"), which the run ends on
// when it collects the result: a thread of its own cannot end the run safely.
platform::Result<GlobalCsvData> fetch_wago_global_csvs(const StubSources& sources,
                                                       const HttpSettings& settings = default_http_settings());

}  // namespace orvane::stub_gen
