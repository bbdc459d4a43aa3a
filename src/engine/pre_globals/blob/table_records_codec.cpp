// Stored form of the table records.
#include "engine/pre_globals/blob/table_records_codec.hpp"

#include <fmt/format.h>

#include <cstdint>
#include <string>

#include "engine/annotations/blob_codec/visibility_codec.hpp"
#include "engine/pre_globals/blob/stored_record.hpp"

namespace orvane::engine::pre_globals::blob {

using namespace analysis::model;

namespace {

// TableEnumKind: 0 NotEnum, 1 NumberEnum, 2 StringEnum.
constexpr std::uint32_t TABLE_ENUM_KIND_VARIANTS = TABLE_STRING_ENUM + 1;

// A byte past the enumeration would give a blob that cannot load.
void write_enum_byte(Encoder& e, std::uint8_t value, std::uint32_t variants, const char* what) {
  // Values count from zero, so the bound itself is already out: with three variants, 2 is written
  // and 3 throws.
  if (value >= variants) {
    throw platform::binary::EncodeError(fmt::format("{} byte {} is out of range", what, value));
  }
  e.write_variant(value);
}

// Relies on VISIBILITY_PROTECTED being the highest visibility value; a new one above it would be
// refused here until the bound moves.
void write_visibility(Encoder& e, std::uint8_t visibility) {
  write_enum_byte(e, visibility, VISIBILITY_PROTECTED + 1, "visibility");
}
// Reading goes through the annotations codec while writing emits the variant index directly, so
// both must keep the same numbering.
std::uint8_t read_visibility(Decoder& d) {
  return static_cast<std::uint8_t>(annotations::blob_codec::decode_visibility(d));
}

}  // namespace

// The callback takes over the two members that need a special form and returns true for them;
// false leaves a field to the general writing of stored fields.
void Codec<TableInfo>::write(Encoder& e, const TableInfo& value) {
  write_stored_fields(e, value, [&](const auto& field) {
    if (is_member(field, value.kind)) {
      write_enum_byte(e, value.kind, TABLE_ENUM_KIND_VARIANTS, "table enumeration kind");
      return true;
    }
    // Stored as a count, then name and visibility per entry, which is the order the reader takes
    // them in.
    if (is_member(field, value.field_visibility)) {
      e.write_count(value.field_visibility.size());
      for (const auto& [name, visibility] : value.field_visibility) {
        e.write_string(name, "field_visibility");
        write_visibility(e, visibility);
      }
      return true;
    }
    return false;
  });
}

// Must claim the same members as the writer. A member handled specially on one side alone would
// shift the bytes of what follows.
void Codec<TableInfo>::read(Decoder& d, TableInfo& value) {
  read_stored_fields(d, value, [&](auto& field) {
    if (is_member(field, value.kind)) {
      value.kind = static_cast<std::uint8_t>(d.read_variant(TABLE_ENUM_KIND_VARIANTS));
      return true;
    }
    if (is_member(field, value.field_visibility)) {
      // The map is not cleared first, so the record has to arrive default-made.
      const std::uint64_t count = d.read_count();
      for (std::uint64_t i = 0; i < count; ++i) {
        // The name is read in a statement of its own: C++ leaves the order of function arguments
        // open, and the name's bytes come before the visibility's.
        std::string name = d.read_string();
        value.field_visibility.insert_or_assign(name, read_visibility(d));
      }
      return true;
    }
    return false;
  });
}

// Visibility is the one member here with a special form; the other stored fields take the general
// path.
void Codec<FieldInfo>::write(Encoder& e, const FieldInfo& value) {
  write_stored_fields(e, value, [&](const auto& field) {
    if (!is_member(field, value.visibility)) return false;
    write_visibility(e, value.visibility);
    return true;
  });
}

void Codec<FieldInfo>::read(Decoder& d, FieldInfo& value) {
  read_stored_fields(d, value, [&](auto& field) {
    if (!is_member(field, value.visibility)) return false;
    value.visibility = read_visibility(d);
    return true;
  });
}

}  // namespace orvane::engine::pre_globals::blob
