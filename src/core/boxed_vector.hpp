// BoxedVector: a list kept behind one pointer, so a rarely filled list member costs 8 bytes, not 24.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace orvane::core {

// Reads like std::vector<T> (iteration by pointer, size, [], push_back, = list, == by value) and
// converts to `const std::vector<T>&` for interfaces that take one. The vector is allocated only
// while the list holds something: an empty list never keeps a box, so empty equals empty. Copies
// are deep; a moved-from list is empty. Take `edit()` for the rare caller that needs the vector.
template <class T>
class BoxedVector {
 public:
  using value_type = T;
  using size_type = std::size_t;
  using iterator = T*;
  using const_iterator = const T*;

  BoxedVector() noexcept = default;
  BoxedVector(std::vector<T> v) { assign_vector(std::move(v)); }  // NOLINT: implicit by design
  BoxedVector(std::initializer_list<T> list) : BoxedVector(std::vector<T>(list)) {}
  BoxedVector(const BoxedVector& o) : p_(o.p_ ? std::make_unique<std::vector<T>>(*o.p_) : nullptr) {}
  BoxedVector(BoxedVector&&) noexcept = default;
  ~BoxedVector() = default;

  BoxedVector& operator=(const BoxedVector& o) {
    if (this != &o) p_ = o.p_ ? std::make_unique<std::vector<T>>(*o.p_) : nullptr;
    return *this;
  }
  BoxedVector& operator=(BoxedVector&&) noexcept = default;
  BoxedVector& operator=(std::vector<T> v) {
    assign_vector(std::move(v));
    return *this;
  }
  BoxedVector& operator=(std::initializer_list<T> list) { return *this = std::vector<T>(list); }

  // The vector itself, allocated if absent; an emptied one is dropped on the next copy or clear.
  std::vector<T>& edit() {
    if (!p_) p_ = std::make_unique<std::vector<T>>();
    return *p_;
  }
  const std::vector<T>& vector() const noexcept { return p_ ? *p_ : empty_vector(); }
  operator const std::vector<T>&() const noexcept { return vector(); }  // NOLINT: implicit by design
  std::vector<T> to_vector() const { return vector(); }

  bool empty() const noexcept { return !p_ || p_->empty(); }
  size_type size() const noexcept { return p_ ? p_->size() : 0; }
  T* data() noexcept { return p_ ? p_->data() : nullptr; }
  const T* data() const noexcept { return p_ ? p_->data() : nullptr; }
  T* begin() noexcept { return data(); }
  T* end() noexcept { return data() + size(); }
  const T* begin() const noexcept { return data(); }
  const T* end() const noexcept { return data() + size(); }
  const T* cbegin() const noexcept { return begin(); }
  const T* cend() const noexcept { return end(); }
  std::reverse_iterator<const T*> rbegin() const noexcept { return std::reverse_iterator<const T*>(end()); }
  std::reverse_iterator<const T*> rend() const noexcept { return std::reverse_iterator<const T*>(begin()); }
  T& operator[](size_type i) noexcept { return (*p_)[i]; }
  const T& operator[](size_type i) const noexcept { return (*p_)[i]; }
  T& at(size_type i) { return edit().at(i); }
  const T& at(size_type i) const { return vector().at(i); }
  T& front() noexcept { return p_->front(); }
  const T& front() const noexcept { return p_->front(); }
  T& back() noexcept { return p_->back(); }
  const T& back() const noexcept { return p_->back(); }

  void push_back(const T& value) { edit().push_back(value); }
  void push_back(T&& value) { edit().push_back(std::move(value)); }
  template <class... Args>
  T& emplace_back(Args&&... args) {
    return edit().emplace_back(std::forward<Args>(args)...);
  }
  void pop_back() {
    p_->pop_back();
    if (p_->empty()) p_.reset();
  }
  void clear() noexcept { p_.reset(); }
  void reserve(size_type n) {
    if (n > 0) edit().reserve(n);
  }
  void resize(size_type n) {
    if (n == 0) {
      p_.reset();
    } else {
      edit().resize(n);
    }
  }
  template <class It>
  void assign(It first, It last) {
    assign_vector(std::vector<T>(first, last));
  }
  template <class It>
  T* insert(const T* pos, It first, It last) {
    const auto at = pos - begin();
    // Nothing to insert opens no box: an empty list has none.
    if (first == last) return begin() + at;
    auto& v = edit();
    return v.data() + (v.insert(v.begin() + at, first, last) - v.begin());
  }
  T* insert(const T* pos, T value) {
    const auto at = pos - begin();
    auto& v = edit();
    return v.data() + (v.insert(v.begin() + at, std::move(value)) - v.begin());
  }
  T* erase(const T* first, const T* last) {
    if (first == last) return begin() + (first - begin());
    const auto at = first - begin();
    p_->erase(p_->begin() + at, p_->begin() + (last - begin()));
    if (p_->empty()) {
      p_.reset();
      return nullptr;
    }
    return p_->data() + at;
  }
  T* erase(const T* pos) { return erase(pos, pos + 1); }
  void shrink_to_fit() {
    if (p_) p_->shrink_to_fit();
  }

  friend bool operator==(const BoxedVector& a, const BoxedVector& b) {
    if (!a.p_ && !b.p_) return true;  // most records compared leave both empty
    return a.vector() == b.vector();
  }
  friend bool operator==(const BoxedVector& a, const std::vector<T>& b) { return a.vector() == b; }

 private:
  static const std::vector<T>& empty_vector() noexcept {
    static const std::vector<T> empty;
    return empty;
  }
  void assign_vector(std::vector<T>&& v) {
    if (v.empty()) {
      p_.reset();
    } else if (p_) {
      *p_ = std::move(v);
    } else {
      p_ = std::make_unique<std::vector<T>>(std::move(v));
    }
  }

  std::unique_ptr<std::vector<T>> p_;
};

}  // namespace orvane::core
