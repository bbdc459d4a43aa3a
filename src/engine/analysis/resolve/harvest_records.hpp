// What the harvest of a finished file says about its field writes, and the per-field
// accumulation that merges written types the way other files see them.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::resolve {

// One field write of the file as its harvest records it.
struct HarvestFieldWrite {
  TableIndex table;
  std::string class_name;
  std::string field_name;
  std::string writer_key;
  ExprId value;
  std::uint32_t range_start = 0;
  std::uint32_t range_end = 0;
  friend bool operator==(const HarvestFieldWrite&, const HarvestFieldWrite&) = default;
};

// The converted written types of one field, each under its writer key and range, in
// the order they were added.
struct FieldWriteAccumulation {
  struct Entry {
    std::string writer_key;
    std::uint32_t range_start = 0;
    std::uint32_t range_end = 0;
    core::ValueType type;
    friend bool operator==(const Entry&, const Entry&) = default;
  };
  std::vector<Entry> entries;

  void add(std::string writer_key, std::uint32_t start, std::uint32_t end, core::ValueType type) {
    entries.push_back(Entry{std::move(writer_key), start, end, std::move(type)});
  }
};

}  // namespace orvane::engine::analysis::resolve
