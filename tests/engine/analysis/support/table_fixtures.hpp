// Test helper: field and table records written in one line.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/value_type.hpp"
#include "engine/analysis/model/table_info.hpp"

namespace orvane::engine::analysis::testing {

using namespace model;

inline FieldInfo field_of(ExprId value, std::optional<core::ValueType> type = std::nullopt) {
  FieldInfo f;
  f.value_expr = value;
  f.ty = std::move(type);
  return f;
}

// A field of that type, with that value expression when given.
inline FieldInfo field_with_type(core::ValueType type, ExprId value = ExprId()) {
  FieldInfo f;
  f.ty = std::move(type);
  f.value_expr = value;
  return f;
}

// A name, fields and parents; the trailing parts may be left out.
struct TableFixture {
  TableFixture(std::optional<std::string> name = std::nullopt,  // NOLINT: implicit by design
            std::vector<std::pair<std::string, FieldInfo>> fields = {}, std::vector<TableIndex> parents = {})
      : name(std::move(name)), fields(std::move(fields)), parents(std::move(parents)) {}
  std::optional<std::string> name;
  std::vector<std::pair<std::string, FieldInfo>> fields;
  std::vector<TableIndex> parents;
};

// A table holding keys and values of the given types.
inline TableInfo keyed_table(std::optional<core::ValueType> key, std::optional<core::ValueType> value) {
  TableInfo t;
  t.key_type = std::move(key);
  t.value_type = std::move(value);
  return t;
}

inline TableInfo table_of(TableFixture fixture) {
  TableInfo t;
  t.name = std::move(fixture.name);
  for (auto& [name, field] : fixture.fields) t.fields.insert_or_assign(name, std::move(field));
  t.parents = std::move(fixture.parents);
  return t;
}

}  // namespace orvane::engine::analysis::testing
