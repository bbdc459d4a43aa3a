// The shared HTTP agent.
#include "stub_gen/sources/http_agent.hpp"

#include <curl/curl.h>

#include <array>
#include <mutex>

#include "platform/invariant.hpp"

namespace orvane::stub_gen {

// Written by the build from the system's certificate bundle.
extern const char* const STUB_GEN_BUILT_IN_ROOTS;
extern const std::size_t STUB_GEN_BUILT_IN_ROOTS_SIZE;

namespace {

// One lock per kind of shared data, as libcurl asks.
std::array<std::mutex, CURL_LOCK_DATA_LAST> g_http_share_locks;

void lock_http_share(CURL*, curl_lock_data data, curl_lock_access, void*) {
  g_http_share_locks[static_cast<std::size_t>(data)].lock();
}

void unlock_http_share(CURL*, curl_lock_data data, void*) {
  g_http_share_locks[static_cast<std::size_t>(data)].unlock();
}

}  // namespace

HttpAgent::HttpAgent() {
  if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) platform::invariant_stop("libcurl could not be initialised");
  share_ = curl_share_init();
  if (share_ == nullptr) platform::invariant_stop("libcurl could not make a shared handle");
  curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &lock_http_share);
  curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &unlock_http_share);
  curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
  curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
  curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
}

std::string_view HttpAgent::built_in_roots() const {
  return {STUB_GEN_BUILT_IN_ROOTS, STUB_GEN_BUILT_IN_ROOTS_SIZE};
}

const HttpAgent& http_agent() {
  static std::once_flag once;
  // Never destroyed: requests of detached background jobs may still use it while the process ends.
  static HttpAgent* agent = nullptr;
  std::call_once(once, [] { agent = new HttpAgent(); });
  return *agent;
}

}  // namespace orvane::stub_gen
