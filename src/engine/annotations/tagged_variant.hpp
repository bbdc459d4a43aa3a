// A closed set of record variants whose variant index is a named kind: the base of the annotation records.
#pragma once

#include <type_traits>
#include <utility>
#include <variant>

namespace orvane::engine::annotations {

// The kind is the variant index, which records that are stored keep fixed. Copies are deep and
// equality is structural, as the alternatives define them.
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
  const T* as() const { return std::get_if<T>(&v_); }
  template <class T>
  T* as() { return std::get_if<T>(&v_); }

  friend bool operator==(const TaggedVariant& a, const TaggedVariant& b) { return a.v_ == b.v_; }

 private:
  Variant v_;
};

}  // namespace orvane::engine::annotations
