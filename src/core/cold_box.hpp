// ColdBox: a group of rarely set members kept behind one pointer, read as blank while absent.
#pragma once

#include <memory>

namespace orvane::core {

// Holds a T that most owners leave blank: `get()` reads it (a shared blank T while nothing was
// edited), `edit()` allocates it on first write. Absent and a blank T compare equal, so a box
// that was edited back to blank still equals one never edited. Copies are deep; a moved-from
// box is absent.
template <class T>
class ColdBox {
 public:
  ColdBox() noexcept = default;
  ColdBox(const ColdBox& o) : p_(o.p_ ? std::make_unique<T>(*o.p_) : nullptr) {}
  ColdBox(ColdBox&&) noexcept = default;
  ~ColdBox() = default;

  ColdBox& operator=(const ColdBox& o) {
    if (this == &o) return *this;
    if (!o.p_) {
      p_.reset();
    } else if (p_) {
      *p_ = *o.p_;
    } else {
      p_ = std::make_unique<T>(*o.p_);
    }
    return *this;
  }
  ColdBox& operator=(ColdBox&&) noexcept = default;

  const T& get() const noexcept { return p_ ? *p_ : blank(); }
  T& edit() {
    if (!p_) p_ = std::make_unique<T>();
    return *p_;
  }
  bool allocated() const noexcept { return p_ != nullptr; }

  friend bool operator==(const ColdBox& a, const ColdBox& b) {
    if (a.p_ == b.p_) return true;
    return a.get() == b.get();
  }

 private:
  static const T& blank() noexcept {
    static const T value{};
    return value;
  }

  std::unique_ptr<T> p_;
};

}  // namespace orvane::core
