// The game-data tables: the latest build, then its GlobalStrings and the GlobalColor table.
#include "stub_gen/sources/wago_global_csvs.hpp"

#include <fmt/format.h>

#include <optional>
#include <string_view>

#include "engine/config/report/json_cursor.hpp"
#include "platform/log.hpp"
#include "stub_gen/sources/http_retry.hpp"
#include "stub_gen/sources/json_members.hpp"
#include "stub_gen/sources/percent_encode.hpp"

namespace orvane::stub_gen {

namespace {
// Makes three requests in sequence, where the second depends on the first: the build lookup yields
// a version, that version goes into the GlobalStrings query, and GlobalColor is fetched last. Each
// step returns its failure at once with its own text, so a later request is not sent after an
// earlier one failed.
constexpr std::string_view GAME_DATA_PRODUCT = "wow";
}  // namespace

platform::Result<GlobalCsvData> fetch_wago_global_csvs(const StubSources& sources, const HttpSettings& settings) {
  const std::string& base = sources.game_data_base_url;
  // The host is a view, and base is a reference to the member of sources rather than a copy, so
  // the view holds for the log lines and failure texts further down.
  const std::string_view host = address_host(base);
  platform::log_info(STUB_GEN_SOURCES_LOG_TARGET, "  Fetching GlobalStrings from {}...", host);
  platform::Result<std::string> build_body =
      http_get_with_retry(fmt::format("{}/api/builds/{}/latest", base, GAME_DATA_PRODUCT), settings);
  if (!build_body.ok()) {
    return platform::fail(
        fmt::format("Failed to fetch wago build for {}: {}", GAME_DATA_PRODUCT, build_body.failure().message));
  }
  // The build record's "version" (its last occurrence), when the record is an object and it is a string.
  std::optional<std::string> version;
  engine::config::json::Cursor cursor(build_body.value());
  try {
    json_each_member(cursor, [&](std::string_view key) {
      if (key == "version") {
        version = json_string_or_skip(cursor);
      } else {
        // Both branches consume the member's value, which leaves the cursor ready for the next
        // key.
        cursor.skip_value(true);
      }
    });
    cursor.end_text();
  } catch (engine::config::json::ReaderFailure& failure) {
    // The position is completed before display() builds the text, and the cursor is still in scope
    // here to do it.
    cursor.fix_position(failure);
    return platform::fail(
        fmt::format("Failed to parse wago build JSON for {}: {}", GAME_DATA_PRODUCT, failure.error.display()));
  }
  // Only a missing or non-string version stops here; an empty string would pass.
  if (!version) {
    return platform::fail(fmt::format("No 'version' field in wago build response for {}: {}", GAME_DATA_PRODUCT,
                                      build_body.value()));
  }
  GlobalCsvData data;
  data.build = std::move(*version);
  platform::log_info(STUB_GEN_SOURCES_LOG_TARGET, "  Using retail build: {}", data.build);

  // The build text came from the network: encoded, a "&" or "#" in it cannot change the request.
  platform::Result<std::string> strings = http_get_with_retry(
      fmt::format("{}/db2/GlobalStrings/csv?build={}&locale=enUS", base, percent_encode_query(data.build)), settings);
  if (!strings.ok()) {
    return platform::fail(fmt::format("Failed to fetch GlobalStrings CSV from {}: {}", host, strings.failure().message));
  }
  platform::log_info(STUB_GEN_SOURCES_LOG_TARGET, "  Fetching GlobalColor from {}...", host);
  // Unlike the GlobalStrings request, this one carries neither build nor locale.
  platform::Result<std::string> colors = http_get_with_retry(base + "/db2/GlobalColor/csv", settings);
  if (!colors.ok()) {
    return platform::fail(fmt::format("Failed to fetch GlobalColor CSV from {}: {}", host, colors.failure().message));
  }
  // Both bodies are moved in only once both requests succeeded, so a caller gets two tables or a
  // failure.
  data.global_strings_csv = std::move(strings).value();
  data.global_color_csv = std::move(colors).value();
  return data;
}

}  // namespace orvane::stub_gen
