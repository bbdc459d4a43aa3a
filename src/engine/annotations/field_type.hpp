// FieldType: a class field's declared type in one word, the common plain names shared by every field.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "engine/annotations/annotation_type.hpp"

namespace orvane::engine::annotations {

// A member list holds one per field, by the hundred thousand for a big table literal. A plain
// `any`, `string`, `number`, ... (and the blank type) points at one immutable value of the
// program's, so such a field costs a word and frees nothing; any other type is a block held by
// reference count, so the fields one call declares with one type share it. It reads as a const
// AnnotationType; `edit()` gives a value of this field's own. Equality compares the types.
class FieldType {
 public:
  FieldType() noexcept : bits_(blank_bits()) {}
  FieldType(const AnnotationType& type) : bits_(bits_of(type)) {}           // NOLINT: implicit by design
  FieldType(AnnotationType&& type) : bits_(bits_of(std::move(type))) {}     // NOLINT: implicit by design
  FieldType(const FieldType& o) noexcept : bits_(o.bits_) {
    if (o.held()) o.block()->holders.fetch_add(1, std::memory_order_relaxed);
  }
  FieldType(FieldType&& o) noexcept : bits_(std::exchange(o.bits_, blank_bits())) {}
  FieldType& operator=(const FieldType& o) noexcept {
    FieldType copy(o);
    std::swap(bits_, copy.bits_);
    return *this;
  }
  FieldType& operator=(FieldType&& o) noexcept {
    FieldType taken(std::move(o));
    std::swap(bits_, taken.bits_);
    return *this;
  }
  // The new value is made before the old one goes: it may be read from it.
  FieldType& operator=(const AnnotationType& type) { return *this = FieldType(type); }
  FieldType& operator=(AnnotationType&& type) { return *this = FieldType(std::move(type)); }
  ~FieldType() {
    if (held()) release(block());
  }

  const AnnotationType& get() const noexcept {
    return held() ? block()->value : *reinterpret_cast<const AnnotationType*>(bits_);
  }
  operator const AnnotationType&() const noexcept { return get(); }  // NOLINT: implicit by design
  // A value of this field's own, copied first when it is shared.
  AnnotationType& edit();

  AnnotationKind kind() const { return get().kind(); }
  const AnnotationType::Variant& variant() const { return get().variant(); }
  template <class T>
  const T* as() const {
    return get().template as<T>();
  }
  template <class F>
  decltype(auto) visit(F&& f) const {
    return get().visit(std::forward<F>(f));
  }
  const std::string* simple_text() const { return get().simple_text(); }
  bool is_simple(std::string_view text) const { return get().is_simple(text); }
  std::string to_text() const { return get().to_text(); }
  bool mentions_name(std::string_view name) const { return get().mentions_name(name); }
  std::optional<std::string> is_one_of_names(std::span<const std::string> names) const {
    return get().is_one_of_names(names);
  }
  std::optional<std::string_view> backtick_name() const { return get().backtick_name(); }

  // Whether the type is one of the shared plain ones (tests and measurements).
  bool is_common() const noexcept { return !held(); }
  // Whether two fields hold the same block (tests and measurements).
  bool shares_with(const FieldType& o) const noexcept { return held() && bits_ == o.bits_; }

  friend bool operator==(const FieldType& a, const FieldType& b) { return a.bits_ == b.bits_ || a.get() == b.get(); }
  friend bool operator==(const FieldType& a, const AnnotationType& b) { return a.get() == b; }

 private:
  struct Block {
    std::atomic<std::uint32_t> holders{1};
    AnnotationType value;
  };
  static constexpr std::uintptr_t kHeld = 1;

  bool held() const noexcept { return (bits_ & kHeld) != 0; }
  Block* block() const noexcept { return reinterpret_cast<Block*>(bits_ & ~kHeld); }
  static std::uintptr_t blank_bits() noexcept {
    // Empty text in line: made without a block, once.
    static const AnnotationType blank;
    return reinterpret_cast<std::uintptr_t>(&blank);
  }
  // The shared value equal to the type, if there is one.
  static const AnnotationType* common_field_type(const AnnotationType& type);
  static std::uintptr_t bits_of(const AnnotationType& type);
  static std::uintptr_t bits_of(AnnotationType&& type);
  static void release(Block* block) noexcept;

  // A `const AnnotationType*` of the shared ones, or a `Block*` plus kHeld.
  std::uintptr_t bits_;
};

}  // namespace orvane::engine::annotations
