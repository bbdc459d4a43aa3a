// A field made from a plain type takes the block of an equal type among its list's last fields.
#pragma once

#include <cstddef>
#include <span>
#include <utility>

#include "engine/annotations/annotation_block.hpp"
#include "engine/annotations/field_type.hpp"

namespace orvane::engine::annotations {

// The fields a class gains one by one (merged self fields, decoded records) are mostly typed
// alike in runs: an equal type a few fields back is shared rather than given a block of its own.
// The look-back is short, so a long list costs no search.
template <class Type>
FieldType field_type_like_recent(std::span<const FieldDoc> fields, Type&& type) {
  constexpr std::size_t kLookBack = 8;
  const std::size_t stop = fields.size() > kLookBack ? fields.size() - kLookBack : 0;
  for (std::size_t i = fields.size(); i > stop; --i) {
    if (fields[i - 1].typ == type) return fields[i - 1].typ;
  }
  return FieldType(std::forward<Type>(type));
}

}  // namespace orvane::engine::annotations
