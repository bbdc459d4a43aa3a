// A closed set of record variants whose variant index is a named kind: the base of the annotation records.
#pragma once

#include <memory>
#include <type_traits>
#include <utility>
#include <variant>

namespace orvane::engine::annotations {

// An alternative kept on the heap, so one large alternative that few values hold does not widen
// every value. Copies are deep and equality compares the values; a moved-from one holds nothing.
template <class T>
class HeapAlternative {
 public:
  HeapAlternative(const T& value) : p_(std::make_unique<T>(value)) {}       // NOLINT: implicit by design
  HeapAlternative(T&& value) : p_(std::make_unique<T>(std::move(value))) {}  // NOLINT: implicit by design
  HeapAlternative(const HeapAlternative& o) : p_(o.p_ ? std::make_unique<T>(*o.p_) : nullptr) {}
  HeapAlternative(HeapAlternative&&) noexcept = default;
  HeapAlternative& operator=(const HeapAlternative& o) {
    if (this != &o) p_ = o.p_ ? std::make_unique<T>(*o.p_) : nullptr;
    return *this;
  }
  HeapAlternative& operator=(HeapAlternative&&) noexcept = default;
  ~HeapAlternative() = default;

  T* get() noexcept { return p_.get(); }
  const T* get() const noexcept { return p_.get(); }

  friend bool operator==(const HeapAlternative& a, const HeapAlternative& b) {
    if (!a.p_ || !b.p_) return !a.p_ && !b.p_;
    return *a.p_ == *b.p_;
  }

 private:
  std::unique_ptr<T> p_;
};

// The kind is the variant index, which records that are stored keep fixed. Copies are deep and
// equality is structural, as the alternatives define them. An alternative listed as
// `HeapAlternative<T>` reads as `T` through `as<T>()` and `visit`.
template <class Kind, class... Alternatives>
class TaggedVariant {
 public:
  using Variant = std::variant<Alternatives...>;

  TaggedVariant() = default;  // the first alternative
  // The base test comes first and short-circuits: a copy of a derived record never asks
  // whether the variant is constructible, which needs every alternative complete.
  template <class T, class = std::enable_if_t<std::conjunction_v<
                         std::negation<std::is_base_of<TaggedVariant, std::decay_t<T>>>,
                         std::is_constructible<Variant, T&&>>>>
  TaggedVariant(T&& value) : v_(std::forward<T>(value)) {}  // NOLINT: implicit by design

  Kind kind() const { return static_cast<Kind>(v_.index()); }
  const Variant& variant() const { return v_; }
  Variant& variant() { return v_; }

  template <class T>
  const T* as() const {
    if constexpr (kInline<T>) {
      return std::get_if<T>(&v_);
    } else {
      const auto* boxed = std::get_if<HeapAlternative<T>>(&v_);
      return boxed ? boxed->get() : nullptr;
    }
  }
  template <class T>
  T* as() {
    if constexpr (kInline<T>) {
      return std::get_if<T>(&v_);
    } else {
      auto* boxed = std::get_if<HeapAlternative<T>>(&v_);
      return boxed ? boxed->get() : nullptr;
    }
  }

  // std::visit over the alternatives, heap-held ones passed as the value they hold.
  template <class F>
  decltype(auto) visit(F&& f) const {
    return std::visit([&](const auto& alternative) -> decltype(auto) { return f(unboxed(alternative)); }, v_);
  }

  friend bool operator==(const TaggedVariant& a, const TaggedVariant& b) { return a.v_ == b.v_; }

 private:
  template <class T>
  static constexpr bool kInline = (std::is_same_v<T, Alternatives> || ...);

  template <class T>
  static const T& unboxed(const T& value) { return value; }
  template <class T>
  static const T& unboxed(const HeapAlternative<T>& value) { return *value.get(); }

  Variant v_;
};

}  // namespace orvane::engine::annotations
