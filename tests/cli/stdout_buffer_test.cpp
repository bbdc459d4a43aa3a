// The locked output buffer: pieces larger and smaller than the buffer arrive whole and in order.
#include "cli/stdout_buffer.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace orvane::cli {
namespace {

std::string read_back(std::FILE* file) {
  std::rewind(file);
  std::string out;
  char chunk[4096];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) out.append(chunk, n);
  return out;
}

TEST(LockedOutputBuffer, KeepsOrderAcrossBufferBoundaries) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  std::string expected;
  {
    LockedOutputBuffer out(file);
    // Sizes around the 8192-byte buffer: small pieces, one that fills it exactly, larger ones.
    for (std::size_t size : {1u, 8191u, 8192u, 3u, 20000u, 0u, 8190u}) {
      const std::string piece(size, static_cast<char>('a' + expected.size() % 26));
      out.write(piece);
      expected += piece;
    }
    out.release();
    out.write("after release");
  }
  EXPECT_EQ(read_back(file), expected);
  std::fclose(file);
}

}  // namespace
}  // namespace orvane::cli
