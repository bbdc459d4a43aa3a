// KeyedFields: a table's fields in first-seen key order, found by key through an index beside the list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/annotations/external_global.hpp"
#include "engine/annotations/string_keys.hpp"

namespace orvane::engine::annotations {

// Short lists are searched in order; past a few entries an index keeps every lookup constant,
// so tables of many fields stay linear. The first entry of a key is the one found.
class KeyedFields {
 public:
  KeyedFields() = default;
  explicit KeyedFields(std::vector<ScannedField> fields);

  const std::vector<ScannedField>& fields() const { return fields_; }
  std::vector<ScannedField> take() && { return std::move(fields_); }
  bool empty() const { return fields_.empty(); }
  std::size_t size() const { return fields_.size(); }

  // The first entry with the key, or nullptr.
  ScannedField* find(std::string_view key);
  // Replaces the kind (and the range when `replace_range`) of the key's first entry, or appends.
  void assign(std::string_view key, FieldValueKind kind, syntax::TextRange key_range, bool replace_range);

  friend bool operator==(const KeyedFields& a, const KeyedFields& b) { return a.fields_ == b.fields_; }

 private:
  static constexpr std::size_t kIndexFrom = 8;
  void index_from(std::size_t start);

  std::vector<ScannedField> fields_;
  StringKeyMap<std::uint32_t> index_;  // built once the list passes kIndexFrom entries
};

}  // namespace orvane::engine::annotations
