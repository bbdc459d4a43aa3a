// The two payloads of the stub blobs as bytes, before compression: the stub file
// texts by stub path, and the stub bundle.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/pre_globals/blob/precomputed_stubs.hpp"
#include "platform/result.hpp"

namespace orvane::engine::pre_globals::blob {

// Stub path to file text, ordered by the bytes of the path, so the same files
// always give the same payload.
using StubFileContentsTable = std::map<std::string, std::string>;

// A u64 entry count, then path and text per entry in key order. A path that is
// not UTF-8 is refused ("path contains invalid UTF-8 characters").
platform::Result<std::vector<std::uint8_t>> encode_stub_file_contents(const StubFileContentsTable& contents);

// The store followed by its scan index.
platform::Result<std::vector<std::uint8_t>> encode_stub_bundle(const PrecomputedStubs& bundle);

}  // namespace orvane::engine::pre_globals::blob
