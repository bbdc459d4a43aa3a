// Whole-file writes and reads of the regeneration's stub files.
#include "stub_gen/orchestrate/generated_files.hpp"

#include <fstream>
#include <iterator>
#include <span>
#include <system_error>

#include "engine/pre_globals/blob/replace_file.hpp"
#include "platform/utf8.hpp"
#include "stub_gen/orchestrate/run_endings.hpp"

namespace orvane::stub_gen {

namespace fs = std::filesystem;

platform::Result<void> replace_text_file(const fs::path& path, std::string_view text) {
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  return engine::pre_globals::blob::replace_file(path, bytes);
}

void write_generated_stub(const fs::path& generated_dir, std::string_view name, std::string_view text) {
  platform::Result<void> written = replace_text_file(generated_dir / name, text);
  if (!written.ok()) internal_error(written.failure().message);
}

void create_generated_dir(const fs::path& generated_dir) {
  std::error_code ec;
  fs::create_directories(generated_dir, ec);
  if (ec) internal_error("failed to create " + generated_dir.string() + ": " + ec.message());
}

std::optional<std::string> read_utf8_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad() || !platform::is_valid_utf8(text)) return std::nullopt;
  return text;
}

}  // namespace orvane::stub_gen
