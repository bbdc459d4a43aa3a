// Content-Length framing: header parsing, resynchronisation and bounded bodies.
#include "server/lsp/transport/frame_reader.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>
#include <string_view>

#include "core/text_match.hpp"
#include "platform/log.hpp"

namespace orvane::server::lsp::transport {

namespace {

constexpr std::string_view kFrameReaderTarget = "orvane_lsp::lsp::transport";

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A header line starts with a field name: token characters up to the colon.
bool starts_with_token(std::string_view line) {
  const auto colon = line.find(':');
  if (colon == std::string_view::npos || colon == 0) return colon == std::string_view::npos;
  for (std::size_t i = 0; i < colon; ++i) {
    const char c = line[i];
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '_' || c == ' ' || c == '\t';
    if (!ok) return false;
  }
  return true;
}

std::size_t find_content_length(std::string_view line) {
  constexpr std::string_view needle = "content-length:";
  if (line.size() < needle.size()) return std::string_view::npos;
  for (std::size_t i = 0; i + needle.size() <= line.size(); ++i) {
    if (core::ascii_iequals(line.substr(i, needle.size()), needle)) return i;
  }
  return std::string_view::npos;
}

}  // namespace

FrameReader::FrameReader(int fd, int stop_fd) : fd_(fd), stop_fd_(stop_fd), buffer_(64 * 1024) {}

bool FrameReader::fill() {
  if (eof_) return false;
  if (begin_ == end_) begin_ = end_ = 0;
  if (end_ == buffer_.size()) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  for (;;) {
    pollfd fds[2] = {{fd_, POLLIN, 0}, {stop_fd_, POLLIN, 0}};
    const int nfds = stop_fd_ >= 0 ? 2 : 1;
    const int r = ::poll(fds, nfds, -1);
    if (r < 0) {
      if (errno == EINTR) continue;
      eof_ = true;
      return false;
    }
    if (nfds == 2 && fds[1].revents != 0) {
      eof_ = true;
      return false;
    }
    if (fds[0].revents == 0) continue;
    const ssize_t n = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      eof_ = true;
      return false;
    }
    if (n == 0) {
      eof_ = true;
      return false;
    }
    end_ += static_cast<std::size_t>(n);
    return true;
  }
}

bool FrameReader::read_line(std::string& line, bool& too_long) {
  line.clear();
  too_long = false;
  for (;;) {
    const char* start = buffer_.data() + begin_;
    const void* nl = std::memchr(start, '\n', end_ - begin_);
    const std::size_t avail = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - start)
                                 : end_ - begin_;
    line.append(start, avail);
    if (line.size() > kMaxHeaderLine) {
      // Keep the tail: a header that garbage ran into is still found there.
      line.erase(0, line.size() - kMaxHeaderLine);
      too_long = true;
    }
    if (nl) {
      begin_ += avail + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
    begin_ = end_;
    if (!fill()) return false;
  }
}

bool FrameReader::skip_to_blank_line() {
  std::string line;
  bool too_long = false;
  for (;;) {
    if (!read_line(line, too_long)) return false;
    if (line.empty() && !too_long) return true;
  }
}

bool FrameReader::read_exact(std::size_t n, std::string& out) {
  out.clear();
  out.reserve(n);
  while (out.size() < n) {
    if (begin_ == end_ && !fill()) return false;
    const std::size_t take = std::min(n - out.size(), end_ - begin_);
    out.append(buffer_.data() + begin_, take);
    begin_ += take;
  }
  return true;
}

Frame FrameReader::next() {
  std::string line;
  bool too_long = false;
  // Blank lines between messages are tolerated.
  do {
    if (!read_line(line, too_long)) return Frame{};
  } while (line.empty() && !too_long);

  bool has_length = false;
  std::size_t length = 0;
  std::string problem;
  // The block so far holds a line that is no header at all.
  bool unreadable = false;
  // The text of a Content-Length too large for any length.
  std::optional<std::string> unrepresentable;
  auto note = [&](const char* what) {
    if (problem.empty()) problem = what;
  };
  auto note_unreadable = [&](const char* what) {
    note(what);
    unreadable = true;
  };
  for (;;) {
    if (too_long && find_content_length(line) == std::string_view::npos) {
      note_unreadable("a header line is too long");
    } else if (line.empty()) {
      break;
    } else {
      std::string_view header = line;
      if (too_long || !starts_with_token(header)) {
        // Leftovers of a broken message run into the next header: resynchronise on it.
        const auto at = find_content_length(header);
        if (at == std::string_view::npos) {
          note_unreadable("a header line is not readable");
          header = {};
        } else {
          if (at > 0 || too_long) platform::log_warn(kFrameReaderTarget, "skipped unreadable bytes before a message header");
          header.remove_prefix(at);
        }
      }
      const auto colon = header.find(':');
      if (header.empty()) {
        // already noted
      } else if (colon == std::string_view::npos) {
        note_unreadable("a header line has no colon");
      } else {
        const std::string_view name = trim(header.substr(0, colon));
        const std::string_view value = trim(header.substr(colon + 1));
        if (core::ascii_iequals(name, "Content-Length")) {
          if (unreadable) {
            // Stray lines before a header are not part of its message: a new block starts here.
            platform::log_warn(kFrameReaderTarget, "skipped unreadable bytes before a message header");
            has_length = false;
            unrepresentable.reset();
            problem.clear();
            unreadable = false;
          }
          std::size_t n = 0;
          const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
          if (ec == std::errc::result_out_of_range && end == value.data() + value.size()) {
            unrepresentable = std::string(value);
          } else if (value.empty() || ec != std::errc() || end != value.data() + value.size()) {
            note("Content-Length is not a number");
          } else if ((has_length && length != n) || unrepresentable) {
            note("Content-Length is given twice");
          } else {
            has_length = true;
            length = n;
          }
        }
      }
    }
    if (!read_line(line, too_long)) return Frame{};
  }

  if ((unrepresentable || (has_length && length > kMaxBodyBytes)) && problem.empty()) {
    // Skipping the body would wait for bytes a client may never send, and no later message
    // can be found without skipping it: every length above the limit ends the input alike.
    constexpr std::size_t kShown = 40;
    const std::string value = unrepresentable ? *unrepresentable : std::to_string(length);
    std::string shown = value.substr(0, kShown);
    if (value.size() > kShown) shown += "...";
    eof_ = true;
    return Frame{Frame::Kind::Lost, {},
                 "the `Content-Length` header's value " + shown + " is more than the server reads (" +
                     std::to_string(kMaxBodyBytes) + " bytes); the rest of the input cannot be read"};
  }
  if (!problem.empty() || !has_length) {
    return Frame{Frame::Kind::BadHeader, {}, problem.empty() ? "the header has no Content-Length" : problem};
  }
  Frame f{Frame::Kind::Body, {}, {}};
  if (!read_exact(length, f.body)) return Frame{};
  return f;
}

}  // namespace orvane::server::lsp::transport
