// The run's sources.
#include "stub_gen/sources/stub_sources.hpp"

#include <cstdlib>

#include "platform/utf8_repair.hpp"
#include "platform/utf8.hpp"

#ifndef ORVANE_STUB_GEN_SOURCE_DIR
#error "ORVANE_STUB_GEN_SOURCE_DIR must name the stub generator's source folder"
#endif

namespace orvane::stub_gen {

std::filesystem::path source_tree_stubs_root() {
  return std::filesystem::path(ORVANE_STUB_GEN_SOURCE_DIR) / ".." / ".." / "stubs";
}

platform::Result<StubSources> read_stub_sources() {
  StubSources sources{std::string(ANNOTATIONS_REPO_URL),  std::string(UI_SOURCE_REPO_URL),
                      std::string(RESOURCE_REPO_URL),     std::string(RESOURCE_URL_TEMPLATE),
                      std::string(WIKI_BASE_URL),         std::string(GAME_DATA_BASE_URL),
                      source_tree_stubs_root()};
  if (const char* value = std::getenv(REGEN_OUTPUT_DIR_VARIABLE)) {
    const std::string_view text(value);
    const std::filesystem::path folder(text);
    if (!platform::is_valid_utf8(text) || !folder.is_absolute()) {
      return platform::fail(std::string(REGEN_OUTPUT_DIR_VARIABLE) +
                            " must be an absolute path: " + platform::replace_invalid_utf8(text));
    }
    sources.stubs_root = folder;
  }
  return sources;
}

}  // namespace orvane::stub_gen
