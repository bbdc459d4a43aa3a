// Test helper: whether a harvested type still names a table or function of the writer
// file (an id below GLOBAL_ID_BASE), looking through every part of the type.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/ids.hpp"
#include "core/value_type.hpp"

namespace orvane::engine::analysis::deferred::testing {

// The first file-local id met, as "table 3" or "function 2"; none when the type is self-contained.
inline std::optional<std::string> first_file_local_id(const core::ValueType& type) {
  using core::TypeKind;
  switch (type.kind()) {
    case TypeKind::Table:
      if (const auto t = type.table_index(); t && !t->is_global()) return "table " + std::to_string(t->value());
      return std::nullopt;
    case TypeKind::Function:
      if (const auto f = type.function_index(); f && !f->is_global()) return "function " + std::to_string(f->value());
      return std::nullopt;
    case TypeKind::Union:
    case TypeKind::Intersection:
      for (const core::ValueType& m : type.members())
        if (auto found = first_file_local_id(m)) return found;
      return std::nullopt;
    case TypeKind::OpaqueAlias:
    case TypeKind::Secret:
    case TypeKind::CaseInsensitive:
      return first_file_local_id(type.inner());
    case TypeKind::FunctionSig: {
      const core::FunctionShape& shape = type.function_shape();
      for (const core::ShapeParam& p : shape.params)
        if (auto found = first_file_local_id(p.ty)) return found;
      for (const core::ValueType& r : shape.returns)
        if (auto found = first_file_local_id(r)) return found;
      return std::nullopt;
    }
    case TypeKind::TableShape: {
      const core::TableShape& shape = type.table_shape();
      for (const core::TableShapeField& f : shape.fields)
        if (auto found = first_file_local_id(f.type)) return found;
      if (shape.value_type)
        if (auto found = first_file_local_id(*shape.value_type)) return found;
      if (shape.key_type)
        if (auto found = first_file_local_id(*shape.key_type)) return found;
      return std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

// For EXPECT_TRUE(self_contained(type)): the failure names the id and prints the type.
inline ::testing::AssertionResult self_contained(const core::ValueType& type) {
  if (auto found = first_file_local_id(type))
    return ::testing::AssertionFailure() << "names the file's " << *found << " in " << core::to_debug_string(type);
  return ::testing::AssertionSuccess();
}

}  // namespace orvane::engine::analysis::deferred::testing
