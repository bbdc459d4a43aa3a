// Reading plug-in files. A configured path comes from the workspace's own configuration, so it
// is held to the configured roots before anything on disk is touched, then again by real path.
#include "server/plugins/plugin_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "engine/config/path_key.hpp"
#include "engine/config/path_patterns.hpp"

namespace orvane::server::plugins {

namespace {

namespace fs = std::filesystem;

platform::Failure plugin_file_read_failure(int error) {
  return platform::fail("cannot read file: " + std::system_category().message(error));
}

// Closes the descriptor on every way out.
struct PluginFileDescriptor {
  int fd = -1;
  ~PluginFileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

platform::Result<std::string> read_plugin_file(const fs::path& path, const engine::config::ConfigSet& configs) {
  const fs::path lexical = engine::config::normalize_path_lexically(path);
  const auto root = lexical.is_absolute() ? configs.root_for(lexical) : std::nullopt;
  if (!root) return platform::fail(kOutsideRootsMessage);

  std::error_code error;
  const fs::path real = fs::canonical(lexical, error);
  if (error) return platform::fail("cannot read file: " + error.message());
  const fs::path real_root = fs::canonical(*root, error);
  if (error || !engine::config::path_contains(real_root, real)) return platform::fail(kOutsideRootsMessage);

  // Non-blocking so that a FIFO cannot stall the open; the type is tested on what was opened,
  // so nothing can be swapped in between.
  PluginFileDescriptor file{::open(real.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
  if (file.fd < 0) return plugin_file_read_failure(errno);
  struct stat info {};
  if (::fstat(file.fd, &info) != 0) return plugin_file_read_failure(errno);
  if (!S_ISREG(info.st_mode)) return platform::fail("not a regular file");

  std::string bytes(kMaxPluginFileBytes + 1, '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(file.fd, bytes.data() + got, bytes.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return plugin_file_read_failure(errno);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got > kMaxPluginFileBytes) return platform::fail("larger than 1024 KiB");
  bytes.resize(got);
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
  return bytes;
}

}  // namespace orvane::server::plugins
