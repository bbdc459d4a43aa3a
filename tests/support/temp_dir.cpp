// Temporary folders for tests.
#include "support/temp_dir.hpp"

#include <stdlib.h>

#include <fstream>
#include <stdexcept>
#include <string>

namespace orvane::test {

// Creates a uniquely named folder, lets tests fill it through write, and removes the whole tree on
// destruction. mkdtemp replaces the X characters in place, so the pattern is a mutable string and
// holds the final path afterwards.
TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "orvane_test_XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code form keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::write(const std::filesystem::path& relative, std::string_view content) const {
  const std::filesystem::path full = path_ / relative;
  std::filesystem::create_directories(full.parent_path());
  // Binary mode keeps line endings as given.
  std::ofstream out(full, std::ios::binary);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  return full;
}

}  // namespace orvane::test
