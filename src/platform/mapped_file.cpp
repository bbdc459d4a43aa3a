// Files read through a read-only memory map.
#include "platform/mapped_file.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace orvane::platform {

MappedFile MappedFile::open(const std::filesystem::path& path, std::error_code& ec) {
  ec.clear();
  MappedFile file;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // errno is read before any other call, such as ::close on the later paths, can overwrite it.
    ec.assign(errno, std::generic_category());
    return file;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    ec.assign(errno, std::generic_category());
  } else if (!S_ISREG(info.st_mode)) {
    // fstat succeeded here, so errno holds no reason and the error is chosen by file type.
    ec = std::make_error_code(S_ISDIR(info.st_mode) ? std::errc::is_a_directory : std::errc::invalid_argument);
  } else if (info.st_size > 0) {
    // Reached only for a size above 0, as mmap rejects a zero length; an empty file returns no
    // bytes and no error.
    void* data = ::mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (data == MAP_FAILED) {
      ec.assign(errno, std::generic_category());
    } else {
      file.data_ = static_cast<const std::uint8_t*>(data);
      file.size_ = static_cast<std::size_t>(info.st_size);
    }
  }
  ::close(fd);
  // The mapping stays valid after its descriptor is closed.
  return file;
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
  if (this != &other) {
    // `old` takes the present mapping and unmaps it at the end of this block.
    MappedFile old(std::move(*this));
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

MappedFile::~MappedFile() {
  // Null after a move, a failed open or an empty file, when there is nothing to unmap.
  if (data_ != nullptr) ::munmap(const_cast<std::uint8_t*>(data_), size_);
}

}  // namespace orvane::platform
