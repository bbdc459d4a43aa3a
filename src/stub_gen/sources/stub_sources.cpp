// The run's sources.
#include "stub_gen/sources/stub_sources.hpp"

#include <cstdlib>

#include "platform/utf8_repair.hpp"
#include "platform/utf8.hpp"
#include "stub_gen/sources/http_fetch.hpp"

#ifndef ORVANE_STUB_GEN_SOURCE_DIR
#error "ORVANE_STUB_GEN_SOURCE_DIR must name the stub generator's source folder"
#endif

namespace orvane::stub_gen {

// Settles where a run reads from and writes to. read_stub_sources starts from the built-in
// addresses and the source tree's stubs folder, then lets two environment variables override them.
// One replaces the output folder; the other is checked by read_loopback_origin before
// address_under_origin moves three HTTP addresses under it. A bad value in either variable ends in
// a failure, not in a fallback to the defaults.
std::filesystem::path source_tree_stubs_root() {
  return std::filesystem::path(ORVANE_STUB_GEN_SOURCE_DIR) / ".." / ".." / "stubs";
}

platform::Result<std::string> read_loopback_origin(std::string_view value) {
  const auto refuse = [&] {
    return platform::fail(std::string(REGEN_HTTP_ORIGIN_VARIABLE) +
                          " must be a loopback http origin: " + platform::replace_invalid_utf8(value));
  };
  constexpr std::string_view scheme = "http://";
  if (!value.starts_with(scheme)) return refuse();
  const std::string_view rest = value.substr(scheme.size());
  // The last colon is taken because an IPv6 host has colons of its own: "[::1]:8080" splits into
  // "[::1]" and "8080".
  const std::size_t colon = rest.rfind(':');
  if (colon == std::string_view::npos) return refuse();
  const std::string_view host = rest.substr(0, colon);
  const std::string_view port = rest.substr(colon + 1);
  // The limit of five digits keeps `number` at 99999 or less, so the sum below cannot overflow
  // before the range test.
  if (!is_loopback_host(host) || port.empty() || port.size() > 5) return refuse();
  unsigned number = 0;
  for (char c : port) {
    if (c < '0' || c > '9') return refuse();
    number = number * 10 + static_cast<unsigned>(c - '0');
  }
  if (number == 0 || number > 65535) return refuse();
  return std::string(value);
}

std::string address_under_origin(std::string_view address, std::string_view origin) {
  const std::size_t scheme_end = address.find("://");
  // The search starts after "://" so that its slashes are not taken for the path. An address
  // without a scheme, or with nothing after the host, yields the bare origin.
  const std::size_t path = scheme_end == std::string_view::npos ? std::string_view::npos
                                                                : address.find_first_of("/?#", scheme_end + 3);
  return std::string(origin) + std::string(path == std::string_view::npos ? std::string_view() : address.substr(path));
}

// A port stays part of the result, and an address without a scheme is read as starting with its
// host.
std::string_view address_host(std::string_view address) {
  const std::size_t scheme_end = address.find("://");
  const std::string_view rest = scheme_end == std::string_view::npos ? address : address.substr(scheme_end + 3);
  return rest.substr(0, rest.find_first_of("/?#"));
}

platform::Result<StubSources> read_stub_sources() {
  StubSources sources{std::string(ANNOTATIONS_REPO_URL),  std::string(UI_SOURCE_REPO_URL),
                      std::string(RESOURCE_REPO_URL),     std::string(RESOURCE_URL_TEMPLATE),
                      std::string(WIKI_BASE_URL),         std::string(GAME_DATA_BASE_URL),
                      source_tree_stubs_root()};
  // A variable that is set but empty is refused too, since an empty path is not absolute.
  if (const char* value = std::getenv(REGEN_OUTPUT_DIR_VARIABLE)) {
    const std::string_view text(value);
    const std::filesystem::path folder(text);
    if (!platform::is_valid_utf8(text) || !folder.is_absolute()) {
      return platform::fail(std::string(REGEN_OUTPUT_DIR_VARIABLE) +
                            " must be an absolute path: " + platform::replace_invalid_utf8(text));
    }
    sources.stubs_root = folder;
  }
  if (const char* value = std::getenv(REGEN_HTTP_ORIGIN_VARIABLE)) {
    platform::Result<std::string> origin = read_loopback_origin(value);
    if (!origin.ok()) return origin.failure();
    // The repository addresses are left out, so git runs keep their own servers.
    for (std::string* address : {&sources.resource_url_template, &sources.wiki_base_url, &sources.game_data_base_url}) {
      *address = address_under_origin(*address, origin.value());
    }
    sources.http_origin = std::move(origin).value();
  }
  return sources;
}

}  // namespace orvane::stub_gen
