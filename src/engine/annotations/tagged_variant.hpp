// A closed set of record variants whose variant index is a named kind: the base of the annotation records.
#pragma once

#include <memory>
#include <type_traits>
#include <utility>
#include <variant>

#include "platform/shared_base.hpp"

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

// An alternative whose copies share one value until one of them is changed: a large value that
// records copy often (a table's entries) is held once. Reads through the const `get()` see the
// value, a blank T while nothing is held (empty, moved from); the other `get()` gives a value of
// this holder's own, copying a shared one first, so a change never shows through another copy.
// Equality compares the values. A T equal to a blank one is held as nothing, so costs no block.
template <class T>
class SharedAlternative {
 public:
  SharedAlternative(const T& value) : SharedAlternative(T(value)) {}  // NOLINT: implicit by design
  SharedAlternative(T&& value) {                                      // NOLINT: implicit by design
    if (!(value == blank())) held_ = platform::SharedBase<T>::make(std::move(value));
  }
  SharedAlternative(const SharedAlternative&) noexcept = default;
  // GCC takes the move of a variant that holds another alternative for a read of this pointer.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
  SharedAlternative(SharedAlternative&&) noexcept = default;
#pragma GCC diagnostic pop
  SharedAlternative& operator=(const SharedAlternative&) noexcept = default;
  SharedAlternative& operator=(SharedAlternative&&) noexcept = default;
  ~SharedAlternative() = default;

  const T* get() const noexcept { return held_.has_value() ? held_.get() : &blank(); }
  T* get() {
    if (!held_.has_value()) {
      held_ = platform::SharedBase<T>::make();
    } else if (!held_.unique()) {
      held_ = platform::SharedBase<T>::make(*held_.get());
    }
    return held_.get_mut_if_unique();
  }
  // Whether two holders hold the same block (tests and measurements).
  bool shares_with(const SharedAlternative& o) const noexcept {
    return held_.has_value() && held_.get() == o.held_.get();
  }

  friend bool operator==(const SharedAlternative& a, const SharedAlternative& b) {
    return a.held_.get() == b.held_.get() || *a.get() == *b.get();
  }

 private:
  static const T& blank() noexcept {
    static const T value{};
    return value;
  }

  platform::SharedBase<T> held_;
};

// The kind is the variant index, which records that are stored keep fixed. Copies are deep and
// equality is structural, as the alternatives define them. An alternative listed as
// `HeapAlternative<T>` or `SharedAlternative<T>` reads as `T` through `as<T>()` and `visit`.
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
      const auto* held = std::get_if<Holder<T>>(&v_);
      return held ? held->get() : nullptr;
    }
  }
  // A shared alternative is copied first when another value shares it (see SharedAlternative).
  template <class T>
  T* as() {
    if constexpr (kInline<T>) {
      return std::get_if<T>(&v_);
    } else {
      auto* held = std::get_if<Holder<T>>(&v_);
      return held ? held->get() : nullptr;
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
  // The wrapper an alternative that is not inline is listed as.
  template <class T>
  using Holder = std::conditional_t<(std::is_same_v<HeapAlternative<T>, Alternatives> || ...), HeapAlternative<T>,
                                    SharedAlternative<T>>;

  template <class T>
  static const T& unboxed(const T& value) { return value; }
  template <class T>
  static const T& unboxed(const HeapAlternative<T>& value) { return *value.get(); }
  template <class T>
  static const T& unboxed(const SharedAlternative<T>& value) { return *value.get(); }

  // Potentially overlapping, so the variant's tail padding (after its one-byte index) stays
  // free: a record that marks its variant member the same way keeps small members there.
  [[no_unique_address]] Variant v_;
};

}  // namespace orvane::engine::annotations
