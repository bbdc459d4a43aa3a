// Writing stub files inside their version folder only.
#include "engine/pre_globals/blob/stub_folder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>
#include <vector>

#include <fmt/format.h>

namespace orvane::engine::pre_globals::blob {

namespace fs = std::filesystem;

namespace {

// A descriptor closed when it goes out of scope.
class Fd {
 public:
  explicit Fd(int fd = -1) noexcept : fd_(fd) {}
  // The source is left at -1, so exactly one object closes the descriptor.
  Fd(Fd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
  Fd& operator=(Fd&& o) noexcept {
    if (this != &o) {
      reset();
      fd_ = std::exchange(o.fd_, -1);
    }
    return *this;
  }
  ~Fd() { reset(); }
  int get() const noexcept { return fd_; }
  // Hands the descriptor to the caller, who must close it from then on.
  int release() noexcept { return std::exchange(fd_, -1); }
  void reset() noexcept {
    // 0 is a valid descriptor; only negative values mean empty.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// The error comes in as a number because errno itself could change while the message is built.
platform::Failure system_failure(const fs::path& path, int error) {
  return platform::Failure{fmt::format("{}: {}", path.string(), std::generic_category().message(error))};
}

// Opening fails when the last component is a link or not a folder, and the descriptor isn't
// inherited across exec.
constexpr int DIR_FLAGS = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Enters (creating when missing) the folder `name` below `parent`; a link there is not followed.
platform::Result<Fd> enter_folder(int parent, const std::string& name, const fs::path& shown) {
  // EEXIST only says that something has this name; the open below decides whether it is a real
  // folder.
  if (::mkdirat(parent, name.c_str(), 0777) != 0 && errno != EEXIST) return system_failure(shown, errno);
  Fd fd(::openat(parent, name.c_str(), DIR_FLAGS));
  if (fd.get() < 0) return system_failure(shown, errno);
  return fd;
}

bool write_all_text(int fd, std::string_view text) {
  while (!text.empty()) {
    // A write may take only part of the text: if 4 of 10 bytes go out, the loop continues with the
    // other 6. On failure errno is left for the caller.
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Writes `text` to a fresh file beside `name` and renames it over `name`, so neither
// a link at `name` nor a reader of the old file ever sees a partial write.
platform::Result<void> replace_file_at(int folder, const std::string& name, std::string_view text,
                                       const fs::path& shown) {
  static std::atomic<std::uint64_t> counter{0};
  // Process id plus counter keeps names apart between processes and threads. The file sits in the
  // target's folder because a rename can't cross file systems.
  const std::string temporary = fmt::format(".orvane-ls-write.{}.{}", ::getpid(), counter.fetch_add(1));
  Fd fd(::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (fd.get() < 0) return system_failure(shown, errno);
  const bool written = write_all_text(fd.get(), text);
  // Saved before the close, which may overwrite errno.
  const int write_error = errno;
  fd.reset();
  // The rename is tried only after a complete write; when either step fails, the temporary file is
  // removed and the target stays as it was.
  if (!written || ::renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) {
    const int error = written ? errno : write_error;
    ::unlinkat(folder, temporary.c_str(), 0);
    return system_failure(shown, error);
  }
  return {};
}

bool has_drive_prefix(std::string_view key) {
  // The cast matters: isalpha is undefined for negative char values.
  return key.size() >= 2 && std::isalpha(static_cast<unsigned char>(key[0])) && key[1] == ':';
}

// The components between "/" separators, empty ones included.
std::vector<std::string_view> key_parts(std::string_view key) {
  std::vector<std::string_view> parts;
  // The bound includes key.size() so that a trailing separator yields a last empty part: "a/"
  // gives "a" and "", and an empty key gives one empty part.
  for (std::size_t start = 0; start <= key.size();) {
    const std::size_t end = std::min(key.find('/', start), key.size());
    parts.push_back(key.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

}  // namespace

std::optional<std::string> stub_key_problem(std::string_view key) {
  bool bad = key.empty() || has_drive_prefix(key) || key.find('\0') != std::string_view::npos;
  // Empty parts cover absolute keys as well: "/a" splits into "" and "a" and is rejected, as are
  // "a//b" and "a/../b".
  for (const std::string_view part : key_parts(key)) bad = bad || part.empty() || part == "." || part == "..";
  if (!bad) return std::nullopt;
  return "invalid stub path: " + std::string(key);
}

platform::Result<StubFolder> StubFolder::open(const fs::path& version_dir, bool private_root) {
  const fs::path root = version_dir.parent_path();
  Fd root_fd;
  if (private_root) {
    // An existing root is accepted at this point and has to pass the checks below.
    if (::mkdir(root.c_str(), 0700) != 0 && errno != EEXIST) return system_failure(root, errno);
    root_fd = Fd(::open(root.c_str(), DIR_FLAGS));
    struct stat info {};
    // The checks look at the opened descriptor, so they concern the same folder that is used
    // afterwards. Mode 0700 passes; 0750 leaves 050 under the mask and is refused.
    const bool owned_private = root_fd.get() >= 0 && ::fstat(root_fd.get(), &info) == 0 && S_ISDIR(info.st_mode) &&
                               info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
    if (!owned_private) {
      return platform::Failure{root.string() + " is not a folder of this user closed to others"};
    }
  } else {
    std::error_code ec;
    fs::create_directories(root, ec);
    if (ec) return platform::Failure{fmt::format("{}: {}", root.string(), ec.message())};
    // Unlike the private root, a root chosen by the user may itself be a link.
    root_fd = Fd(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (root_fd.get() < 0) return system_failure(root, errno);
  }
  auto version = enter_folder(root_fd.get(), version_dir.filename().string(), version_dir);
  if (!version.ok()) return version.failure();
  // Ownership moves to the StubFolder; without the release the local holder would close the
  // descriptor on return.
  return StubFolder(version.value().release(), version_dir);
}

StubFolder::StubFolder(StubFolder&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

StubFolder& StubFolder::operator=(StubFolder&& other) noexcept {
  // Without this test, self-assignment would close the descriptor still in use.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

StubFolder::~StubFolder() {
  if (fd_ >= 0) ::close(fd_);
}

platform::Result<void> StubFolder::ensure_file(std::string_view name, std::string_view text) {
  const std::string file(name);
  struct stat info {};
  // An existing regular file is kept whatever it contains. A link is not followed and doesn't
  // count, so it gets replaced.
  if (::fstatat(fd_, file.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode)) return {};
  return replace_file_at(fd_, file, text, path_ / file);
}

platform::Result<fs::path> StubFolder::write_stub(std::string_view key, std::string_view text) {
  if (std::optional<std::string> problem = stub_key_problem(key)) return platform::Failure{*problem};
  std::vector<std::string> parts;
  for (const std::string_view part : key_parts(key)) parts.emplace_back(part);
  // Used for the result and for messages; the file work below goes through descriptors.
  const fs::path target = path_ / fs::path(std::string(key));
  // The folders on the way, entered one by one from the version folder.
  Fd owned;
  // Borrowed from this object, hence a plain int; only folders entered below are owned and closed
  // here.
  int folder = fd_;
  fs::path shown = path_;
  // Stops before the last part, which is the file: "a/b/c" enters "a" and then "b", and "c" alone
  // enters nothing.
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    shown /= parts[i];
    auto next = enter_folder(folder, parts[i], shown);
    if (!next.ok()) return next.failure();
    // Closes the previous folder, which is fine only now that the next one has been opened from
    // it; `folder` must then be updated.
    owned = std::move(next.value());
    folder = owned.get();
  }
  struct stat info {};
  if (::fstatat(folder, parts.back().c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
      static_cast<std::uint64_t>(info.st_size) == text.size()) {
    return target;
  }
  // Written first and into the version folder itself, so a run that breaks off midway still leaves
  // a recognisable folder.
  if (auto marker = ensure_file(STUB_DIR_MARKER_NAME, STUB_DIR_MARKER_TEXT); !marker.ok()) return marker.failure();
  if (auto written = replace_file_at(folder, parts.back(), text, target); !written.ok()) return written.failure();
  return target;
}

}  // namespace orvane::engine::pre_globals::blob
