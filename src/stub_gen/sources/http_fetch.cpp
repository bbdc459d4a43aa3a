// Requests on the shared agent: one easy handle per request, redirects followed here
// so that each hop's scheme and host can be checked before it is asked for.
#include "stub_gen/sources/http_fetch.hpp"

#include <curl/curl.h>
#include <fmt/format.h>

#include <chrono>
#include <cstdint>
#include <memory>

#include "platform/utf8.hpp"
#include "stub_gen/sources/http_agent.hpp"

namespace orvane::stub_gen {

namespace {

using FetchClock = std::chrono::steady_clock;

// Set again on each hop, because the reset at the top of the loop puts options back to their
// defaults.
constexpr long HTTP_IDLE_CONNECTIONS = 16;

// What one hop's callbacks learn while libcurl runs it.
struct HopState {
  const HttpSettings* settings = nullptr;
  CURL* easy = nullptr;
  std::string body;
  // Decoded bytes offered so far, counted before they are stored, so the chunk that crosses the
  // cap is counted but never reaches `body`.
  std::uint64_t received = 0;
  bool over_cap = false;
  bool head_done = false;
  bool discard_body = false;
  bool tls = false;
  bool connected = false;
  FetchClock::time_point last_progress = FetchClock::now();
  // Starts at -1, a count libcurl does not report, so the first progress call differs from it and
  // restarts the stall clock.
  curl_off_t last_down = -1;
  curl_off_t last_up = -1;
  // Set when a time limit of ours stopped the hop.
  std::string stopped_by;
};

// libcurl calls this once per header line, status line included. A status line opens a new head,
// so an interim response does not leave `head_done` set for the final one. For "HTTP/1.1 302
// Found" the space is at index 8, the three characters from index 9 read 302, and the redirect's
// body will be dropped.
std::size_t on_fetch_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto* hop = static_cast<HopState*>(user);
  const std::string_view line(data, size * count);
  hop->last_progress = FetchClock::now();
  if (line.rfind("HTTP/", 0) == 0) {
    hop->head_done = false;
    const std::size_t space = line.find(' ');
    const int status = space == std::string_view::npos ? 0 : std::atoi(std::string(line.substr(space + 1, 3)).c_str());
    hop->discard_body = status >= 300 && status < 400;
  } else if (line == "\r\n" || line == "\n") {
    hop->head_done = true;
  }
  return size * count;
}

// Returning fewer bytes than were offered makes libcurl end the transfer with a write error;
// `over_cap` lets http_fetch tell this case from other failures. A body of exactly the cap passes.
std::size_t on_fetch_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* hop = static_cast<HopState*>(user);
  const std::size_t bytes = size * count;
  hop->last_progress = FetchClock::now();
  // Redirect bodies are reported as consumed but not counted, so the transfer ends normally and
  // the redirect can be followed.
  if (hop->discard_body) return bytes;
  // libcurl hands decoded bytes over, so a small compressed body cannot grow past the cap.
  if (hop->received == 0) {
    // One allocation of the announced length (when under the cap) instead of doubling up to it.
    curl_off_t announced = -1;
    curl_easy_getinfo(hop->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    if (announced > 0 && static_cast<std::uint64_t>(announced) <= hop->settings->body_cap) {
      hop->body.reserve(static_cast<std::size_t>(announced));
    }
  }
  hop->received += bytes;
  if (hop->received > hop->settings->body_cap) {
    hop->over_cap = true;
    return 0;
  }
  hop->body.append(data, bytes);
  return bytes;
}

// libcurl also calls this while no bytes move, which is how a stall is noticed. A non-zero return
// aborts the hop with CURLE_ABORTED_BY_CALLBACK, and `stopped_by` carries the text for the
// failure.
int on_fetch_progress(void* user, curl_off_t, curl_off_t down_now, curl_off_t up_total, curl_off_t up_now) {
  auto* hop = static_cast<HopState*>(user);
  const FetchClock::time_point now = FetchClock::now();
  if (!hop->connected) {
    // Connecting (TLS handshake included) has its own limit; the request's limits start after it.
    curl_off_t connected_after = 0;
    // For https the plain connect time would come too early, with the handshake still to run, so
    // the end of the TLS handshake counts instead.
    curl_easy_getinfo(hop->easy, hop->tls ? CURLINFO_APPCONNECT_TIME_T : CURLINFO_CONNECT_TIME_T, &connected_after);
    if (connected_after > 0) {
      hop->connected = true;
      hop->last_progress = now;
    }
  }
  if (down_now != hop->last_down || up_now != hop->last_up) {
    hop->last_down = down_now;
    hop->last_up = up_now;
    hop->last_progress = now;
    return 0;
  }
  const char* phase = nullptr;
  HttpSettings::Millis limit{};
  // The order matters: once the head is complete the body limit applies, even if part of the
  // upload is unsent. A GET has an `up_total` of 0 and so goes straight to waiting for the head.
  if (hop->head_done) {
    phase = "receiving the response body";
    limit = hop->settings->body_limit;
  } else if (up_total > 0 && up_now < up_total) {
    phase = "sending the request";
    limit = hop->settings->send_limit;
  } else {
    phase = "waiting for the response head";
    limit = hop->settings->head_limit;
  }
  if (now - hop->last_progress > limit) {
    hop->stopped_by = fmt::format("no progress for {} ms while {}", limit.count(), phase);
    return 1;
  }
  return 0;
}

struct EasyHandleDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
// libcurl keeps a pointer to the list, not a copy, so the list must live until the hop's perform
// call has returned.
struct HeaderListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

struct UrlParts {
  std::string scheme;
  std::string host;
};

// libcurl's own parser is used so that the host checked here is the one the request goes to. With
// flags of 0 a URL that has no scheme, or an unsupported one, fails instead of having its scheme
// guessed.
std::optional<UrlParts> split_fetch_url(const std::string& url) {
  std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return std::nullopt;
  UrlParts parts;
  for (auto [part, out] : {std::pair{CURLUPART_SCHEME, &parts.scheme}, std::pair{CURLUPART_HOST, &parts.host}}) {
    char* text = nullptr;
    if (curl_url_get(parsed.get(), part, &text, 0) != CURLUE_OK) return std::nullopt;
    *out = text;
    curl_free(text);
  }
  return parts;
}

// An https URL to localhost gives false, so starting from one does not permit redirects to plain
// http.
bool is_loopback_http(const UrlParts& parts) { return parts.scheme == "http" && is_loopback_host(parts.host); }

FetchError fetch_failure(FetchErrorKind kind, std::string_view url, std::string_view description) {
  return FetchError{kind, fmt::format("{}: {}", url, description)};
}

// True when the invalid bytes at `at` are the start of a character that the end of the text cut off.
bool ends_inside_character(std::string_view text, std::size_t at) {
  // Take a text ending in E2 82: the lead E2 asks for 3 bytes, 2 are left and 82 is a continuation
  // byte, so the result is true. With C3 20 both bytes of a 2-byte form are present, so it is
  // false: the bytes are wrong, not cut off.
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  else if (lead >= 0xE0 && lead <= 0xEF) length = 3;
  else if (lead >= 0xF0 && lead <= 0xF4) length = 4;
  if (length == 0 || text.size() - at >= length) return false;
  for (std::size_t i = at + 1; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return false;
  }
  return true;
}

}  // namespace

FetchErrorKind classify_http_status(long status) {
  return status == 408 || status == 429 || status >= 500 ? FetchErrorKind::Transient : FetchErrorKind::Permanent;
}

// Unlisted codes count as permanent, so a further code worth retrying has to be added here.
// http_fetch deals with refused statuses, the body cap and its own stall limits before it asks.
FetchErrorKind classify_curl_code(int code) {
  switch (static_cast<CURLcode>(code)) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_ABORTED_BY_CALLBACK:  // a stall caught by the progress callback
      return FetchErrorKind::Transient;
    default:
      return FetchErrorKind::Permanent;
  }
}

bool is_loopback_host(std::string_view host) {
  if (host == "localhost" || host == "[::1]") return true;
  if (host.rfind("127.", 0) != 0) return false;
  int dots = 0;
  int digits = 0;
  int value = 0;
  for (char c : host) {
    if (c == '.') {
      if (digits == 0) return false;
      ++dots;
      digits = 0;
      value = 0;
    } else if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      if (++digits > 3 || value > 255) return false;
    } else {
      return false;
    }
  }
  return dots == 3 && digits > 0;
}

FetchResult http_fetch(std::string_view url, std::optional<std::string_view> form_body, const HttpSettings& settings) {
  const HttpAgent& agent = http_agent();
  const std::string first(url);
  const std::optional<UrlParts> first_parts = split_fetch_url(first);
  if (!first_parts) return fetch_failure(FetchErrorKind::Permanent, url, "malformed URL");
  // Decided once, from the caller's URL, and kept for the later hops: a redirect cannot gain the
  // right to plain http on its own.
  const bool loopback = is_loopback_http(*first_parts);
  if (first_parts->scheme != "https" && !loopback) {
    return fetch_failure(FetchErrorKind::Permanent, url, "only https is allowed (plain http only to a loopback host)");
  }

  std::unique_ptr<CURL, EasyHandleDeleter> handle(curl_easy_init());
  if (!handle) return fetch_failure(FetchErrorKind::Permanent, url, "libcurl could not make a request handle");
  std::string roots(agent.built_in_roots());
  if (!settings.extra_ca_pem.empty()) roots += "\n" + settings.extra_ca_pem;

  std::string current = first;
  bool current_https = first_parts->scheme == "https";
  // Lives across hops: once a redirect has dropped the body, later hops stay GETs, even after a
  // 307.
  std::optional<std::string_view> body = form_body;
  // `hop_count` is the number of redirects already followed. With a limit of 10, the eleventh
  // request runs with a count of 10, and a redirect in its answer is refused.
  for (int hop_count = 0;; ++hop_count) {
    CURL* easy = handle.get();
    curl_easy_reset(easy);
    HopState hop;
    hop.settings = &settings;
    hop.easy = easy;
    hop.tls = current_https;
    char error_text[CURL_ERROR_SIZE] = {0};
    // The empty Expect header stops libcurl from announcing larger POSTs with "Expect:
    // 100-continue" and waiting for the server's go-ahead.
    std::unique_ptr<curl_slist, HeaderListDeleter> headers(curl_slist_append(nullptr, "Expect:"));
    if (body) {
      headers.reset(curl_slist_append(headers.release(), "Content-Type: application/x-www-form-urlencoded"));
    }
    // CURL_BLOB_NOCOPY makes libcurl read straight from `roots`, which must therefore stay alive
    // and unchanged while requests run.
    curl_blob ca{roots.data(), roots.size(), CURL_BLOB_NOCOPY};
    curl_easy_setopt(easy, CURLOPT_URL, current.c_str());
    curl_easy_setopt(easy, CURLOPT_SHARE, agent.share());
    // The shared cache keeps this many idle connections, enough for the parallel downloads.
    curl_easy_setopt(easy, CURLOPT_MAXCONNECTS, HTTP_IDLE_CONNECTIONS);
    // Keeps libcurl from using signals for its timeouts, which is needed when several threads make
    // requests.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error_text);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, std::string(HTTP_USER_AGENT).c_str());
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "gzip");
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, loopback ? "http,https" : "https");
    curl_easy_setopt(easy, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &ca);
    // libcurl must not follow redirects itself, or the target checks below would be bypassed.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
    // Stops a body whose announced length is over the cap before it is downloaded; on_fetch_body
    // catches lengths that were not announced or that grow in decoding.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(settings.body_cap));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connect_limit.count()));
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &on_fetch_header);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &hop);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &on_fetch_body);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &hop);
    // Without this libcurl never calls the progress callback, and the stall limits would not work.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &on_fetch_progress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &hop);
    if (body) {
      curl_easy_setopt(easy, CURLOPT_POST, 1L);
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
      // libcurl does not copy these bytes, so the caller's buffer must stay valid until the
      // request is over.
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body->data());
    }

    const CURLcode code = curl_easy_perform(easy);
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    if (code == CURLE_HTTP_RETURNED_ERROR) {
      return fetch_failure(classify_http_status(status), url, fmt::format("http status: {}", status));
    }
    // Tested before the general failure branch, since a cap hit in on_fetch_body comes back as a
    // plain write error whose text would not name the limit.
    if (hop.over_cap || code == CURLE_FILESIZE_EXCEEDED) {
      return fetch_failure(FetchErrorKind::Permanent, url,
                           fmt::format("response body over the limit of {} bytes", settings.body_cap));
    }
    if (code == CURLE_ABORTED_BY_CALLBACK && !hop.stopped_by.empty()) {
      return fetch_failure(FetchErrorKind::Transient, url, hop.stopped_by);
    }
    if (code != CURLE_OK) {
      const std::string description = error_text[0] != '\0' ? std::string(error_text) : curl_easy_strerror(code);
      return fetch_failure(classify_curl_code(code), url, description);
    }
    if (status >= 300 && status < 400) {
      char* location = nullptr;
      // libcurl has already resolved a relative Location against the current URL, so the target
      // can be checked as a complete URL. The text belongs to the handle and is copied before the
      // next hop resets it.
      curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location);
      if (location == nullptr) {
        return fetch_failure(FetchErrorKind::Permanent, url, fmt::format("redirect status {} without a location", status));
      }
      if (hop_count >= settings.max_redirects) {
        return fetch_failure(FetchErrorKind::Permanent, url,
                             fmt::format("too many redirects (more than {})", settings.max_redirects));
      }
      const std::string target(location);
      const std::optional<UrlParts> parts = split_fetch_url(target);
      if (!parts || !(parts->scheme == "https" || (loopback && is_loopback_http(*parts)))) {
        return fetch_failure(FetchErrorKind::Permanent, url, fmt::format("redirect to {} refused", target));
      }
      // As browsers do: 301, 302 and 303 turn a POST into a GET; 307 and 308 keep it.
      if (status == 301 || status == 302 || status == 303) body.reset();
      current = target;
      current_https = parts->scheme == "https";
      continue;
    }
    // A cut inside a character suggests a broken transfer, which another attempt may mend; other
    // invalid bytes are taken as the server's real content, so they end the retries.
    const std::size_t valid = platform::utf8_valid_up_to(hop.body);
    if (valid == hop.body.size()) return std::move(hop.body);
    if (ends_inside_character(hop.body, valid)) {
      return fetch_failure(FetchErrorKind::Transient, url,
                           fmt::format("body cut short inside a UTF-8 character at byte {}", valid));
    }
    return fetch_failure(FetchErrorKind::Permanent, url,
                         fmt::format("invalid UTF-8 byte 0x{:02X} at byte {}",
                                     static_cast<unsigned char>(hop.body[valid]), valid));
  }
}

}  // namespace orvane::stub_gen
