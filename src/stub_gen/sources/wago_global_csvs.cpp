// The game-data tables: the latest build, then its GlobalStrings and the GlobalColor table.
#include "stub_gen/sources/wago_global_csvs.hpp"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "platform/log.hpp"
#include "stub_gen/sources/http_retry.hpp"
#include "stub_gen/sources/percent_encode.hpp"

namespace orvane::stub_gen {

namespace {
constexpr std::string_view GAME_DATA_PRODUCT = "wow";
}  // namespace

platform::Result<GlobalCsvData> fetch_wago_global_csvs(const StubSources& sources, const HttpSettings& settings) {
  const std::string& base = sources.game_data_base_url;
  const std::string_view host = address_host(base);
  platform::log_info(STUB_GEN_SOURCES_LOG_TARGET, "  Fetching GlobalStrings from {}...", host);
  platform::Result<std::string> build_body =
      http_get_with_retry(fmt::format("{}/api/builds/{}/latest", base, GAME_DATA_PRODUCT), settings);
  if (!build_body.ok()) {
    return platform::fail(
        fmt::format("Failed to fetch wago build for {}: {}", GAME_DATA_PRODUCT, build_body.failure().message));
  }
  nlohmann::json record;
  try {
    record = nlohmann::json::parse(build_body.value());
  } catch (const nlohmann::json::exception& error) {
    return platform::fail(fmt::format("Failed to parse wago build JSON for {}: {}", GAME_DATA_PRODUCT, error.what()));
  }
  const auto version = record.is_object() ? record.find("version") : record.end();
  if (!record.is_object() || version == record.end() || !version->is_string()) {
    return platform::fail(fmt::format("No 'version' field in wago build response for {}: {}", GAME_DATA_PRODUCT,
                                      build_body.value()));
  }
  GlobalCsvData data;
  data.build = version->get<std::string>();
  platform::log_info(STUB_GEN_SOURCES_LOG_TARGET, "  Using retail build: {}", data.build);

  // The build text came from the network: encoded, a "&" or "#" in it cannot change the request.
  platform::Result<std::string> strings = http_get_with_retry(
      fmt::format("{}/db2/GlobalStrings/csv?build={}&locale=enUS", base, percent_encode_query(data.build)), settings);
  if (!strings.ok()) {
    return platform::fail(fmt::format("Failed to fetch GlobalStrings CSV from {}: {}", host, strings.failure().message));
  }
  platform::log_info(STUB_GEN_SOURCES_LOG_TARGET, "  Fetching GlobalColor from {}...", host);
  platform::Result<std::string> colors = http_get_with_retry(base + "/db2/GlobalColor/csv", settings);
  if (!colors.ok()) {
    return platform::fail(fmt::format("Failed to fetch GlobalColor CSV from {}: {}", host, colors.failure().message));
  }
  data.global_strings_csv = std::move(strings).value();
  data.global_color_csv = std::move(colors).value();
  return data;
}

}  // namespace orvane::stub_gen
