// One HTTP request on the shared agent: a GET, or a form POST, whose whole body is
// read as UTF-8 text, every failure sorted into worth-retrying or not.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "stub_gen/sources/http_settings.hpp"

namespace orvane::stub_gen {

enum class FetchErrorKind { Transient, Permanent };

struct FetchError {
  FetchErrorKind kind;
  // "{url}: {description}", the URL as the caller gave it.
  std::string message;
};

// The body text, or the failure.
using FetchResult = std::variant<std::string, FetchError>;

// A GET of `url` (complete and already encoded), or with `form_body` a POST of exactly
// those bytes as "application/x-www-form-urlencoded". Statuses of 400 and up are
// refused unread; redirects are followed on https only (to loopback http hosts too
// when `url` itself names one), at most `settings.max_redirects` of them.
FetchResult http_fetch(std::string_view url, std::optional<std::string_view> form_body = std::nullopt,
                       const HttpSettings& settings = default_http_settings());

// How a refused status is sorted: 408, 429 and 500 and up are transient.
FetchErrorKind classify_http_status(long status);

// How a libcurl result code is sorted: failures of the network, time limits, the
// protocol, decoding and stalls are transient; the rest (malformed requests,
// redirects, TLS, limits, proxies) permanent.
FetchErrorKind classify_curl_code(int code);

// True when `host` (as libcurl's URL parser gives it) is localhost, a 127.0.0.0/8
// address or [::1].
bool is_loopback_host(std::string_view host);

inline bool fetch_ok(const FetchResult& result) { return result.index() == 0; }

}  // namespace orvane::stub_gen
