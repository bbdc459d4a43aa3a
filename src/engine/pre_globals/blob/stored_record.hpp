// The records of the analysis model are stored as their stored fields in stored
// order (for_each_stored_field); members that are not listed stay in memory only
// and read back as a default-made record leaves them.
#pragma once

#include <type_traits>

#include "engine/analysis/model/stored_fields.hpp"
#include "engine/pre_globals/blob/value_codec.hpp"

namespace orvane::engine::pre_globals::blob {

// `special(field)` may write a field itself and return true (enumerations held as bytes).
template <class Record, class Special>
void write_stored_fields(Encoder& e, const Record& record, Special&& special) {
  analysis::model::for_each_stored_field(record, [&](const char* name, const auto& field) {
    if (!special(field)) write_value(e, field, name);
  });
}
template <class Record>
void write_stored_fields(Encoder& e, const Record& record) {
  write_stored_fields(e, record, [](const auto&) { return false; });
}

// `special(field)` may read a field itself and return true.
template <class Record, class Special>
void read_stored_fields(Decoder& d, Record& record, Special&& special) {
  analysis::model::for_each_stored_field(record, [&](const char*, auto& field) {
    if (!special(field)) read_value(d, field);
  });
}
template <class Record>
void read_stored_fields(Decoder& d, Record& record) {
  read_stored_fields(d, record, [](auto&) { return false; });
}

// True when `field` is the very member `member` of `record` (a byte member stored
// as an enumeration is told from the plain bytes beside it this way).
template <class Field, class Member>
bool is_member(const Field& field, const Member& member) {
  if constexpr (std::is_same_v<std::remove_cvref_t<Field>, std::remove_cvref_t<Member>>) {
    return &field == &member;
  } else {
    return false;
  }
}

}  // namespace orvane::engine::pre_globals::blob
