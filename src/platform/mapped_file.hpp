// A whole file read through a read-only memory map, so a large file costs address
// space rather than heap; an empty file maps to no bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <system_error>

namespace orvane::platform {

class MappedFile {
 public:
  // The file's bytes, or the system's error (`ec`) with an empty map.
  static MappedFile open(const std::filesystem::path& path, std::error_code& ec);

  MappedFile() = default;
  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile();

  std::span<const std::uint8_t> bytes() const noexcept { return {data_, size_}; }

 private:
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace orvane::platform
