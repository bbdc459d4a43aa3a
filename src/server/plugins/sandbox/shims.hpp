// The two Lua shims the sandbox holds as text: xpcall over the sandbox pcall, and sort with a
// Lua comparison so that every comparison is counted.
#pragma once

namespace orvane::server::plugins {

inline constexpr const char* kXpcallShimName = "=xpcall";
inline constexpr const char* kXpcallShim = R"(
local pcall, select, unpack = ...
local function pack(...)
    return { n = select("#", ...), ... }
end
return function(f, handler)
    local results = pack(pcall(f))
    if results[1] then
        return unpack(results, 1, results.n)
    end
    local ok, value = pcall(handler, results[2])
    if ok then
        return false, value
    end
    return false, "error in error handling"
end
)";

inline constexpr const char* kSortShimName = "=table.sort";
inline constexpr const char* kSortShim = R"(
local sort = ...
local function less(a, b)
    return a < b
end
return function(t, comp)
    if comp == nil then
        comp = less
    end
    return sort(t, comp)
end
)";

}  // namespace orvane::server::plugins
