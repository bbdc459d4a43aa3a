// Stored form of the table records of the stub store: TableInfo with its fields
// (FieldInfo). The visibility and enumeration kind, bytes in memory, are stored as
// enumerations (u32 variant indexes below 3); the other bytes as plain bytes.
#pragma once

#include "engine/analysis/model/table_info.hpp"
#include "engine/pre_globals/blob/value_codec.hpp"

namespace orvane::engine::pre_globals::blob {

// The 20 stored fields; the members kept in memory only read back empty.
template <>
struct Codec<analysis::model::TableInfo> {
  static void write(Encoder& e, const analysis::model::TableInfo& value);
  static void read(Decoder& d, analysis::model::TableInfo& value);
};

// The 10 stored fields; the description reads back absent.
template <>
struct Codec<analysis::model::FieldInfo> {
  static void write(Encoder& e, const analysis::model::FieldInfo& value);
  static void read(Decoder& d, analysis::model::FieldInfo& value);
};

}  // namespace orvane::engine::pre_globals::blob
