// PathText: a file path's text, interned, so the locations kept by the hundred thousand hold one word each.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/text_reads.hpp"

namespace orvane::core {

// Locations name a few thousand files a hundred thousand times, and a std::string per location
// held a copy of its file's path each. Equal texts share one copy that lives as long as the
// process (the paths a process sees are its stub files and its workspace's files), so a copy is
// a word and two paths are equal exactly when their copies are one. It reads as a std::string
// and a std::string_view, so it takes the place of a std::string member.
class PathText : public TextReads<PathText> {
 public:
  PathText() noexcept : text_(&empty_text()) {}
  // Any text a std::string_view reads, in one template so an assignment from a std::string is
  // not ambiguous between two conversions.
  template <class T, std::enable_if_t<kText<T>, int> = 0>
  PathText(const T& text) : text_(&intern(std::string_view(text))) {}  // NOLINT: implicit by design, as std::string's

  [[gnu::always_inline]] const std::string& str() const noexcept { return *text_; }
  [[gnu::always_inline]] std::string_view view() const noexcept { return *text_; }
  [[gnu::always_inline]] operator const std::string&() const noexcept { return *text_; }  // NOLINT: implicit by design
  [[gnu::always_inline]] operator std::string_view() const noexcept { return *text_; }    // NOLINT: implicit by design

  std::size_t size() const noexcept { return text_->size(); }
  bool empty() const noexcept { return text_->empty(); }
  const char* data() const noexcept { return text_->data(); }
  const char* c_str() const noexcept { return text_->c_str(); }
  void clear() noexcept { text_ = &empty_text(); }

  friend bool operator==(const PathText& a, const PathText& b) noexcept { return a.text_ == b.text_; }

 private:
  static const std::string& empty_text() noexcept;
  // The one copy of `text`, made on its first use; safe from any thread.
  static const std::string& intern(std::string_view text);

  const std::string* text_;
};

}  // namespace orvane::core

template <>
struct std::hash<orvane::core::PathText> {
  std::size_t operator()(const orvane::core::PathText& p) const noexcept {
    return std::hash<std::string_view>{}(p.view());
  }
};
