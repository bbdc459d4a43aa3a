// The stub blob files around their payloads.
#include "engine/pre_globals/blob/stub_blob_frames.hpp"

#include <fmt/format.h>
#include <zstd.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/binary/zstd_source.hpp"

namespace orvane::engine::pre_globals::blob {

namespace {

// The version line of a Git LFS pointer file up to its final version token.
static_assert(GIT_LFS_POINTER_OPENING.size() == 40);

std::uint32_t word_at(std::span<const std::uint8_t> bytes, std::size_t at) {
  return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 | std::uint32_t{bytes[at + 2]} << 16 |
         std::uint32_t{bytes[at + 3]} << 24;
}

// The payload is fed, and the compressed output grows, this much at a time.
constexpr std::size_t COMPRESS_CHUNK = 32 * 1024;

}  // namespace

bool is_git_lfs_pointer(std::span<const std::uint8_t> data) {
  return data.size() >= GIT_LFS_POINTER_OPENING.size() &&
         std::memcmp(data.data(), GIT_LFS_POINTER_OPENING.data(), GIT_LFS_POINTER_OPENING.size()) == 0;
}

StubsResult<PrecomputedStubs> read_precomputed_stubs(std::span<const std::uint8_t> file, std::string_view path,
                                                     std::uint64_t budget) {
  if (is_git_lfs_pointer(file)) return PrecomputedStubsError::lfs_pointer(std::string(path));
  if (file.size() < STUB_BLOB_HEADER.size()) {
    return PrecomputedStubsError::corrupt(fmt::format("{} bytes", file.size()));
  }
  const std::uint32_t magic = word_at(file, 0);
  const std::uint32_t version = word_at(file, 4);
  if (magic != STUB_BLOB_MAGIC_WORD || version != STUB_BLOB_VERSION) {
    return PrecomputedStubsError::version_mismatch(magic, version);
  }
  // The store is the one payload big enough for its decompression to weigh: it runs beside the decoding.
  auto bundle = platform::binary::decode_zstd_read_ahead(file.subspan(STUB_BLOB_HEADER.size()), [](Decoder& d) {
    PrecomputedStubs stubs;
    Codec<PrecomputedStubs>::read(d, stubs);
    return stubs;
  }, budget);
  if (!bundle.ok()) return PrecomputedStubsError::corrupt(bundle.failure().message);
  return std::move(bundle).value();
}

platform::Result<StubFileTexts> decode_stub_file_contents(std::span<const std::uint8_t> body, std::uint64_t budget) {
  return platform::binary::decode_zstd(body, [](Decoder& d) {
    StubFileTexts texts;
    const std::uint64_t count = d.read_count();
    texts.reserve(Decoder::reservation<StubFileTexts::value_type>(count));
    for (std::uint64_t i = 0; i < count; ++i) {
      std::string path = d.read_string();
      texts.insert_or_assign(std::move(path), std::make_shared<const std::string>(d.read_string()));
    }
    return texts;
  }, budget);
}

platform::Result<std::vector<std::uint8_t>> zstd_compress_all(std::span<const std::uint8_t> payload, int level) {
  const std::unique_ptr<ZSTD_CCtx, decltype(&ZSTD_freeCCtx)> context(ZSTD_createCCtx(), &ZSTD_freeCCtx);
  if (!context) return platform::Failure{"failed to create a zstd compression context"};
  std::size_t status = ZSTD_CCtx_setParameter(context.get(), ZSTD_c_compressionLevel, level);
  if (ZSTD_isError(status)) return platform::Failure{ZSTD_getErrorName(status)};
  std::vector<std::uint8_t> out;
  std::size_t fed = 0;
  // The payload goes in a piece at a time; each piece is drained before the next.
  for (;;) {
    const std::size_t take = std::min(COMPRESS_CHUNK, payload.size() - fed);
    const bool last = fed + take == payload.size();
    ZSTD_inBuffer in{payload.data() + fed, take, 0};
    const ZSTD_EndDirective mode = last ? ZSTD_e_end : ZSTD_e_continue;
    do {
      const std::size_t used = out.size();
      out.resize(used + COMPRESS_CHUNK);
      ZSTD_outBuffer chunk{out.data() + used, COMPRESS_CHUNK, 0};
      status = ZSTD_compressStream2(context.get(), &chunk, &in, mode);
      out.resize(used + chunk.pos);
      if (ZSTD_isError(status)) return platform::Failure{ZSTD_getErrorName(status)};
    } while (last ? status != 0 : in.pos < in.size);
    if (last) break;
    fed += take;
  }
  return out;
}

}  // namespace orvane::engine::pre_globals::blob
