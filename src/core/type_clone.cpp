// Deep copies of types: every node rebuilt from the source's parts, read only.
#include "core/type_clone.hpp"

#include <utility>
#include <vector>

#include "platform/grow_stack.hpp"

namespace orvane::core {

namespace {

std::vector<ValueType> clone_list(std::span<const ValueType> types) {
  std::vector<ValueType> out;
  out.reserve(types.size());
  for (const ValueType& t : types) out.push_back(clone_deep(t));
  return out;
}

std::optional<ValueType> clone_optional(const std::optional<ValueType>& type) {
  return type ? std::optional<ValueType>(clone_deep(*type)) : std::nullopt;
}

// The source is only read: a plain copy of a node kind would take a reference on the
// shared node, which is the very write a deep copy is there to avoid.
ValueType clone_node(const ValueType& type) {
  switch (type.kind()) {
    case TypeKind::String: return ValueType::string_literal(type.text());
    case TypeKind::Union: return ValueType::union_unchecked(clone_list(type.members()));
    case TypeKind::Intersection: return ValueType::intersection(clone_list(type.members()));
    case TypeKind::TypeVariable: return ValueType::type_variable(type.text());
    case TypeKind::NumberLiteral: return ValueType::number_literal(type.text());
    case TypeKind::KeyOf: return ValueType::key_of(type.text());
    case TypeKind::OpaqueAlias: return ValueType::opaque_alias(type.text(), clone_deep(type.inner()));
    case TypeKind::Secret: return ValueType::secret(clone_deep(type.inner()));
    case TypeKind::CaseInsensitive: return ValueType::case_insensitive(clone_deep(type.inner()));
    case TypeKind::FunctionSig: return ValueType::function_sig(clone_function_shape(type.function_shape()));
    case TypeKind::TableShape: return ValueType::table_shape(clone_boxed(type.table_shape()));
    default: return type;
  }
}

// A value shares its node with itself exactly when it holds one.
bool holds_node(const ValueType& type) { return type.shares_node(type); }

// Levels walked between two stack checks: the walk's frames are small, and a check on
// every level would cost more than the counting.
constexpr std::size_t kLevelsPerStackCheck = 32;

// Adds the parts of `type` to `count`; false once it reached `limit`, where every
// loop stops, so a huge shape costs no more than a small one.
bool count_parts(const ValueType& type, std::size_t limit, std::size_t& count, std::size_t depth) {
  if (++count >= limit) return false;
  if (!holds_node(type)) return true;
  const auto step = [&] {
    const auto all = [&](const auto& items, const auto& type_of) {
      // Each item is at least one part: a long list reaches the limit without a look inside.
      if (items.size() >= limit - count) {
        count = limit;
        return false;
      }
      for (const auto& item : items) {
        if (!count_parts(type_of(item), limit, count, depth + 1)) return false;
      }
      return true;
    };
    const auto self = [](const ValueType& t) -> const ValueType& { return t; };
    switch (type.kind()) {
      case TypeKind::Union:
      case TypeKind::Intersection: return all(type.members(), self);
      case TypeKind::OpaqueAlias:
      case TypeKind::Secret:
      case TypeKind::CaseInsensitive: return count_parts(type.inner(), limit, count, depth + 1);
      case TypeKind::FunctionSig: {
        const FunctionShape& f = type.function_shape();
        return all(f.params, [](const ShapeParam& p) -> const ValueType& { return p.ty; }) && all(f.returns, self);
      }
      case TypeKind::TableShape: {
        const TableShape& s = type.table_shape();
        // A field definition is copied too, though it holds no type.
        count += s.field_defs.size();
        if (count >= limit) return false;
        return all(s.fields, [](const TableShapeField& f) -> const ValueType& { return f.type; }) &&
               (!s.key_type || count_parts(*s.key_type, limit, count, depth + 1)) &&
               (!s.value_type || count_parts(*s.value_type, limit, count, depth + 1));
      }
      default: return true;
    }
  };
  return depth % kLevelsPerStackCheck == 0 ? platform::grow_stack(step) : step();
}

}  // namespace

ValueType clone_deep(const ValueType& type) {
  if (!holds_node(type)) return type;
  return platform::grow_stack([&] { return clone_node(type); });
}

TableShape clone_boxed(const TableShape& shape) {
  TableShape out;
  out.fields.reserve(shape.fields.size());
  for (const TableShapeField& f : shape.fields) out.fields.push_back(TableShapeField{f.name, clone_deep(f.type)});
  out.field_defs = shape.field_defs;
  out.value_type = clone_optional(shape.value_type);
  out.key_type = clone_optional(shape.key_type);
  out.closed = shape.closed;
  return out;
}

FunctionShape clone_function_shape(const FunctionShape& shape) {
  FunctionShape out;
  out.params.reserve(shape.params.size());
  for (const ShapeParam& p : shape.params) out.params.push_back(ShapeParam{p.name, clone_deep(p.ty), p.optional});
  out.returns = clone_list(shape.returns);
  out.is_vararg = shape.is_vararg;
  return out;
}

std::size_t count_type_parts(const ValueType& type, std::size_t limit) {
  std::size_t count = 0;
  if (limit > 0) count_parts(type, limit, count, 1);
  return count < limit ? count : limit;
}

}  // namespace orvane::core
