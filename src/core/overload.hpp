// Resolved overloads of functions and the conditions that guards establish.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <variant>
#include <vector>

#include "core/guard_condition.hpp"
#include "core/small_string.hpp"
#include "core/value_type.hpp"

namespace orvane::core {

// An annotation type as the annotation language parsed it. The core keeps and
// compares it without looking inside: the box holds any value type with ==,
// shared read-only, and two boxes are equal when they hold equal values of the
// same type.
class AnnotationTypeBox {
 public:
  AnnotationTypeBox() = default;
  template <typename T>
  explicit AnnotationTypeBox(T value) : ptr_(std::make_shared<const Model<T>>(std::move(value))) {}

  bool has_value() const noexcept { return ptr_ != nullptr; }
  // The held value, or nullptr when the box is empty or holds another type.
  template <typename T>
  const T* get() const noexcept {
    if (!ptr_ || ptr_->type() != typeid(T)) return nullptr;
    return &static_cast<const Model<T>&>(*ptr_).value;
  }

  friend bool operator==(const AnnotationTypeBox& a, const AnnotationTypeBox& b) {
    if (a.ptr_ == b.ptr_) return true;
    if (!a.ptr_ || !b.ptr_) return false;
    return a.ptr_->type() == b.ptr_->type() && a.ptr_->equals(*b.ptr_);
  }

 private:
  struct Concept {
    virtual ~Concept() = default;
    virtual const std::type_info& type() const noexcept = 0;
    virtual bool equals(const Concept& other) const = 0;
  };
  template <typename T>
  struct Model final : Concept {
    explicit Model(T v) : value(std::move(v)) {}
    const std::type_info& type() const noexcept override { return typeid(T); }
    bool equals(const Concept& other) const override {
      return value == static_cast<const Model<T>&>(other).value;
    }
    T value;
  };
  std::shared_ptr<const Concept> ptr_;
};

struct ResolvedOverloadParam {
  std::string name;
  std::optional<ValueType> typ;  // absent when the parameter has no type
  bool optional = false;
  friend bool operator==(const ResolvedOverloadParam&, const ResolvedOverloadParam&) = default;
};

struct ResolvedOverload {
  std::vector<ResolvedOverloadParam> params;
  std::vector<ValueType> returns;
  std::vector<AnnotationTypeBox> returns_raw;
  bool is_return_only = false;
  std::optional<std::string> description;
  // The last return type repeats for every further position.
  bool has_vararg_tail = false;
  bool is_vararg = false;
  std::optional<std::vector<AnnotationTypeBox>> returns_self_type_args;

  // Return i, the vararg tail past the end, else Nil.
  ValueType return_type_at(std::size_t i) const;
  friend bool operator==(const ResolvedOverload&, const ResolvedOverload&) = default;
};

// Appends the overload unless an equal one is listed (first-added order).
void add_unique_overload(std::vector<ResolvedOverload>& overloads, ResolvedOverload overload);

// Whether a return-only overload may give nil at return position i.
bool return_only_overload_may_return_nil(const std::vector<ResolvedOverload>& overloads, std::size_t i);

// A function record holding its `overloads` list.
template <typename FunctionRecord>
  requires requires(FunctionRecord& f) { f.overloads; }
void add_unique_overload(FunctionRecord& function, ResolvedOverload overload) {
  if constexpr (requires { function.overloads.edit(); }) {
    add_unique_overload(function.overloads.edit(), std::move(overload));
  } else {
    add_unique_overload(function.overloads, std::move(overload));
  }
}
template <typename FunctionRecord>
  requires requires(const FunctionRecord& f) { f.overloads; }
bool return_only_overload_may_return_nil(const FunctionRecord& function, std::size_t i) {
  return return_only_overload_may_return_nil(function.overloads, i);
}

}  // namespace orvane::core
