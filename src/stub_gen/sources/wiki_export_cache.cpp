// The wiki export cache: the sweep of stale files, freshness by modification time, the
// batched download, the join, and a store that never leaves a torn file under the
// cache name.
#include "stub_gen/sources/wiki_export_cache.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>
#include <system_error>

#include "platform/log.hpp"
#include "platform/utf8.hpp"
#include "stub_gen/sources/cache_dir.hpp"
#include "stub_gen/sources/http_retry.hpp"
#include "stub_gen/sources/percent_encode.hpp"

namespace orvane::stub_gen {

namespace fs = std::filesystem;

namespace {

// Serves a wiki export from a file on disk when it can and from the network when it must. The
// entry point derives the file name from prefix and key, sweeps the prefix's other files, then
// accepts the cached file only if it is recent, valid UTF-8 and complete. Otherwise it downloads
// the titles batch by batch, joins the replies into one document and stores that through a
// temporary file and a rename. A failed batch ends the call before anything is stored, while a
// failed store is only logged, since the document is already in memory.
constexpr std::string_view WIKI_EXPORT_CLOSING = "</mediawiki>";
constexpr std::uint64_t WIKI_CACHE_KEY_PRIME = 0x100000001b3;

bool is_wiki_export_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// A reply up to its closing tag and the white space after it; a reply without one as it is.
std::string_view wiki_reply_body(std::string_view reply) {
  std::string_view kept = reply;
  while (!kept.empty() && is_wiki_export_blank(kept.back())) kept.remove_suffix(1);
  if (!kept.ends_with(WIKI_EXPORT_CLOSING)) return reply;
  // Only the tag goes, not the white space before it: "</page>\n</mediawiki>\n" ends up as
  // "</page>\n".
  kept.remove_suffix(WIKI_EXPORT_CLOSING.size());
  return kept;
}

// Stale exports of this prefix go; a link so named is removed itself, never followed,
// and nothing else in the folder is touched.
void sweep_wiki_cache(const fs::path& folder, std::string_view prefix, std::string_view keep) {
  std::error_code ec;
  fs::directory_iterator entries(folder, ec);
  // A folder that does not exist yet, as on a first run, ends up here and is no error.
  if (ec) return;
  // The dash keeps longer prefixes apart: with prefix "ab", the file "abc-1.xml" does not match,
  // but "ab-c-1.xml" does.
  const std::string lead = std::string(prefix) + "-";
  // Paths are gathered first and removed after the walk, because the standard leaves open how a
  // directory iterator sees entries deleted while it runs.
  std::vector<fs::path> stale;
  for (const fs::directory_entry& entry : entries) {
    const std::string name = entry.path().filename().string();
    // Names ending in ".partial" fail the ".xml" test, so a temporary file that another process is
    // still writing is left alone.
    if (!platform::is_valid_utf8(name) || !name.starts_with(lead) || !name.ends_with(".xml") || name == keep) continue;
    stale.push_back(entry.path());
  }
  for (const fs::path& path : stale) fs::remove(path, ec);
}

bool wiki_cache_is_fresh(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return false;
  const fs::file_time_type written = fs::last_write_time(path, ec);
  if (ec) return false;
  const fs::file_time_type now = fs::file_time_type::clock::now();
  // A time in the future, for instance after the clock was set back, counts as stale; its negative
  // age would otherwise pass the limit below.
  if (written > now) return false;
  // The cast drops fractions of a second, so an age of 86400.9 seconds is still fresh and 86401 is
  // not.
  return std::chrono::duration_cast<std::chrono::seconds>(now - written).count() <= WIKI_CACHE_MAX_AGE_SECONDS;
}

std::optional<std::string> read_wiki_cache(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  std::string content = std::move(text).str();
  if (!platform::is_valid_utf8(content)) return std::nullopt;
  return content;
}

// Creates the missing folders of `folder` one by one, each private to the user.
std::error_code make_private_wiki_cache_folders(const fs::path& folder) {
  std::error_code ec;
  // An existing folder is accepted as it is, with its permissions unchanged.
  if (fs::is_directory(folder, ec)) return {};
  std::vector<fs::path> missing;
  // Collects the missing levels from the deepest upwards. If only /a exists, the folder /a/b/c
  // gives /a/b/c and then /a/b, and the loop below creates them in reverse, parent first.
  for (fs::path at = folder; !at.empty(); at = at.parent_path()) {
    // symlink_status looks at the link itself, so a dangling link counts as existing and stops the
    // climb.
    if (fs::exists(fs::symlink_status(at, ec))) break;
    missing.push_back(at);
    // The root is its own parent, so without this the climb would not end; a relative path ends on
    // the empty parent instead.
    if (at == at.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    // EEXIST is tolerated because another process may create the same folder between the check and
    // this call. If what exists is not a folder, the test after the loop reports it.
    if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) return {errno, std::generic_category()};
  }
  if (!fs::is_directory(folder, ec)) return ec ? ec : std::make_error_code(std::errc::not_a_directory);
  return {};
}

// Writes a file of this process beside the cache file and renames it over it: a stop
// mid-write leaves no file that a later run could read as an export.
std::error_code write_wiki_cache(const fs::path& path, std::string_view document) {
  // The process id keeps two processes from writing into the same temporary file, and being in the
  // same folder keeps the rename within one file system.
  const fs::path partial = path.string() + "." + std::to_string(::getpid()) + ".partial";
  // O_TRUNC empties a leftover of the same name, O_NOFOLLOW refuses to write through a link placed
  // there, and mode 0600 keeps the file to its user.
  const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return {errno, std::generic_category()};
  std::error_code failure;
  std::size_t written = 0;
  while (written < document.size()) {
    // write may take fewer bytes than asked, so the loop goes on from the count reached; an
    // interrupted call is simply repeated.
    const ssize_t sent = ::write(fd, document.data() + written, document.size() - written);
    if (sent < 0) {
      if (errno == EINTR) continue;
      failure = {errno, std::generic_category()};
      break;
    }
    written += static_cast<std::size_t>(sent);
  }
  // The descriptor is closed after a failed write too, and a close error is recorded only if no
  // earlier one is, so the first cause is what gets reported.
  if (::close(fd) != 0 && !failure) failure = {errno, std::generic_category()};
  // The rename replaces the old file in one step, so a reader sees either the old export or the
  // new one. It is skipped after any failure, which leaves an earlier cache file in place.
  if (!failure && ::rename(partial.c_str(), path.c_str()) != 0) failure = {errno, std::generic_category()};
  if (failure) ::unlink(partial.c_str());
  return failure;
}

// Returns nothing on purpose of its use: each failure becomes a warning, and the caller goes on
// with the document it holds.
void store_wiki_cache(const fs::path& folder, const fs::path& path, std::string_view document) {
  if (const std::error_code made = make_private_wiki_cache_folders(folder)) {
    platform::log_warn(STUB_GEN_SOURCES_LOG_TARGET, "Could not create wiki cache dir {}: {}", folder.string(),
                       made.message());
    return;
  }
  if (const std::error_code written = write_wiki_cache(path, document)) {
    platform::log_warn(STUB_GEN_SOURCES_LOG_TARGET, "Could not write wiki cache {}: {}", path.string(),
                       written.message());
  }
}

}  // namespace

std::uint64_t wiki_cache_key(const std::vector<std::string>& strings) {
  std::vector<std::string_view> sorted(strings.begin(), strings.end());
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  std::uint64_t hash = WIKI_CACHE_KEY_START;
  for (const std::string_view text : sorted) {
    // The cast matters where char is signed: a byte of 0x80 or above would be sign-extended and
    // flip the upper bits of the hash, giving other keys on other platforms. The multiplication
    // wraps modulo 2^64, which is defined for unsigned types.
    for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * WIKI_CACHE_KEY_PRIME;
    // The end mark makes {"ab", "c"} and {"a", "bc"} feed different bytes; 0xff does not occur in
    // valid UTF-8 text.
    hash = (hash ^ 0xffu) * WIKI_CACHE_KEY_PRIME;
  }
  return hash;
}

std::string wiki_cache_file_name(std::string_view prefix, std::uint64_t key) {
  // Zero-padded to a fixed width: key 42 with prefix "p" gives "p-000000000000002a.xml".
  return fmt::format("{}-{:016x}.xml", prefix, key);
}

platform::Result<std::string> fetch_wiki_export_batch(std::string_view export_url, std::span<const std::string> titles,
                                                      const HttpSettings& settings) {
  std::string pages;
  for (std::size_t i = 0; i < titles.size(); ++i) {
    if (i > 0) pages.push_back('\n');
    pages += titles[i];
  }
  return http_post_form_with_retry(export_url, {{"pages", std::move(pages)}, {"curonly", "1"}}, settings);
}

std::string join_wiki_export_batches(const std::vector<std::string>& replies) {
  std::string document;
  std::size_t total = 0;
  for (const std::string& reply : replies) total += reply.size();
  // An upper bound, since bodies are only ever shortened: all replies plus the closing tag and the
  // line feed.
  document.reserve(total + WIKI_EXPORT_CLOSING.size() + 1);
  for (std::size_t i = 0; i < replies.size(); ++i) {
    std::string_view body = wiki_reply_body(replies[i]);
    if (i > 0) {
      // Later replies repeat the header, so they are cut to start at their first page; one without
      // a page adds nothing.
      const std::size_t first_page = body.find("<page>");
      if (first_page == std::string_view::npos) continue;
      body.remove_prefix(first_page);
    }
    document.append(body);
  }
  document.append(WIKI_EXPORT_CLOSING);
  document.push_back('\n');
  return document;
}

platform::Result<std::string> cached_wiki_export(const StubSources& sources, std::string_view prefix,
                                                 std::uint64_t key, const std::vector<std::string>& titles,
                                                 const HttpSettings& settings) {
  const bool refresh = std::getenv(WIKI_REFRESH_VARIABLE) != nullptr;
  const std::string file_name = wiki_cache_file_name(prefix, key);
  const fs::path folder = stub_gen_cache_dir();
  const fs::path path = folder / file_name;
  // Runs before the download, so files of other keys are gone even if the download then fails.
  sweep_wiki_cache(folder, prefix, file_name);

  if (!refresh && wiki_cache_is_fresh(path)) {
    // An unreadable or incomplete file is not an error; control falls through to the download,
    // which replaces it.
    if (std::optional<std::string> cached = read_wiki_cache(path)) {
      platform::Result<std::string> complete = check_wiki_export_complete(std::move(*cached));
      if (complete.ok()) {
        platform::log_info(STUB_GEN_SOURCES_LOG_TARGET,
                           "  Using cached wiki export: {} ({:.1f} MB; set ORVANE_LS_REFRESH_WIKI to force refresh)",
                           path.string(), static_cast<double>(complete.value().size()) / 1048576.0);
        return complete;
      }
      platform::log_warn(STUB_GEN_SOURCES_LOG_TARGET, "Ignoring cached {}: {}", path.string(),
                         complete.failure().message);
    }
  }

  const std::string export_url = sources.wiki_base_url + "/wiki/Special:Export";
  // Rounds up: 4001 titles give 2 batches, 8000 also give 2, and an empty list gives 0 and sends
  // no request.
  const std::size_t batches = (titles.size() + WIKI_EXPORT_BATCH_TITLES - 1) / WIKI_EXPORT_BATCH_TITLES;
  std::vector<std::string> replies;
  replies.reserve(batches);
  for (std::size_t batch = 0; batch < batches; ++batch) {
    const std::size_t start = batch * WIKI_EXPORT_BATCH_TITLES;
    // The last batch takes what is left: with 9000 titles, the third starts at 8000 and holds
    // 1000.
    const std::size_t count = std::min(WIKI_EXPORT_BATCH_TITLES, titles.size() - start);
    platform::log_info(STUB_GEN_SOURCES_LOG_TARGET, "  Fetching wiki export {}/{} ({} titles)...", batch + 1, batches,
                       count);
    platform::Result<std::string> reply =
        fetch_wiki_export_batch(export_url, std::span<const std::string>(titles).subspan(start, count), settings);
    if (!reply.ok()) return reply.failure();
    replies.push_back(std::move(reply).value());
  }
  std::string document = join_wiki_export_batches(replies);
  // The joined document is a copy, so the replies can be released before the file is written.
  replies.clear();
  store_wiki_cache(folder, path, document);
  return document;
}

}  // namespace orvane::stub_gen
