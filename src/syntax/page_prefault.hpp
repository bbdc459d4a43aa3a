// Faults in the fresh pages of a growing array a run at a time, ahead of its fill.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orvane::syntax {

// A first write to each fresh page costs a fault, and on virtual machines a fault costs
// more than the parse work done on that page. One call that maps a whole run is cheap.
class PagePrefault {
 public:
  // Maps the whole pages of [data, data + bytes) not mapped by earlier calls for the same
  // buffer; a new buffer (the array moved) starts over. Contents are left as they are.
  void ahead(const void* data, std::size_t bytes);

 private:
  std::uintptr_t buffer_ = 0;
  std::uintptr_t mapped_until_ = 0;  // page-aligned
};

}  // namespace orvane::syntax
