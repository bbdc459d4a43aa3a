// The retrying downloads and the export completeness test.
#include "stub_gen/sources/http_retry.hpp"

#include <fmt/format.h>

#include <thread>
#include <utility>

#include "platform/log.hpp"
#include "stub_gen/sources/http_agent.hpp"
#include "stub_gen/sources/stub_sources.hpp"

namespace orvane::stub_gen {

namespace {

// One attempt's outcome as the loop sees it: a body, or a failure of some kind.
template <class Attempt>
platform::Result<std::string> retry_http_attempts(const HttpSettings& settings, Attempt attempt) {
  http_agent();
  // `tried` counts from 1, so failed attempts 1, 2 and 3 use waits 0, 1 and 2: 5, 15 and 45
  // seconds by default. The test for the last attempt must stay ahead of the lookup, because a
  // fourth index would lie past the array's end.
  for (int tried = 1;; ++tried) {
    FetchResult result = attempt();
    if (fetch_ok(result)) return std::get<std::string>(std::move(result));
    FetchError& error = std::get<FetchError>(result);
    if (error.kind == FetchErrorKind::Permanent) return platform::fail(std::move(error.message));
    if (tried == HTTP_ATTEMPTS) return platform::fail(fmt::format("{} (tried {} times)", error.message, tried));
    const std::chrono::seconds wait = settings.retry_waits[static_cast<std::size_t>(tried - 1)];
    log_http_retry(error.message, wait);
    http_retry_wait(settings, wait);
  }
}

constexpr std::string_view MEDIAWIKI_CLOSING_TAG = "</mediawiki>";

}  // namespace

// The static object lives until the process ends, so the references handed out as default
// arguments stay valid.
const HttpSettings& default_http_settings() {
  static const HttpSettings settings;
  return settings;
}

void http_retry_wait(const HttpSettings& settings, std::chrono::seconds wait) {
  if (settings.sleeper) {
    settings.sleeper(wait);
  } else {
    std::this_thread::sleep_for(wait);
  }
}

void log_http_retry(std::string_view message, std::chrono::seconds wait) {
  platform::log_warn(STUB_GEN_SOURCES_LOG_TARGET, "{} — retrying in {}s", message, wait.count());
}

platform::Result<std::string> http_get_with_retry(std::string_view url, const HttpSettings& settings) {
  return retry_http_attempts(settings, [&] { return http_fetch(url, std::nullopt, settings); });
}

platform::Result<std::string> http_post_form_with_retry(std::string_view url, const FormPairs& form,
                                                        const HttpSettings& settings) {
  // Kept outside the lambda because each attempt sends a view of it, so it must outlive the whole
  // loop.
  const std::string body = encode_form_body(form);
  return retry_http_attempts(settings, [&]() -> FetchResult {
    FetchResult result = http_fetch(url, std::string_view(body), settings);
    if (!fetch_ok(result)) return result;
    // A complete transfer with status 200 can still hold a truncated export; turning that into a
    // transient error here sends it through the same waits as a network failure.
    platform::Result<std::string> complete = check_wiki_export_complete(std::get<std::string>(std::move(result)));
    if (complete.ok()) return std::move(complete).value();
    return FetchError{FetchErrorKind::Transient, fmt::format("{}: {}", url, complete.failure().message)};
  });
}

platform::Result<std::string> check_wiki_export_complete(std::string text) {
  // The white space is skipped only for the test: success returns the text with its trailing white
  // space, and the failure message counts it too. An empty or all-blank text leaves `end` at 0 and
  // fails.
  std::size_t end = text.size();
  while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\n' ||
                     text[end - 1] == '\r' || text[end - 1] == '\f' || text[end - 1] == '\v')) {
    --end;
  }
  const std::string_view kept(text.data(), end);
  if (kept.size() >= MEDIAWIKI_CLOSING_TAG.size() && kept.ends_with(MEDIAWIKI_CLOSING_TAG)) return text;
  return platform::fail(
      fmt::format("wiki export cut short after {} bytes (no closing </mediawiki>)", text.size()));
}

}  // namespace orvane::stub_gen
