// The retrying downloads: at most four attempts with waits of 5, 15 and 45 seconds
// between them, each wait announced; permanent failures end at once.
#pragma once

#include <string>
#include <string_view>

#include "platform/result.hpp"
#include "stub_gen/sources/http_fetch.hpp"
#include "stub_gen/sources/http_settings.hpp"
#include "stub_gen/sources/percent_encode.hpp"

namespace orvane::stub_gen {

// The body of a GET of `url`, or the failure message ("... (tried 4 times)" after
// four transient failures).
platform::Result<std::string> http_get_with_retry(std::string_view url,
                                                  const HttpSettings& settings = default_http_settings());

// The wiki export POST: the form body is built once; a body that is not a complete
// export counts as a transient failure "{url}: {cut-short message}".
platform::Result<std::string> http_post_form_with_retry(std::string_view url, const FormPairs& form,
                                                        const HttpSettings& settings = default_http_settings());

// `text` unchanged when, without its trailing white space, it is at least 12 bytes
// and ends in "</mediawiki>"; else "wiki export cut short after {bytes} bytes (no
// closing </mediawiki>)".
platform::Result<std::string> check_wiki_export_complete(std::string text);

// The warn line before a wait: "{message} — retrying in {seconds}s".
void log_http_retry(std::string_view message, std::chrono::seconds wait);

}  // namespace orvane::stub_gen
