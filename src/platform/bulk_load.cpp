// The allocator settings of a bulk load and their restoration.
#include "platform/bulk_load.hpp"

#include "platform/memory_hooks.hpp"

namespace orvane::platform {

// Changes the allocator settings through whichever backend hooks exist and notes each change, so
// that the destructor undoes only what was done here.
BulkLoadScope::BulkLoadScope() {
  const AllocatorBackend& backend = allocator_backend();
  if (backend.get_purge_delay && backend.set_purge_delay) {
    delay_before_ = backend.get_purge_delay();
    const long usual = usual_purge_delay();
    // The delay is only ever raised: with 0 before and 10 usual it becomes 10, while 20 stays.
    if (usual > delay_before_) {
      backend.set_purge_delay(usual);
      delay_raised_ = true;
    }
  }
  if (backend.set_bulk_load) {
    backend.set_bulk_load(true);
    bulk_set_ = true;
  }
}

BulkLoadScope::~BulkLoadScope() {
  const AllocatorBackend& backend = allocator_backend();
  if (bulk_set_) backend.set_bulk_load(false);
  if (delay_raised_) backend.set_purge_delay(delay_before_);
}

}  // namespace orvane::platform
