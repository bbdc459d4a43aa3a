// Source file reading and decoding.
#include "syntax/source_text.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/utf8.hpp"
#include "syntax/unicode.hpp"

namespace orvane::syntax {

namespace {

// Reads a source file into a string and turns it into UTF-8 text or an IoError. Both readers get
// the raw bytes from read_bytes, which does the system calls and size checks, and then pass them
// to a decoder. The strict path refuses UTF-16 and UTF-32 marks with a message, while the lossy
// path converts UTF-16 and replaces what it cannot decode. Either way, text without a UTF-16 or
// UTF-32 mark loses its UTF-8 mark and goes through repair_utf8. Nothing is shared between calls.
IoError os_error(int err) {
  IoErrorKind kind = IoErrorKind::Other;
  if (err == ENOENT || err == ENOTDIR) kind = IoErrorKind::NotFound;
  if (err == EACCES || err == EPERM) kind = IoErrorKind::PermissionDenied;
  std::string msg = std::error_code(err, std::generic_category()).message();
  msg += " (os error " + std::to_string(err) + ")";
  return IoError{kind, err, std::move(msg)};
}

// Reads the regular file at `path` into bytes.
std::variant<std::string, IoError> read_bytes(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return os_error(errno);
  // Directories, pipes and devices stop here, before open: their st_size does not tell how much
  // there is to read. No system call failed, so os_code stays 0.
  if (!S_ISREG(st.st_mode)) return IoError{IoErrorKind::InvalidInput, 0, std::string(kNotRegularFileMessage)};
  // Checked before the buffer is sized, so a file that is too large costs no allocation.
  if (auto too_large = check_source_size(static_cast<std::uint64_t>(st.st_size))) return *too_large;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return os_error(errno);
  std::string bytes;
  bytes.resize(static_cast<std::size_t>(st.st_size));
  std::size_t got = 0;
  // The size from stat is only a first guess, since the file may change meanwhile; the loop ends
  // at a read of 0 bytes. A file of 100 bytes cut to 60 gives got = 60, then 0, and the resize
  // below drops the 40 unfilled bytes.
  for (;;) {
    ssize_t n = 0;
    if (got < bytes.size()) {
      n = ::read(fd, bytes.data() + got, bytes.size() - got);
    } else {
      // The buffer is full: probe for growth through a small buffer of our own, so a text
      // of the size stat gave keeps no spare room for as long as it is held.
      char probe[4096];
      n = ::read(fd, probe, sizeof probe);
      // Appending n bytes here and adding n to got below keeps got equal to bytes.size(), so later
      // reads go through the probe too.
      if (n > 0) bytes.append(probe, static_cast<std::size_t>(n));
    }
    if (n < 0) {
      // A signal interrupted the read before any data came; the same read is tried again.
      if (errno == EINTR) continue;
      // Saved first because close may overwrite errno.
      const int err = errno;
      ::close(fd);
      return os_error(err);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
    // Growth past the size stat gave must meet the same limit, or offsets would no longer fit.
    if (auto too_large = check_source_size(got)) {
      ::close(fd);
      return *too_large;
    }
  }
  ::close(fd);
  bytes.resize(got);
  return bytes;
}

bool starts_with(const std::string& s, std::string_view prefix) {
  return s.size() >= prefix.size() && std::string_view(s).substr(0, prefix.size()) == prefix;
}

bool is_utf16_bom(const std::string& b) { return starts_with(b, "\xFF\xFE") || starts_with(b, "\xFE\xFF"); }

// The UTF-32 marks; the little-endian one begins with the UTF-16 one.
bool is_utf32_bom(const std::string& b) {
  // The explicit length 4 matters: built from a plain literal, the view would end at the first
  // zero byte, leaving two bytes of the first mark and none of the second.
  return starts_with(b, std::string_view("\xFF\xFE\0\0", 4)) || starts_with(b, std::string_view("\0\0\xFE\xFF", 4));
}

void strip_utf8_bom(std::string& b) {
  if (starts_with(b, "\xEF\xBB\xBF")) b.erase(0, 3);
}

// File texts are often kept as long as their file is open or indexed: decoding that dropped a
// byte-order mark or replaced bad bytes must not leave its spare room behind.
std::string without_spare_room(std::string text) {
  text.shrink_to_fit();
  return text;
}

}  // namespace

// Consumes the object: the text is moved out on success. On failure only the message survives; the
// kind and os_code are dropped.
platform::Result<std::string> SourceText::to_result() && {
  if (ok()) return std::move(*this).value();
  return platform::fail(error().message);
}

// Empty result means the size is accepted. The largest accepted size is 0xFFFFFFFE; 0xFFFFFFFF is
// already refused.
std::optional<IoError> check_source_size(std::uint64_t size) {
  // Offsets are 32 bits with the all-ones value reserved.
  if (size >= 0xFFFFFFFFull) return IoError{IoErrorKind::InvalidData, 0, std::string(kTooLargeFileMessage)};
  return std::nullopt;
}

std::string repair_utf8(std::string bytes) {
  if (platform::is_valid_utf8(bytes)) return bytes;
  std::string out;
  // Only a starting size: a single bad byte becomes three, so heavily damaged text can still make
  // the string grow.
  out.reserve(bytes.size() + 16);
  std::size_t i = 0;
  const std::string_view s = bytes;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    const unicode::Decoded d = unicode::decode_utf8(s.substr(i));
    if (d.valid) {
      out.append(s.substr(i, d.length));
    } else {
      out += "\xEF\xBF\xBD";
    }
    // Runs for valid and invalid sequences alike, so the decoder must report a length of at least
    // 1 even for bad bytes, or the loop would not advance.
    i += d.length;
  }
  return out;
}

SourceText decode_source_strict(std::string bytes) {
  // Must come before the UTF-16 test, which would also match the little-endian UTF-32 mark and
  // give the wrong advice.
  if (is_utf32_bom(bytes)) return IoError{IoErrorKind::InvalidData, 0, std::string(kUtf32TextMessage)};
  if (is_utf16_bom(bytes)) return IoError{IoErrorKind::InvalidData, 0, std::string(kUtf16TextMessage)};
  strip_utf8_bom(bytes);
  return repair_utf8(std::move(bytes));
}

std::string decode_source_lossy(std::string bytes) {
  if (!is_utf16_bom(bytes)) {
    strip_utf8_bom(bytes);
    return repair_utf8(std::move(bytes));
  }
  const bool little = static_cast<unsigned char>(bytes[0]) == 0xFF;
  std::string out;
  out.reserve(bytes.size());
  // The mark guarantees at least two bytes, so the subtraction cannot wrap. With 7 bytes, (7 - 2)
  // / 2 gives 2 whole units; the odd last byte becomes one U+FFFD after the loop.
  const std::size_t pairs = (bytes.size() - 2) / 2;
  auto unit = [&](std::size_t k) -> char32_t {
    const auto a = static_cast<unsigned char>(bytes[2 + 2 * k]);
    const auto b = static_cast<unsigned char>(bytes[3 + 2 * k]);
    return little ? char32_t(a | (b << 8)) : char32_t((a << 8) | b);
  };
  for (std::size_t k = 0; k < pairs; ++k) {
    const char32_t u = unit(k);
    if (u >= 0xD800 && u <= 0xDBFF && k + 1 < pairs) {
      const char32_t lo = unit(k + 1);
      if (lo >= 0xDC00 && lo <= 0xDFFF) {
        // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The
        // extra ++k skips the low half, which is already used.
        unicode::append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
        ++k;
        continue;
      }
    }
    // A surrogate without its partner. Only this unit is replaced; the one after it is decoded on
    // its own in the next round.
    if (u >= 0xD800 && u <= 0xDFFF) {
      unicode::append_utf8(out, 0xFFFD);
    } else {
      unicode::append_utf8(out, u);
    }
  }
  if (bytes.size() % 2 == 1) unicode::append_utf8(out, 0xFFFD);
  return out;
}

SourceText read_source_file(const std::filesystem::path& path) {
  auto bytes = read_bytes(path);
  if (bytes.index() == 1) return std::get<1>(std::move(bytes));
  SourceText text = decode_source_strict(std::get<0>(std::move(bytes)));
  if (!text.ok()) return text;
  return without_spare_room(std::move(text).value());
}

SourceText read_source_file_lossy(const std::filesystem::path& path) {
  auto bytes = read_bytes(path);
  if (bytes.index() == 1) return std::get<1>(std::move(bytes));
  return without_spare_room(decode_source_lossy(std::get<0>(std::move(bytes))));
}

std::optional<UnreadableFile> describe_io_error_unless_missing(const std::filesystem::path& path,
                                                              const IoError& error) {
  if (error.kind == IoErrorKind::NotFound) return std::nullopt;
  struct stat st {};
  // lstat looks at the path itself without following a link. If even that fails, there is no entry
  // to report and the error is dropped like a missing file.
  if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
  return UnreadableFile{path, 0, error.message};
}

}  // namespace orvane::syntax
