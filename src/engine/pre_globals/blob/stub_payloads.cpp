// Encoding the stub blob payloads.
#include "engine/pre_globals/blob/stub_payloads.hpp"

#include "platform/binary/encoder.hpp"

namespace orvane::engine::pre_globals::blob {

// Turns the stub file texts and the stub bundle into uncompressed payload bytes, one encode_record
// run per payload. The lambda gets the encoder and writes in a fixed order, and a refused path or
// text comes back as a failed result.
platform::Result<std::vector<std::uint8_t>> encode_stub_file_contents(const StubFileContentsTable& contents) {
  return platform::binary::encode_record([&](Encoder& e) {
    e.write_count(contents.size());
    for (const auto& [path, text] : contents) {
      e.write_path(path);
      e.write_string(text, "stub file text");
    }
  });
}

platform::Result<std::vector<std::uint8_t>> encode_stub_bundle(const PrecomputedStubs& bundle) {
  return platform::binary::encode_record([&](Encoder& e) { Codec<PrecomputedStubs>::write(e, bundle); });
}

}  // namespace orvane::engine::pre_globals::blob
