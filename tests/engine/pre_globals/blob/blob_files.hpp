// Test helper: the two stub blob files built from payloads, as the writer frames them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/pre_globals/blob/precomputed_stubs.hpp"
#include "engine/pre_globals/blob/stub_blob_frames.hpp"
#include "engine/pre_globals/blob/codec_helpers.hpp"

namespace orvane::engine::pre_globals::blob::testing {

inline Bytes compressed(const Bytes& payload) {
  auto frame = zstd_compress_all(payload, STUB_BLOB_COMPRESSION_LEVEL);
  EXPECT_TRUE(frame.ok());
  return frame.ok() ? *frame : Bytes{};
}

inline Bytes concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The magic, the version and the compressed payload.
inline Bytes main_blob(const Bytes& payload) {
  return concat(Bytes(STUB_BLOB_HEADER.begin(), STUB_BLOB_HEADER.end()), compressed(payload));
}
inline Bytes main_blob(const PrecomputedStubs& stubs) { return main_blob(encode_ok(stubs)); }

// The files payload: a count, then path and text per entry, in the order given.
inline Bytes files_payload(const std::vector<std::pair<std::string, std::string>>& entries) {
  return *platform::binary::encode_record([&](Encoder& e) {
    e.write_count(entries.size());
    for (const auto& [path, text] : entries) {
      e.write_string(path, "path");
      e.write_string(text, "text");
    }
  });
}
inline Bytes files_blob(const std::vector<std::pair<std::string, std::string>>& entries) {
  return concat(Bytes(STUB_FILES_BLOB_HEADER.begin(), STUB_FILES_BLOB_HEADER.end()), compressed(files_payload(entries)));
}

}  // namespace orvane::engine::pre_globals::blob::testing
