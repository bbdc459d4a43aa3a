// Fuzz target: any bytes read as a stub blob fail cleanly or decode to a value whose
// re-encoding decodes to the same value. The first byte picks the input: the whole
// main file, the decompressed store payload, or the body of the files blob.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/pre_globals/blob/blob_files.hpp"
#include "engine/pre_globals/blob/precomputed_stubs.hpp"
#include "engine/pre_globals/blob/sample_records.hpp"
#include "engine/pre_globals/blob/stub_blob_frames.hpp"

namespace {

using namespace orvane::engine::pre_globals::blob;
namespace samples = orvane::engine::pre_globals::blob::testing;
using samples::Bytes;

// A small budget keeps tiny compressed inputs that expand to gigabytes of work out of
// the findings; the limits themselves are the same code at any budget.
constexpr std::uint64_t FUZZ_BUDGET = 8u << 20;

enum class Input : std::uint8_t { MainFile, StorePayload, FilesBody, Count };

void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "blob fuzz: %s\n", what);
  std::abort();
}

std::optional<Bytes> encode_bundle(const PrecomputedStubs& stubs) {
  auto bytes = orvane::platform::binary::encode_record([&](Encoder& e) { Codec<PrecomputedStubs>::write(e, stubs); });
  if (!bytes.ok()) return std::nullopt;
  return std::move(bytes).value();
}

std::optional<PrecomputedStubs> decode_bundle(std::span<const std::uint8_t> payload) {
  auto stubs = orvane::platform::binary::decode_bytes(
      payload,
      [](Decoder& d) {
        PrecomputedStubs out;
        Codec<PrecomputedStubs>::read(d, out);
        return out;
      },
      FUZZ_BUDGET);
  if (!stubs.ok()) return std::nullopt;
  return std::move(stubs).value();
}

// Whatever decoded must encode, and its encoding must decode to a value that
// encodes to the very same bytes (the writer's order is fixed, so equal values
// give equal bytes).
void check_bundle(const PrecomputedStubs& decoded) {
  const std::optional<Bytes> first = encode_bundle(decoded);
  check(first.has_value(), "a decoded bundle does not encode");
  const std::optional<PrecomputedStubs> again = decode_bundle(*first);
  check(again.has_value(), "a re-encoded bundle does not decode");
  check(encode_bundle(*again) == first, "a re-encoded bundle decodes to another value");
}

void check_files(const StubFileTexts& texts) {
  std::vector<std::pair<std::string, std::string>> entries;
  for (const auto& [path, text] : texts) entries.emplace_back(path, *text);
  std::sort(entries.begin(), entries.end());
  const Bytes frame = samples::compressed(samples::files_payload(entries));
  auto again = decode_stub_file_contents(frame, FUZZ_BUDGET);
  check(again.ok(), "re-encoded stub file texts do not decode");
  check(again->size() == texts.size(), "re-encoded stub file texts lost entries");
  for (const auto& [path, text] : texts) {
    const auto it = again->find(path);
    check(it != again->end() && *it->second == *text, "re-encoded stub file texts differ");
  }
}

void write_seed(const std::filesystem::path& folder, const std::string& name, Input input, const Bytes& body) {
  Bytes seed{static_cast<std::uint8_t>(input)};
  seed.insert(seed.end(), body.begin(), body.end());
  std::ofstream(folder / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(seed.data()), static_cast<std::streamsize>(seed.size()));
}

// Seeds come from the code, so they follow the layout: the headers and empty forms,
// the golden record bytes inside a store, and a small store as the writer makes it.
void write_seeds(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  const PrecomputedStubs empty{};
  PrecomputedStubs one_of_each{};
  one_of_each.globals.exprs = orvane::engine::analysis::model::LayeredVec<orvane::engine::analysis::model::Expr>::from_list(
      samples::every_expr());
  const PrecomputedStubs full{samples::full_store(), {}};
  int n = 0;
  for (const PrecomputedStubs* stubs : {&empty, static_cast<const PrecomputedStubs*>(&one_of_each), &full}) {
    const Bytes payload = *encode_bundle(*stubs);
    write_seed(folder, "payload-" + std::to_string(n), Input::StorePayload, payload);
    write_seed(folder, "main-" + std::to_string(n), Input::MainFile, samples::main_blob(payload));
    ++n;
  }
  write_seed(folder, "header-only", Input::MainFile, Bytes(STUB_BLOB_HEADER.begin(), STUB_BLOB_HEADER.end()));
  write_seed(folder, "files-empty", Input::FilesBody, samples::compressed(Bytes(8, 0)));
  write_seed(folder, "files-two", Input::FilesBody,
             samples::compressed(samples::files_payload({{"vendor/a.lua", "---@meta\nx = 1\n"}, {"generated/b.lua", ""}})));
}

}  // namespace

// With ORVANE_BLOB_FUZZ_SEEDS set, the seeds are written to that folder first.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* folder = std::getenv("ORVANE_BLOB_FUZZ_SEEDS")) write_seeds(folder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto input = static_cast<Input>(data[0] % static_cast<std::uint8_t>(Input::Count));
  const std::span<const std::uint8_t> body(data + 1, size - 1);
  switch (input) {
    case Input::MainFile: {
      auto read = read_precomputed_stubs(body, "stubs/precomputed.bin.zst", FUZZ_BUDGET);
      if (read.ok()) {
        check_bundle(read.value());
      } else {
        check(!read.error().text().empty(), "an empty error text");
      }
      break;
    }
    case Input::StorePayload:
      if (auto decoded = decode_bundle(body)) check_bundle(*decoded);
      break;
    case Input::FilesBody:
      if (auto texts = decode_stub_file_contents(body, FUZZ_BUDGET); texts.ok()) check_files(*texts);
      break;
    case Input::Count:
      break;
  }
  return 0;
}
