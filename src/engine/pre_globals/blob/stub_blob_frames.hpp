// The two stub blob files around their payloads: `precomputed.bin.zst` is the magic
// "_ORV", the version 49 and a zstd stream of the stub bundle; `precomputed-files.bin.zst`
// is the version and a zstd stream of the map from stub path to file text. Both are
// first tested for a Git LFS pointer file.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/path_key.hpp"
#include "engine/pre_globals/blob/precomputed_stubs.hpp"
#include "engine/pre_globals/blob/stub_blob_error.hpp"
#include "platform/binary/decoder.hpp"
#include "platform/result.hpp"

namespace orvane::engine::pre_globals::blob {

inline constexpr std::string_view STUB_BLOB_FILE_NAME = "precomputed.bin.zst";
inline constexpr std::string_view STUB_FILES_BLOB_FILE_NAME = "precomputed-files.bin.zst";

// The version word of both files and the name of the folder of the stub files on disk.
inline constexpr std::uint32_t STUB_BLOB_VERSION = 49;
// "_ORV" read as a little-endian 32-bit word.
inline constexpr std::uint32_t STUB_BLOB_MAGIC_WORD = 0x56524f5f;
inline constexpr std::array<std::uint8_t, 8> STUB_BLOB_HEADER = {0x5F, 0x4F, 0x52, 0x56, STUB_BLOB_VERSION, 0, 0, 0};
inline constexpr std::array<std::uint8_t, 4> STUB_FILES_BLOB_HEADER = {STUB_BLOB_VERSION, 0, 0, 0};
inline constexpr int STUB_BLOB_COMPRESSION_LEVEL = 9;

// The stub file texts keyed by stub path; paths compare by their components.
using StubFileTexts = core::PathMap<std::shared_ptr<const std::string>>;

// The first 40 bytes are the opening of a Git LFS pointer file's version line.
// The opening of a Git LFS pointer file: its version line up to the version number.
inline constexpr std::string_view GIT_LFS_POINTER_OPENING = "version https://git-lfs.github.com/s" "pec/";

bool is_git_lfs_pointer(std::span<const std::uint8_t> data);

// The main blob's bytes (as read from `path`) to the stub bundle: the LFS test, the
// length, the header, then the store and the scan index from one zstd stream under
// one decoding budget. Whatever follows the index is never read.
StubsResult<PrecomputedStubs> read_precomputed_stubs(std::span<const std::uint8_t> file, std::string_view path,
                                                     std::uint64_t budget = platform::binary::STUB_DECODE_LIMIT);

// The files blob after its version word to the map of stub file texts (a later
// repeated path wins); a failure is the decompressor's or the decoder's text.
platform::Result<StubFileTexts> decode_stub_file_contents(std::span<const std::uint8_t> body,
                                                          std::uint64_t budget = platform::binary::STUB_DECODE_LIMIT);

// One zstd frame holding `payload`, fed to a streaming encoder at `level` 32 KiB at a time.
platform::Result<std::vector<std::uint8_t>> zstd_compress_all(std::span<const std::uint8_t> payload, int level);

}  // namespace orvane::engine::pre_globals::blob
