// The data slot's lookup and the counting allocator.
#include "server/plugins/lua/host_state.hpp"

#include <cstdlib>

namespace orvane::server::plugins {

HostState& host_state(lua_State* L) {
  void* ud = nullptr;
  lua_getallocf(L, &ud);
  return *static_cast<HostState*>(ud);
}

bool HostState::charge_bytes(std::size_t bytes) {
  if (bytes > limit || in_use > limit - bytes) return false;
  in_use += bytes;
  allocated_since_collect += bytes;
  return true;
}

void HostState::release_bytes(std::size_t bytes) { in_use -= bytes < in_use ? bytes : in_use; }

void* host_allocate(void* ud, void* ptr, std::size_t osize, std::size_t nsize) noexcept {
  auto* host = static_cast<HostState*>(ud);
  if (ptr == nullptr) osize = 0;
  if (nsize == 0) {
    std::free(ptr);
    host->release_bytes(osize);
    return nullptr;
  }
  if (nsize <= osize) {
    void* shrunk = std::realloc(ptr, nsize);
    host->release_bytes(osize - nsize);
    return shrunk != nullptr ? shrunk : ptr;
  }
  const std::size_t growth = nsize - osize;
  if (growth > host->limit || host->in_use > host->limit - growth) return nullptr;
  void* grown = std::realloc(ptr, nsize);
  if (grown == nullptr) return nullptr;
  host->in_use += growth;
  host->allocated_since_collect += growth;
  return grown;
}

}  // namespace orvane::server::plugins
