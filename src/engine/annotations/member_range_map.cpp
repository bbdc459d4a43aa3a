// The flat name-to-range map of class records.
#include "engine/annotations/member_range_map.hpp"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>

namespace orvane::engine::annotations {

namespace {

// Up to this many entries a search is a scan of the entries themselves.
constexpr std::size_t kSearchedInPlace = 8;

// A slot holds the entry's index plus one in its low 24 bits and the hash's bits 24 to 31 above,
// so a probe reads a name only when that byte matches; the home slot of a map up to 2^24 slots
// takes the bits below, so the two do not overlap. Maps too big for 24 bits keep no byte.
constexpr std::uint32_t kTaggedIndexMask = 0x00ff'ffffu;
constexpr std::size_t kTaggedLimit = kTaggedIndexMask;

bool tagged(std::size_t count) { return count < kTaggedLimit; }
std::uint32_t index_mask(std::size_t count) { return tagged(count) ? kTaggedIndexMask : ~std::uint32_t{0}; }
std::uint32_t tag_of(std::size_t hash, std::size_t count) {
  return tagged(count) ? static_cast<std::uint32_t>(hash) & ~kTaggedIndexMask : 0;
}

// From this many pairs a batch is placed in slot order.
constexpr std::size_t kPlacedInSlotOrder = 1024;
// Slot-order placement sorts by the top bits of the home slot into this many runs: few enough
// that the sort's writes, one place per run, stay in the first-level cache, and a big map's run
// of slots (a few KiB) too, so the probes within a run may go in any order. With 4,096 runs
// each write of the sort missed that cache, and a 200,000-name batch placed a fifth slower.
constexpr std::size_t kSlotRunBits = 9;
// A hash's low 32 bits, as a slot-order batch keeps them, give the home slot of at most this
// many slots and the tag above it.
constexpr std::size_t kPackedSlotLimit = std::size_t{1} << 24;
// The most name bytes a big batch reserves up front.
constexpr std::size_t kBatchNamesLimit = std::size_t{1} << 31;
// Slots cleared at least this many at a time ahead of a placement's probes.
constexpr std::size_t kClearedAhead = 1024;

// The smallest power of two that keeps `count` entries at most half full.
std::size_t slot_count_for(std::size_t count) {
  std::size_t slots = 16;
  while (slots < count * 2) slots *= 2;
  return slots;
}

// The first empty slot of the hash's probe run.
std::size_t free_slot(const syntax::TreeVector<std::uint32_t>& slots, std::size_t hash) {
  const std::size_t mask = slots.size() - 1;
  std::size_t s = hash & mask;
  while (slots[s] != 0) s = (s + 1) & mask;
  return s;
}

}  // namespace

std::size_t MemberRangeMap::linear_find(std::string_view name) const {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (name_of(entries_[i]) == name) return i;
  }
  return entries_.size();
}

std::size_t MemberRangeMap::slot_of(std::string_view name, std::size_t hash) const {
  const std::size_t count = entries_.size();
  const std::uint32_t tag = tag_of(hash, count);
  const std::uint32_t indexes = index_mask(count);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t s = hash & mask;; s = (s + 1) & mask) {
    const std::uint32_t held = slots_[s];
    if (held == 0) return s;
    if ((held & ~indexes) == tag && name_of(entries_[(held & indexes) - 1]) == name) return s;
  }
}

MemberRangeMap::const_iterator MemberRangeMap::find(std::string_view name) const {
  return iterator_at(place_of(name).entry);
}

const syntax::TextRange& MemberRangeMap::at(std::string_view name) const {
  const std::size_t found = place_of(name).entry;
  if (found == entries_.size()) throw std::out_of_range("MemberRangeMap::at");
  return entries_[found].range;
}

void MemberRangeMap::rebuild_slots(std::size_t capacity) {
  slots_.assign(slot_count_for(capacity), 0);
  const std::size_t count = entries_.size();
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t hash = name_hash(name_of(entries_[i]));
    slots_[free_slot(slots_, hash)] = tag_of(hash, count) | static_cast<std::uint32_t>(i + 1);
  }
}

MemberRangeMap::Place MemberRangeMap::place_of(std::string_view name) const {
  if (slots_.empty()) return Place{linear_find(name), 0, 0};
  const std::size_t hash = name_hash(name);
  const std::size_t slot = slot_of(name, hash);
  const std::uint32_t held = slots_[slot];
  return Place{held == 0 ? entries_.size() : (held & index_mask(entries_.size())) - 1, slot, hash};
}

// Only for a name not present, at the place found for it.
std::size_t MemberRangeMap::add(std::string_view name, syntax::TextRange range, const Place& place) {
  const std::size_t start = names_.size();
  if (!names_.empty() && name.data() >= names_.data() && name.data() < names_.data() + start) {
    // A name of this map's own text: copied within it once it has grown.
    const std::size_t from = static_cast<std::size_t>(name.data() - names_.data());
    names_.resize(start + name.size());
    std::memmove(names_.data() + start, names_.data() + from, name.size());
  } else {
    names_.insert(names_.end(), name.begin(), name.end());
  }
  entries_.push_back(Entry{static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(name.size()), range});
  const std::size_t count = entries_.size();
  if (slots_.empty()) {
    if (count > kSearchedInPlace) rebuild_slots(count);
  } else if (count * 2 > slots_.size() || count == kTaggedLimit) {
    // Also where the slots stop holding tags.
    rebuild_slots(count);
  } else {
    // The empty slot the search ended on is where the name goes.
    slots_[place.slot] = tag_of(place.hash, count) | static_cast<std::uint32_t>(count);
  }
  return count - 1;
}

syntax::TextRange& MemberRangeMap::operator[](std::string_view name) {
  const Place place = place_of(name);
  const std::size_t i = place.entry != entries_.size() ? place.entry : add(name, syntax::TextRange{}, place);
  return entries_[i].range;
}

std::pair<MemberRangeMap::const_iterator, bool> MemberRangeMap::emplace(std::string_view name,
                                                                        syntax::TextRange range) {
  const Place place = place_of(name);
  if (place.entry != entries_.size()) return {iterator_at(place.entry), false};
  const std::size_t i = add(name, range, place);
  return {iterator_at(i), true};
}

void MemberRangeMap::Batch::reserve(std::size_t count, std::size_t name_bytes) {
  entries_.reserve(count);
  if (entries_.empty() && count >= kPlacedInSlotOrder && slot_count_for(count) <= kPackedSlotLimit) {
    hashing_ = true;
    hashes_.reserve(count);
    // Entry starts are 32 bits, as are those of the map the names go into.
    if (name_bytes > names_room_ && name_bytes <= kBatchNamesLimit) {
      grow_names(name_bytes - names_size_);
    }
  }
}

void MemberRangeMap::Batch::grow_names(std::size_t more) {
  const std::size_t room = std::max({names_size_ + more, names_room_ * 2, std::size_t{64}});
  std::unique_ptr<char[]> grown = std::make_unique_for_overwrite<char[]>(room);
  if (names_size_ != 0) std::memcpy(grown.get(), names_.get(), names_size_);
  names_ = std::move(grown);
  names_room_ = room;
}

bool MemberRangeMap::place_in_slot_order(const Batch& batch) {
  const std::size_t held = entries_.size();
  const std::size_t count = batch.size();
  const std::size_t mask = slots_.size() - 1;
  // A stable counting sort of the pairs by the top bits of their home slots.
  std::size_t slot_bits = 0;
  while ((std::size_t{1} << slot_bits) < slots_.size()) ++slot_bits;
  const std::size_t run_bits = slot_bits < kSlotRunBits ? slot_bits : kSlotRunBits;
  const std::size_t shift = slot_bits - run_bits;
  // Each pair's hash's low 32 bits, as the batch kept them or hashed here, then in run order each pair's
  // home slot beside the slot value it takes, neither zeroed first: the placement then reads one
  // list straight through instead of fetching each hash back at random, and a big batch
  // writes both lists in full.
  const std::vector<Entry>& pairs = batch.entries_;
  std::unique_ptr<std::uint32_t[]> hashed_here;
  const std::uint32_t* hashes = batch.hashes_.data();
  if (batch.hashes_.size() != count) {
    hashed_here = std::make_unique_for_overwrite<std::uint32_t[]>(count);
    for (std::size_t i = 0; i < count; ++i) hashed_here[i] = static_cast<std::uint32_t>(name_hash(batch.name_of(pairs[i])));
    hashes = hashed_here.get();
  }
  std::vector<std::uint32_t> starts((std::size_t{1} << run_bits) + 1, 0);
  for (std::size_t i = 0; i < count; ++i) ++starts[((hashes[i] & mask) >> shift) + 1];
  for (std::size_t r = 1; r < starts.size(); ++r) starts[r] += starts[r - 1];
  // Only tagged maps come here, so a slot count and a slot value each fit 32 bits, and the
  // kept hash's top byte is the slot's tag.
  constexpr std::uint32_t kTagBits = ~kTaggedIndexMask;
  const std::unique_ptr<std::uint64_t[]> ordered = std::make_unique_for_overwrite<std::uint64_t[]>(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t home = hashes[i] & mask;
    const std::uint32_t value = (hashes[i] & kTagBits) | static_cast<std::uint32_t>(held + i + 1);
    ordered[starts[home >> shift]++] = std::uint64_t{value} << 32 | home;
  }
  // Slots below `cleared` hold what they should; onto an empty map none do yet. The probes run
  // forward through the slots, so clearing just ahead of them writes each slot once.
  const std::size_t size = slots_.size();
  std::size_t cleared = held == 0 ? 0 : size;
  const auto clear_through = [&](std::size_t s) {
    if (s < cleared) return;
    const std::size_t to = std::min(size, std::max(s + 1, cleared + kClearedAhead));
    std::memset(slots_.data() + cleared, 0, (to - cleared) * sizeof(std::uint32_t));
    cleared = to;
  };
  const std::uint32_t indexes = index_mask(held + count);
  for (std::size_t k = 0; k < count; ++k) {
    const std::uint32_t value = static_cast<std::uint32_t>(ordered[k] >> 32);
    const std::uint32_t tag = value & ~indexes;
    std::size_t s = static_cast<std::uint32_t>(ordered[k]);
    clear_through(s);
    for (std::uint32_t slot = slots_[s]; slot != 0; clear_through(s), slot = slots_[s]) {
      s = (s + 1) & mask;
      if ((slot & ~indexes) != tag) continue;
      const std::size_t entry = (slot & indexes) - 1;
      const std::string_view name = batch.name_of(pairs[(value & indexes) - 1 - held]);
      if ((entry < held ? name_of(entries_[entry]) : batch.name_of(pairs[entry - held])) == name) {
        rebuild_slots(held + count);
        return false;
      }
    }
    slots_[s] = value;
  }
  if (cleared < size) std::memset(slots_.data() + cleared, 0, (size - cleared) * sizeof(std::uint32_t));
  return true;
}

void MemberRangeMap::insert_or_assign_all(Batch batch) {
  const std::size_t held = entries_.size();
  const std::size_t total = held + batch.size();
  if (batch.size() >= kPlacedInSlotOrder && tagged(total) && slot_count_for(total) <= kPackedSlotLimit) {
    if (held == 0) {
      // Written in full by the placement: no clearing first.
      if (slot_count_for(total) > slots_.size()) slots_.resize(slot_count_for(total));
    } else if (slot_count_for(total) > slots_.size()) {
      rebuild_slots(total);
    }
    if (place_in_slot_order(batch)) {
      // The map keeps the names in a block of their own size, not the batch's room.
      const std::string_view names = batch.names();
      if (held == 0) {
        entries_ = std::move(batch.entries_);
        names_ = std::vector<char>(names.begin(), names.end());
      } else {
        // The batch's names follow the held ones, so its entries' starts move by their length.
        const std::uint32_t shift = static_cast<std::uint32_t>(names_.size());
        names_.insert(names_.end(), names.begin(), names.end());
        entries_.reserve(total);
        for (const Entry& e : batch.entries_) entries_.push_back(Entry{e.name_start + shift, e.name_size, e.range});
      }
      return;
    }
  }
  // Small batches, and those naming a name twice or one held already, go pair by pair.
  reserve(total);
  for (const Entry& pair : batch.entries_) {
    const std::string_view name = batch.name_of(pair);
    const Place place = place_of(name);
    if (place.entry != entries_.size()) {
      entries_[place.entry].range = pair.range;
    } else {
      add(name, pair.range, place);
    }
  }
}

void MemberRangeMap::reserve(std::size_t count) {
  entries_.reserve(count);
  if (count > kSearchedInPlace && slot_count_for(count) > slots_.size()) rebuild_slots(count);
}

void MemberRangeMap::clear() {
  entries_.clear();
  names_.clear();
  slots_.clear();
}

bool operator==(const MemberRangeMap& a, const MemberRangeMap& b) {
  if (a.size() != b.size()) return false;
  for (const auto& [name, range] : a) {
    const MemberRangeMap::const_iterator other = b.find(name);
    if (other == b.end() || !(other->second == range)) return false;
  }
  return true;
}

}  // namespace orvane::engine::annotations
