// SharedPath: an optional file path that the records scanned from one file share, one pointer wide.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <type_traits>
#include <utility>

namespace orvane::engine::annotations {

// Reads like a const std::optional<std::filesystem::path>. Copies share one reference-counted
// block (the count is atomic: records cross threads), so a file's thousand records hold the
// path once; the path is never changed in place: assign a new one instead. Equality is by
// value, as for the optional path.
class SharedPath {
 public:
  SharedPath() noexcept = default;
  SharedPath(std::nullopt_t) noexcept {}  // NOLINT: implicit like std::optional
  SharedPath(std::filesystem::path path) : node_(new Node{1, std::move(path)}) {}  // NOLINT: implicit by design
  SharedPath(const std::optional<std::filesystem::path>& path)  // NOLINT: implicit by design
      : node_(path ? new Node{1, *path} : nullptr) {}
  SharedPath(std::optional<std::filesystem::path>&& path)  // NOLINT: implicit by design
      : node_(path ? new Node{1, std::move(*path)} : nullptr) {}
  SharedPath(const SharedPath& o) noexcept : node_(o.node_) { retain(); }
  SharedPath(SharedPath&& o) noexcept : node_(std::exchange(o.node_, nullptr)) {}
  ~SharedPath() { release(); }

  SharedPath& operator=(const SharedPath& o) noexcept {
    SharedPath(o).swap(*this);
    return *this;
  }
  SharedPath& operator=(SharedPath&& o) noexcept {
    SharedPath(std::move(o)).swap(*this);
    return *this;
  }
  SharedPath& operator=(std::nullopt_t) noexcept {
    reset();
    return *this;
  }

  // Any text or path, as the optional path took it.
  template <class U, class = std::enable_if_t<!std::is_same_v<std::remove_cvref_t<U>, SharedPath> &&
                                              !std::is_same_v<std::remove_cvref_t<U>, std::nullopt_t> &&
                                              !std::is_same_v<std::remove_cvref_t<U>, std::optional<std::filesystem::path>> &&
                                              std::is_constructible_v<std::filesystem::path, U&&>>>
  SharedPath& operator=(U&& value) {
    emplace(std::forward<U>(value));
    return *this;
  }

  template <class... Args>
  const std::filesystem::path& emplace(Args&&... args) {
    SharedPath(std::filesystem::path(std::forward<Args>(args)...)).swap(*this);
    return node_->path;
  }
  void reset() noexcept {
    release();
    node_ = nullptr;
  }
  void swap(SharedPath& o) noexcept { std::swap(node_, o.node_); }

  bool has_value() const noexcept { return node_ != nullptr; }
  explicit operator bool() const noexcept { return node_ != nullptr; }
  const std::filesystem::path& operator*() const noexcept { return node_->path; }
  const std::filesystem::path* operator->() const noexcept { return &node_->path; }
  const std::filesystem::path& value() const { return node_ ? node_->path : throw std::bad_optional_access(); }
  // A plain optional copy, for interfaces that take one.
  std::optional<std::filesystem::path> to_optional() const {
    return node_ ? std::optional<std::filesystem::path>(node_->path) : std::nullopt;
  }
  // Both hold the same block (not merely equal paths).
  bool shares_with(const SharedPath& o) const noexcept { return node_ != nullptr && node_ == o.node_; }

  friend bool operator==(const SharedPath& a, const SharedPath& b) {
    if (a.node_ == b.node_) return true;
    return a.node_ && b.node_ && a.node_->path == b.node_->path;
  }
  friend bool operator==(const SharedPath& a, std::nullopt_t) noexcept { return !a.node_; }
  friend bool operator==(const SharedPath& a, const std::filesystem::path& b) { return a.node_ && a.node_->path == b; }
  friend bool operator==(const SharedPath& a, const std::optional<std::filesystem::path>& b) {
    if (!a.node_ || !b) return !a.node_ && !b;
    return a.node_->path == *b;
  }

 private:
  struct Node {
    std::atomic<std::uint32_t> refs;
    std::filesystem::path path;
  };

  void retain() const noexcept {
    if (node_) node_->refs.fetch_add(1, std::memory_order_relaxed);
  }
  void release() noexcept {
    if (node_ && node_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete node_;
  }

  Node* node_ = nullptr;
};

}  // namespace orvane::engine::annotations
