// The limits and waits of the stub generator's HTTP downloads. Production uses the
// defaults; tests pass small limits, an extra certificate authority and a sleeper
// that records instead of waiting.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace orvane::stub_gen {

inline constexpr std::string_view HTTP_USER_AGENT = "orvane-ls-stub-generator/1.0";
inline constexpr std::uint64_t HTTP_BODY_CAP_BYTES = std::uint64_t{256} << 20;
inline constexpr int HTTP_MAX_REDIRECTS = 10;
inline constexpr int HTTP_ATTEMPTS = 4;

struct HttpSettings {
  using Millis = std::chrono::milliseconds;
  // Each limit counts from the last progress of its phase, so only a stall reaches it.
  Millis connect_limit{std::chrono::seconds(120)};
  Millis send_limit{std::chrono::seconds(120)};
  Millis head_limit{std::chrono::seconds(120)};
  Millis body_limit{std::chrono::seconds(300)};
  std::uint64_t body_cap = HTTP_BODY_CAP_BYTES;
  int max_redirects = HTTP_MAX_REDIRECTS;
  // The waits after the first, second and third failed attempt.
  std::array<std::chrono::seconds, HTTP_ATTEMPTS - 1> retry_waits{std::chrono::seconds(5), std::chrono::seconds(15),
                                                                  std::chrono::seconds(45)};
  // PEM text of one more trusted authority, for in-process tests only; empty in production.
  std::string extra_ca_pem;
  // Waits between attempts; empty means a real sleep of the calling thread.
  std::function<void(std::chrono::seconds)> sleeper;
};

// The production settings.
const HttpSettings& default_http_settings();

// Blocks the calling thread for `wait`, through the settings' sleeper when it has one.
void http_retry_wait(const HttpSettings& settings, std::chrono::seconds wait);

}  // namespace orvane::stub_gen
