// FewSet: a set kept in a short inline list until it fills, in a hash set past that.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <type_traits>

namespace orvane::core {

// Most such sets hold a few members: a hash set made and dropped per use would cost more than
// comparing them. Past `N` every member moves to `Many` (made only then), so a large set stays
// linear. `Many` is any hash set whose insert answers a bool or an (iterator, bool) pair.
template <class T, std::size_t N, class Many>
class FewSet {
 public:
  bool contains(const T& value) const {
    if (many_) return many_->contains(value);
    return std::find(few_.begin(), few_.begin() + count_, value) != few_.begin() + count_;
  }

  // False when `value` was there already.
  bool insert(const T& value) {
    if (many_) return inserted(many_->insert(value));
    if (std::find(few_.begin(), few_.begin() + count_, value) != few_.begin() + count_) return false;
    if (count_ < N) {
      few_[count_++] = value;
      return true;
    }
    many_.emplace();
    for (const T& kept : few_) many_->insert(kept);
    count_ = 0;
    return inserted(many_->insert(value));
  }

  void erase(const T& value) {
    if (many_) {
      many_->erase(value);
      return;
    }
    const auto end = few_.begin() + count_;
    const auto at = std::find(few_.begin(), end, value);
    if (at != end) *at = few_[--count_];
  }

  bool empty() const noexcept { return many_ ? many_->empty() : count_ == 0; }
  std::size_t size() const noexcept { return many_ ? many_->size() : count_; }

  // Each member once, in no promised order.
  template <class Visit>
  void for_each(const Visit& visit) const {
    if (many_) {
      for (const T& value : *many_) visit(value);
      return;
    }
    std::for_each(few_.begin(), few_.begin() + count_, visit);
  }

 private:
  template <class R>
  static bool inserted(const R& result) {
    if constexpr (std::is_same_v<R, bool>) return result;
    else return result.second;
  }

  // Only the first `count_` are read, so the list is left unset where T allows it.
  std::array<T, N> few_;
  std::size_t count_ = 0;
  std::optional<Many> many_;
};

}  // namespace orvane::core
