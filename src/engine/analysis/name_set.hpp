// NameSet: a small open-addressed set of borrowed names for one walk's seen-name tests.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace orvane::engine::analysis {

// Linear probing over a power-of-two table, grown at half full. The names are views: the
// strings they view outlive the set. Lookups are the hot path of hierarchy walks, where a
// node-based set paid an allocation per name.
class NameSet {
 public:
  bool contains(std::string_view name) const {
    if (size_ == 0) return false;
    for (std::size_t i = slot_of(name);; i = (i + 1) & mask()) {
      const Slot& s = slots_[i];
      if (!s.used) return false;
      if (s.name == name) return true;
    }
  }

  // True when the name was not there before.
  bool insert(std::string_view name) {
    if ((size_ + 1) * 2 > slots_.size()) grow();
    for (std::size_t i = slot_of(name);; i = (i + 1) & mask()) {
      Slot& s = slots_[i];
      if (!s.used) {
        s = Slot{name, true};
        ++size_;
        return true;
      }
      if (s.name == name) return false;
    }
  }

  std::size_t size() const noexcept { return size_; }

 private:
  struct Slot {
    std::string_view name;
    bool used = false;
  };

  std::size_t mask() const noexcept { return slots_.size() - 1; }
  std::size_t slot_of(std::string_view name) const { return std::hash<std::string_view>()(name) & mask(); }

  void grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 16 : old.size() * 2, Slot{});
    size_ = 0;
    for (const Slot& s : old)
      if (s.used) insert(s.name);
  }

  std::vector<Slot> slots_;
  std::size_t size_ = 0;
};

}  // namespace orvane::engine::analysis
