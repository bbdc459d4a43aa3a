// BoxedTable: a hash set or map kept behind one pointer, so a table member most records leave empty costs 8 bytes, not 56.
#pragma once

#include <initializer_list>
#include <memory>
#include <type_traits>
#include <utility>

namespace orvane::core {

namespace boxed_table_detail {
// A map's `mapped_type`, for readers written against maps; a set has none.
template <class C, class = void>
struct MappedType {};
template <class C>
struct MappedType<C, std::void_t<typename C::mapped_type>> {
  using mapped_type = typename C::mapped_type;
};
}  // namespace boxed_table_detail

// Reads like the table C (const iteration, find, contains, count, at, size, == by value) and
// converts to `const C&` for interfaces that take one; the writes (insert, emplace, try_emplace,
// insert_or_assign, [], erase, clear, = table) go to the held table, allocated on the first
// write. A table never written reads as a shared empty one, and empty equals empty however it
// came about. Iterators are the table's const ones: take `edit()` to change values in place.
// Copies are deep; a moved-from table is empty.
template <class C>
class BoxedTable : public boxed_table_detail::MappedType<C> {
 public:
  using key_type = typename C::key_type;
  using value_type = typename C::value_type;
  using size_type = typename C::size_type;
  using const_iterator = typename C::const_iterator;
  using iterator = const_iterator;

  BoxedTable() noexcept = default;
  BoxedTable(C table) { assign(std::move(table)); }  // NOLINT: implicit by design
  BoxedTable(std::initializer_list<value_type> list) : BoxedTable(C(list)) {}
  BoxedTable(const BoxedTable& o) : p_(o.p_ ? std::make_unique<C>(*o.p_) : nullptr) {}
  BoxedTable(BoxedTable&&) noexcept = default;
  ~BoxedTable() = default;

  BoxedTable& operator=(const BoxedTable& o) {
    if (this != &o) p_ = o.p_ ? std::make_unique<C>(*o.p_) : nullptr;
    return *this;
  }
  BoxedTable& operator=(BoxedTable&&) noexcept = default;
  BoxedTable& operator=(C table) {
    assign(std::move(table));
    return *this;
  }
  BoxedTable& operator=(std::initializer_list<value_type> list) { return *this = C(list); }

  const C& get() const noexcept { return p_ ? *p_ : empty_table(); }
  operator const C&() const noexcept { return get(); }  // NOLINT: implicit by design
  // The table itself, allocated if absent.
  C& edit() {
    if (!p_) p_ = std::make_unique<C>();
    return *p_;
  }

  bool empty() const noexcept { return !p_ || p_->empty(); }
  size_type size() const noexcept { return p_ ? p_->size() : 0; }
  const_iterator begin() const noexcept { return get().begin(); }
  const_iterator end() const noexcept { return get().end(); }
  template <class K>
  const_iterator find(const K& key) const {
    return get().find(key);
  }
  template <class K>
  bool contains(const K& key) const {
    return p_ && p_->contains(key);
  }
  template <class K>
  size_type count(const K& key) const {
    return p_ ? p_->count(key) : 0;
  }
  template <class K>
  decltype(auto) at(const K& key) const {
    return get().at(key);
  }

  auto insert(const value_type& value) { return edit().insert(value); }
  auto insert(value_type&& value) { return edit().insert(std::move(value)); }
  template <class... A>
  decltype(auto) insert(A&&... args) {
    return edit().insert(std::forward<A>(args)...);
  }
  template <class... A>
  decltype(auto) emplace(A&&... args) {
    return edit().emplace(std::forward<A>(args)...);
  }
  template <class... A>
  decltype(auto) try_emplace(A&&... args) {
    return edit().try_emplace(std::forward<A>(args)...);
  }
  template <class... A>
  decltype(auto) insert_or_assign(A&&... args) {
    return edit().insert_or_assign(std::forward<A>(args)...);
  }
  template <class K>
  decltype(auto) operator[](K&& key) {
    return edit()[std::forward<K>(key)];
  }
  size_type erase(const key_type& key) { return p_ ? p_->erase(key) : 0; }
  void clear() noexcept { p_.reset(); }

  friend bool operator==(const BoxedTable& a, const BoxedTable& b) { return a.get() == b.get(); }
  friend bool operator==(const BoxedTable& a, const C& b) { return a.get() == b; }

 private:
  static const C& empty_table() noexcept {
    static const C empty;
    return empty;
  }
  void assign(C&& table) {
    if (table.empty()) {
      p_.reset();
    } else if (p_) {
      *p_ = std::move(table);
    } else {
      p_ = std::make_unique<C>(std::move(table));
    }
  }

  std::unique_ptr<C> p_;
};

}  // namespace orvane::core
