// Reads `Content-Length` framed message bodies from a file descriptor, resynchronising
// after broken headers; a second descriptor (a pipe) interrupts a blocked read.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace orvane::server::lsp::transport {

// Largest body the reader accepts; a larger length ends the input (Frame::Kind::Lost).
inline constexpr std::size_t kMaxBodyBytes = 256u * 1024 * 1024;
// Longest header line; longer lines are garbage.
inline constexpr std::size_t kMaxHeaderLine = 8 * 1024;

struct Frame {
  enum class Kind {
    Body,        // `body` holds one message body
    BadHeader,   // a header block without a usable Content-Length; `error` says why
    Lost,        // a length above kMaxBodyBytes: nothing after it can be framed; `error` says why
    End,         // end of input (or a truncated body), or the reader was stopped
  };
  Kind kind = Kind::End;
  std::string body;
  std::string error;
};

class FrameReader {
 public:
  // `stop_fd`: -1, or a descriptor that becomes readable when reading must stop.
  FrameReader(int fd, int stop_fd);

  Frame next();

 private:
  // Fills the buffer; false at end of input, on an error, or when stopped.
  bool fill();
  // Next header line without its terminator; false at the end of input.
  // `too_long` is set when the line was cut off at kMaxHeaderLine bytes.
  bool read_line(std::string& line, bool& too_long);
  // Skips header lines up to and including the next empty line.
  bool skip_to_blank_line();
  bool read_exact(std::size_t n, std::string& out);

  int fd_;
  int stop_fd_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool eof_ = false;
};

}  // namespace orvane::server::lsp::transport
