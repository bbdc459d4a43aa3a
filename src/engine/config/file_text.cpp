// File reading with strict or lossy decoding.
#include "engine/config/file_text.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "syntax/unicode.hpp"

namespace orvane::engine::config {
namespace {

FileReadError io_error(int err) {
  std::error_code code(err, std::generic_category());
  return FileReadError{code, code.message() + " (os error " + std::to_string(err) + ")"};
}

// Reads raw bytes; refuses anything that is not a regular file before opening
// it, so that a FIFO never blocks the reader.
std::variant<std::string, FileReadError> read_bytes(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return io_error(errno);
  if (!S_ISREG(st.st_mode)) return FileReadError{{}, "it is not a regular file"};
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return io_error(errno);
  std::string out;
  if (st.st_size > 0) out.reserve(static_cast<std::size_t>(st.st_size));
  char buf[65536];
  while (true) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      return io_error(err);
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return out;
}

std::string decode_utf16(std::string_view bytes, bool little_endian) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  auto unit = [&](std::size_t at) -> char32_t {
    unsigned char a = static_cast<unsigned char>(bytes[at]);
    unsigned char b = static_cast<unsigned char>(bytes[at + 1]);
    return little_endian ? static_cast<char32_t>(a | (b << 8)) : static_cast<char32_t>((a << 8) | b);
  };
  while (i + 1 < bytes.size()) {
    char32_t u = unit(i);
    i += 2;
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 1 < bytes.size()) {
        char32_t lo = unit(i);
        if (lo >= 0xDC00 && lo <= 0xDFFF) {
          i += 2;
          syntax::unicode::append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
          continue;
        }
      }
      syntax::unicode::append_utf8(out, U'\uFFFD');
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      syntax::unicode::append_utf8(out, U'\uFFFD');
    } else {
      syntax::unicode::append_utf8(out, u);
    }
  }
  if (i < bytes.size()) syntax::unicode::append_utf8(out, U'\uFFFD');
  return out;
}

bool starts_with_bytes(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

}  // namespace

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    // ASCII fast path.
    std::size_t j = i;
    while (j < bytes.size() && static_cast<unsigned char>(bytes[j]) < 0x80) ++j;
    out.append(bytes.substr(i, j - i));
    i = j;
    if (i >= bytes.size()) break;
    auto d = syntax::unicode::decode_utf8_at(bytes, i);
    if (d.valid) out.append(bytes.substr(i, d.length));
    else out.append("\xEF\xBF\xBD");
    i += d.length == 0 ? 1 : d.length;
  }
  return out;
}

bool is_valid_utf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    auto d = syntax::unicode::decode_utf8_at(bytes, i);
    if (!d.valid) return false;
    i += d.length;
  }
  return true;
}

std::variant<std::string, FileReadError> read_text_file_lossy(const std::filesystem::path& path) {
  auto raw = read_bytes(path);
  if (auto* err = std::get_if<FileReadError>(&raw)) return *err;
  std::string_view bytes = std::get<std::string>(raw);
  if (starts_with_bytes(bytes, "\xFF\xFE")) return decode_utf16(bytes.substr(2), true);
  if (starts_with_bytes(bytes, "\xFE\xFF")) return decode_utf16(bytes.substr(2), false);
  if (starts_with_bytes(bytes, "\xEF\xBB\xBF")) bytes.remove_prefix(3);
  return utf8_lossy(bytes);
}

std::variant<std::string, FileReadError> read_text_file_strict(const std::filesystem::path& path) {
  auto raw = read_bytes(path);
  if (auto* err = std::get_if<FileReadError>(&raw)) return *err;
  std::string& bytes = std::get<std::string>(raw);
  if (starts_with_bytes(bytes, "\xFF\xFE") || starts_with_bytes(bytes, "\xFE\xFF"))
    return FileReadError{{}, "the file is UTF-16 encoded; save it as UTF-8"};
  if (starts_with_bytes(bytes, "\xEF\xBB\xBF")) bytes.erase(0, 3);
  if (!is_valid_utf8(bytes)) return FileReadError{{}, "stream did not contain valid UTF-8"};
  return std::move(bytes);
}

std::optional<std::string> describe_io_error_unless_missing(const std::filesystem::path& path,
                                                            const FileReadError& error) {
  if (error.code == std::errc::no_such_file_or_directory || error.code == std::errc::not_a_directory)
    return std::nullopt;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
  return error.message;
}

}  // namespace orvane::engine::config
