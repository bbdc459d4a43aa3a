// A small, locked store of tree arrays: an edited document's next parse reuses the
// arrays of its previous tree instead of faulting in fresh pages.
#include "syntax/tree_arrays.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <utility>

namespace orvane::syntax {

namespace {

// An edit keeps two trees of a document alive at once; a few slots cover a few documents.
constexpr std::size_t kSlots = 4;
constexpr std::size_t kMaxKeptBytes = std::size_t{24} << 20;

// Typical add-on Lua has about one token per 2 bytes, one node per 5 and three child
// entries per 4 bytes; the estimates lean high so that the arrays rarely grow.
struct Room {
  std::size_t source, tokens, nodes, children;
};

Room room_for(std::size_t text_size) {
  return Room{text_size, text_size / 2 + 16, text_size / 4 + 16, text_size * 3 / 4 + 16};
}

std::size_t needed_bytes(const Room& r) {
  return r.source + r.nodes * (sizeof(NodeRecord) + sizeof(SyntaxKind)) +
         r.tokens * (sizeof(TextSize) + sizeof(std::uint32_t) + sizeof(SyntaxKind)) + r.children * sizeof(ChildEntry);
}

// A kept set serves when each array holds most of the estimate (the estimate is high;
// the builder grows an array that fills up) and the set is not much bigger than needed.
bool serves(const TreeArrays& a, const Room& r, std::size_t needed_bytes) {
  const auto most = [](std::size_t n) { return n - n / 8; };
  return a.source.capacity() >= r.source && a.token_kinds.capacity() >= most(r.tokens) &&
         a.token_parents.capacity() >= most(r.tokens) && a.token_bounds.capacity() >= most(r.tokens) + 1 &&
         a.nodes.capacity() >= most(r.nodes) && a.node_kinds.capacity() >= most(r.nodes) &&
         a.children.capacity() >= most(r.children) && a.capacity_bytes() <= 2 * needed_bytes;
}

struct Slot {
  TreeArrays arrays;
  std::uint64_t age = 0;  // 0: empty
  std::size_t bytes = 0;
};

struct Store {
  std::mutex mutex;
  std::array<Slot, kSlots> slots;
  std::uint64_t clock = 0;
  std::size_t bytes = 0;
};

Store& store() {
  // Never destroyed: trees may be dropped while the process exits.
  static Store* s = new Store();
  return *s;
}

void keep_locked(Store& s, TreeArrays&& arrays, std::size_t bytes, TreeArrays& evicted) noexcept;

// Writes the first `n` elements (at most the capacity), so that their pages are mapped;
// growing a tree array leaves its elements unwritten.
template <class T>
void write_pages(TreeVector<T>& v, std::size_t n) {
  v.resize(std::min(n, v.capacity()));
  std::memset(static_cast<void*>(v.data()), 0, v.size() * sizeof(T));
}

void clear_all(TreeArrays& a) {
  a.source.clear();
  a.nodes.clear();
  a.node_kinds.clear();
  a.token_bounds.clear();
  a.token_parents.clear();
  a.token_kinds.clear();
  a.children.clear();
}

}  // namespace

std::size_t TreeArrays::capacity_bytes() const {
  return source.capacity() + nodes.capacity() * sizeof(NodeRecord) + node_kinds.capacity() * sizeof(SyntaxKind) +
         token_bounds.capacity() * sizeof(TextSize) + token_parents.capacity() * sizeof(std::uint32_t) +
         token_kinds.capacity() * sizeof(SyntaxKind) + children.capacity() * sizeof(ChildEntry);
}

TreeArrays take_tree_arrays(std::size_t text_size) {
  const Room r = room_for(text_size);
  TreeArrays out;
  if (text_size >= kRecycledTextSize) {
    const std::size_t needed = needed_bytes(r);
    Store& s = store();
    std::lock_guard lock(s.mutex);
    Slot* best = nullptr;
    for (Slot& slot : s.slots) {
      if (slot.age == 0 || !serves(slot.arrays, r, needed)) continue;
      if (best == nullptr || slot.bytes < best->bytes) best = &slot;
    }
    if (best != nullptr) {
      out = std::move(best->arrays);
      out.kept = true;
      s.bytes -= best->bytes;
      *best = Slot{};
      return out;
    }
  }
  // Slack for the source: an edited text grows a little, and its next parse should still fit.
  out.source.reserve(text_size >= kRecycledTextSize ? r.source + r.source / 16 : r.source);
  out.token_bounds.reserve(r.tokens + 1);
  out.token_parents.reserve(r.tokens);
  out.token_kinds.reserve(r.tokens);
  out.nodes.reserve(r.nodes);
  out.node_kinds.reserve(r.nodes);
  out.children.reserve(r.children);
  return out;
}

void recycle_tree_arrays(TreeArrays&& arrays) noexcept {
  if (arrays.source.capacity() < kRecycledTextSize) return;
  const std::size_t bytes = arrays.capacity_bytes();
  if (bytes > kMaxKeptBytes) return;
  clear_all(arrays);
  TreeArrays evicted;  // freed outside the lock
  Store& s = store();
  std::lock_guard lock(s.mutex);
  keep_locked(s, std::move(arrays), bytes, evicted);
}

void stock_tree_arrays(const SyntaxTree& like) {
  const std::size_t text_size = like.source().size();
  // A tree built into kept arrays hands them on when it is dropped: the next parse
  // after that one finds them, so only a tree built into fresh arrays needs a spare.
  if (text_size < kRecycledTextSize || like.kept_arrays_) return;
  const Room r = room_for(text_size);
  {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    const std::size_t needed = needed_bytes(r);
    for (const Slot& slot : s.slots) {
      if (slot.age != 0 && serves(slot.arrays, r, needed)) return;
    }
  }
  // Written up to what the model tree filled: the pages a like text's parse will write.
  TreeArrays a = take_tree_arrays(text_size);
  a.source.resize(text_size);
  write_pages(a.nodes, like.nodes().size());
  write_pages(a.node_kinds, like.nodes().size());
  write_pages(a.token_bounds, like.tokens().size() + 1);
  write_pages(a.token_parents, like.tokens().size());
  write_pages(a.token_kinds, like.tokens().size());
  write_pages(a.children, like.children().size());
  recycle_tree_arrays(std::move(a));
}

namespace {

void keep_locked(Store& s, TreeArrays&& arrays, std::size_t bytes, TreeArrays& evicted) noexcept {
  // The oldest sets make room: the newest belong to the documents being edited.
  for (;;) {
    Slot* target = nullptr;
    bool room = s.bytes + bytes <= kMaxKeptBytes;
    for (Slot& slot : s.slots) {
      if (slot.age == 0 && room) {
        target = &slot;
        break;
      }
      if (slot.age != 0 && (target == nullptr || slot.age < target->age)) target = &slot;
    }
    if (target == nullptr) return;  // unreachable: a full store has an oldest set
    if (target->age != 0) {
      s.bytes -= target->bytes;
      evicted = std::move(target->arrays);
      *target = Slot{};
      if (s.bytes + bytes > kMaxKeptBytes) continue;
    }
    target->arrays = std::move(arrays);
    target->age = ++s.clock;
    target->bytes = bytes;
    s.bytes += bytes;
    return;
  }
}

}  // namespace

void release_recycled_tree_arrays() noexcept {
  std::array<TreeArrays, kSlots> dropped;
  Store& s = store();
  std::lock_guard lock(s.mutex);
  for (std::size_t i = 0; i < kSlots; ++i) {
    dropped[i] = std::move(s.slots[i].arrays);
    s.slots[i] = Slot{};
  }
  s.bytes = 0;
}

std::size_t recycled_tree_bytes() noexcept {
  Store& s = store();
  std::lock_guard lock(s.mutex);
  return s.bytes;
}

}  // namespace orvane::syntax
