// Text sinks: reports are handed over piece by piece as they are made, so a long
// report never has to be held whole in memory.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace orvane::platform {

class TextSink {
 public:
  virtual ~TextSink() = default;
  // Takes the next piece; false once the sink cannot take more (a failed
  // write), so the producer can stop instead of making text nobody receives.
  virtual bool write(std::string_view text) = 0;
};

// Collects everything into one string (tests, small dumps).
class StringSink final : public TextSink {
 public:
  bool write(std::string_view text) override {
    text_.append(text);
    return true;
  }
  const std::string& text() const { return text_; }
  std::string take() { return std::move(text_); }

 private:
  std::string text_;
};

// Writes through a stdio stream, whose own buffer bounds what is held. The
// first failed write is kept and every later write is refused.
class FileSink final : public TextSink {
 public:
  // `name` describes the stream in the failure ("standard output").
  FileSink(std::FILE* file, std::string name) : file_(file), name_(std::move(name)) {}

  bool write(std::string_view text) override;
  // Flushes the stream; the failure of the first write or flush that failed.
  Result<void> finish();

 private:
  std::FILE* file_;
  std::string name_;
  int error_ = 0;  // errno of the first failure, 0 while none
};

}  // namespace orvane::platform
