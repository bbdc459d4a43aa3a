// The shared plain field types, and the blocks of the other ones.
#include "engine/annotations/field_type.hpp"

#include <array>

namespace orvane::engine::annotations {

namespace {

// The names most fields are typed with: a table literal's fields are `any`, and inferred and
// written field types are mostly built-in names.
constexpr std::array<std::string_view, 12> kCommonFieldTypeNames = {
    "any", "string", "number", "boolean", "table", "function", "integer", "nil", "unknown", "userdata", "true", "false",
};

// Holds the types in the order of the name array, so an index found in one is valid in the other.
struct CommonFieldTypes {
  std::array<AnnotationType, kCommonFieldTypeNames.size()> types;
  CommonFieldTypes() {
    for (std::size_t i = 0; i < types.size(); ++i) types[i] = AnnotationType::simple(std::string(kCommonFieldTypeNames[i]));
  }
};

// Built on first use and kept for the rest of the program, so fields can store plain addresses
// into it without counting holders.
const CommonFieldTypes& common_field_types() {
  static const CommonFieldTypes common;
  return common;
}

}  // namespace

// Returns null when the type needs a block of its own: it has no simple text, or its text is not
// in the list.
const AnnotationType* FieldType::common_field_type(const AnnotationType& type) {
  const std::string* text = type.simple_text();
  if (text == nullptr) return nullptr;
  if (text->empty()) return reinterpret_cast<const AnnotationType*>(blank_bits());
  for (std::size_t i = 0; i < kCommonFieldTypeNames.size(); ++i) {
    if (*text == kCommonFieldTypeNames[i]) return &common_field_types().types[i];
  }
  return nullptr;
}

std::uintptr_t FieldType::bits_of(const AnnotationType& type) {
  if (const AnnotationType* common = common_field_type(type)) return reinterpret_cast<std::uintptr_t>(common);
  // The block starts with one holder, the field being built. Its alignment leaves the lowest bit
  // of the address free for kHeld.
  return reinterpret_cast<std::uintptr_t>(new Block{{1}, type}) | kHeld;
}

std::uintptr_t FieldType::bits_of(AnnotationType&& type) {
  if (const AnnotationType* common = common_field_type(type)) return reinterpret_cast<std::uintptr_t>(common);
  return reinterpret_cast<std::uintptr_t>(new Block{{1}, std::move(type)}) | kHeld;
}

void FieldType::release(Block* block) noexcept {
  // The release half publishes this holder's writes, and the acquire half lets the last holder see
  // them all before deleting.
  if (block->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete block;
}

AnnotationType& FieldType::edit() {
  // Only a block with a single holder may be changed in place; a shared plain type is always
  // copied.
  if (!held() || block()->holders.load(std::memory_order_acquire) != 1) {
    // Copy before releasing: `get()` reads the old block, and if the allocation throws, the field
    // is unchanged.
    const std::uintptr_t own = reinterpret_cast<std::uintptr_t>(new Block{{1}, get()}) | kHeld;
    if (held()) release(block());
    bits_ = own;
  }
  return block()->value;
}

}  // namespace orvane::engine::annotations
