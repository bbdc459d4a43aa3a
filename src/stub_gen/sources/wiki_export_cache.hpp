// The wiki export as one document: downloaded in batches of titles, joined, and kept
// for a day in the download cache folder under a key of the names asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.hpp"
#include "stub_gen/sources/http_settings.hpp"
#include "stub_gen/sources/stub_sources.hpp"

namespace orvane::stub_gen {

// Set to anything (the empty value included), it makes every export download afresh.
inline constexpr const char* WIKI_REFRESH_VARIABLE = "ORVANE_LS_REFRESH_WIKI";
inline constexpr std::size_t WIKI_EXPORT_BATCH_TITLES = 4000;
inline constexpr std::int64_t WIKI_CACHE_MAX_AGE_SECONDS = 86400;
inline constexpr std::uint64_t WIKI_CACHE_KEY_START = 0x8d1ace904a398d17;

// FNV-style hash of the strings sorted by bytes, repeats dropped, each ended by 0xff:
// the same for any order and any repetition of the same names.
std::uint64_t wiki_cache_key(const std::vector<std::string>& strings);

// "{prefix}-{key}.xml", the key as 16 lower-case hex digits.
std::string wiki_cache_file_name(std::string_view prefix, std::uint64_t key);

// One POST of the export form ("pages" = the titles joined by line feeds, "curonly" = "1")
// to `export_url`; a reply without its closing tag is retried like a dropped connection.
platform::Result<std::string> fetch_wiki_export_batch(std::string_view export_url, std::span<const std::string> titles,
                                                      const HttpSettings& settings = default_http_settings());

// The replies as one document: the first one's header, every reply's pages in order,
// one closing "</mediawiki>" and a line feed.
std::string join_wiki_export_batches(const std::vector<std::string>& replies);

// The export document of `titles`: the fresh cache file "{prefix}-{key}.xml" when one
// passes the completeness check, else downloaded and stored there; or the failure of
// the first batch that failed. Other cache files of the prefix are removed first.
platform::Result<std::string> cached_wiki_export(const StubSources& sources, std::string_view prefix,
                                                 std::uint64_t key, const std::vector<std::string>& titles,
                                                 const HttpSettings& settings = default_http_settings());

}  // namespace orvane::stub_gen
