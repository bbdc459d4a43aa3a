// Test helper: a record copied through its stored form. The stored fields are read
// with for_each_stored_field into a list and written back into a fresh record in the
// same order, nested records included, so unstored members come back empty.
#pragma once

#include <gtest/gtest.h>

#include <any>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/analysis/model/stored_fields.hpp"

namespace orvane::engine::analysis::testing {

using namespace model;

template <class T>
concept StoredRecord = requires { StoredFields<T>::list; };

template <class T>
T stored_value(const T& value);

template <StoredRecord R>
R stored_form_copy(const R& source) {
  std::vector<std::pair<std::string, std::any>> encoded;
  for_each_stored_field(source, [&](const char* name, const auto& field) {
    encoded.emplace_back(name, std::any(stored_value(field)));
  });
  R out{};
  std::size_t i = 0;
  for_each_stored_field(out, [&](const char* name, auto& field) {
    using F = std::remove_cvref_t<decltype(field)>;
    EXPECT_EQ(encoded.at(i).first, name) << "stored field " << i;
    field = std::any_cast<F>(std::move(encoded.at(i).second));
    ++i;
  });
  EXPECT_EQ(i, encoded.size());
  return out;
}

template <class T>
T stored_value(const T& value) {
  if constexpr (StoredRecord<T>) {
    return stored_form_copy(value);
  } else if constexpr (std::is_same_v<T, std::vector<SymbolVersion>>) {
    T out;
    for (const auto& v : value) out.push_back(stored_form_copy(v));
    return out;
  } else if constexpr (std::is_same_v<T, FieldMap>) {
    T out;
    for (const auto& [name, field] : value) out.insert_or_assign(name, stored_form_copy(field));
    return out;
  } else {
    return value;
  }
}

}  // namespace orvane::engine::analysis::testing
