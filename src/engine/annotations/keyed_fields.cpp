// KeyedFields: first-seen key order with an index beside the list.
#include "engine/annotations/keyed_fields.hpp"

#include <utility>

#include "core/text_equal.hpp"

namespace orvane::engine::annotations {

KeyedFields::KeyedFields(std::vector<ScannedField> fields) : fields_(std::move(fields)) {
  if (fields_.size() > kIndexFrom) index_from(0);
}

void KeyedFields::index_from(std::size_t start) {
  for (std::size_t i = start; i < fields_.size(); ++i) {
    index_.try_emplace(fields_[i].key, static_cast<std::uint32_t>(i));  // the first entry of a key wins
  }
}

ScannedField* KeyedFields::find(std::string_view key) {
  if (fields_.size() <= kIndexFrom) {
    for (ScannedField& f : fields_) {
      if (core::same_text(f.key, key)) return &f;
    }
    return nullptr;
  }
  auto it = index_.find(key);
  return it == index_.end() ? nullptr : &fields_[it->second];
}

void KeyedFields::assign(std::string_view key, FieldValueKind kind, syntax::TextRange key_range, bool replace_range) {
  if (ScannedField* f = find(key)) {
    f->kind = std::move(kind);
    if (replace_range) f->key_range = key_range;
    return;
  }
  // A list that starts empty is one of the scan's own (constructor fields come in whole) and is
  // copied out, so room for a short list up front holds no memory past the scan.
  if (fields_.empty()) fields_.reserve(kIndexFrom);
  fields_.emplace_back(std::string(key), std::move(kind), key_range);
  if (fields_.size() == kIndexFrom + 1) {
    index_from(0);
  } else if (fields_.size() > kIndexFrom + 1) {
    index_from(fields_.size() - 1);
  }
}

}  // namespace orvane::engine::annotations
