// Running a bulk load of long-lived data with the allocator set for it.
#pragma once

#include <exception>
#include <optional>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>

namespace orvane::platform {

// While alive, the allocator is set for a bulk load: freed memory waits out the
// usual purge delay even with eager purging on (handing each piece back only to
// fault it in again costs more than the load), and fresh memory comes in large OS
// pages where the system offers them (a fault per 2 MiB, not per 4 KiB). The
// settings in force before are restored at the end. Large pages are never purged,
// so only loads whose data lives on use this. One at a time, and no
// set_eager_purge call may race it.
class BulkLoadScope {
 public:
  BulkLoadScope();
  ~BulkLoadScope();
  BulkLoadScope(const BulkLoadScope&) = delete;
  BulkLoadScope& operator=(const BulkLoadScope&) = delete;

 private:
  long delay_before_ = 0;
  bool delay_raised_ = false;
  bool bulk_set_ = false;
};

// Runs `load` inside a BulkLoadScope on a thread of its own and hands back its
// result, or rethrows what it threw. A fresh thread starts without allocator
// memory of its own, so what the load takes comes from memory set up under the
// scope, not from what the calling thread already holds in small pages. Without a
// thread to be had it runs on the caller's.
template <class F>
std::invoke_result_t<F&> run_bulk_load(F&& load) {
  using R = std::invoke_result_t<F&>;
  const BulkLoadScope scope;
  std::optional<R> result;
  std::exception_ptr failure;
  const auto body = [&] {
    try {
      result.emplace(load());
    } catch (...) {
      failure = std::current_exception();
    }
  };
  std::thread worker;
  try {
    worker = std::thread(body);
  } catch (const std::system_error&) {
    body();  // no thread to be had: the load runs here, only slower
  }
  if (worker.joinable()) worker.join();
  if (failure) std::rethrow_exception(failure);
  return std::move(*result);
}

}  // namespace orvane::platform
