// The one HTTP agent of the process: libcurl's global set-up and a share of
// connections, name lookups and TLS sessions that every request's own easy handle
// joins, so threads use it at once without outside locking.
#pragma once

#include <string_view>

namespace orvane::stub_gen {

class HttpAgent {
 public:
  HttpAgent(const HttpAgent&) = delete;
  HttpAgent& operator=(const HttpAgent&) = delete;

  // The shared handle each easy handle joins (CURLOPT_SHARE).
  void* share() const { return share_; }
  // The built-in root authorities (PEM), embedded at build time.
  std::string_view built_in_roots() const;

 private:
  friend const HttpAgent& http_agent();
  HttpAgent();
  void* share_ = nullptr;
};

// Made on first use (once, whichever thread comes first) and kept until the process ends.
const HttpAgent& http_agent();

}  // namespace orvane::stub_gen
