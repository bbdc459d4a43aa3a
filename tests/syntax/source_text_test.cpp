// Reading files: byte-order marks, UTF-8 repair, UTF-16 refusal and decoding, UTF-32 refusal, read errors.
#include "syntax/source_text.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "syntax/unicode.hpp"

namespace orvane::syntax {
namespace {

namespace fs = std::filesystem;

class SourceTextFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("orvane_source_text_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path write(const std::string& name, const std::string& bytes) {
    fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  fs::path dir_;
};

TEST(DecodeSource, StrictAndLossy) {
  struct Case {
    std::string bytes;
    std::optional<std::string> strict;  // none: the UTF-16 refusal
    std::string lossy;
  };
  const Case cases[] = {
      {"", "", ""},
      {"\xEF\xBB\xBF", "", ""},
      {"\xEF\xBB\xBF\xEF\xBB\xBFx", "\xEF\xBB\xBFx", "\xEF\xBB\xBFx"},
      {"\xFF", "\xEF\xBF\xBD", "\xEF\xBF\xBD"},
      {"\xFF\xFE", std::nullopt, ""},
      {"\xFF\xFE\x41", std::nullopt, "\xEF\xBF\xBD"},
      {std::string("\xFF\xFE\x41\x00", 4), std::nullopt, "A"},
      {std::string("\xFE\xFF\x00\x41", 4), std::nullopt, "A"},
      // A high surrogate before a non-surrogate, then a valid pair (U+1F600).
      {std::string("\xFF\xFE\x00\xD8\x41\x00\x3D\xD8\x00\xDE", 10), std::nullopt,
       "\xEF\xBF\xBD" "A\xF0\x9F\x98\x80"},
      // Maximal subparts: a truncated 3-byte sequence is one U+FFFD, a bad lead another.
      {"a\xE2\x82" "b\xC0\xAF", "a\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD",
       "a\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"ok \xC3\xA9", "ok \xC3\xA9", "ok \xC3\xA9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    SourceText strict = decode_source_strict(c.bytes);
    if (c.strict) {
      ASSERT_TRUE(strict.ok());
      EXPECT_EQ(strict.value(), *c.strict);
    } else {
      ASSERT_FALSE(strict.ok());
      EXPECT_EQ(strict.error().message, kUtf16TextMessage);
      EXPECT_EQ(strict.error().kind, IoErrorKind::InvalidData);
    }
    EXPECT_EQ(decode_source_lossy(c.bytes), c.lossy);
  }
}

TEST(DecodeSource, Utf32IsRefusedAsUtf32) {
  // Little-endian, whose mark begins with UTF-16's, and big-endian.
  for (const std::string bytes : {std::string("\xFF\xFE\0\0x\0\0\0", 8), std::string("\0\0\xFE\xFF\0\0\0x", 8)}) {
    SourceText strict = decode_source_strict(bytes);
    ASSERT_FALSE(strict.ok());
    EXPECT_EQ(strict.error().message, kUtf32TextMessage);
    EXPECT_EQ(strict.error().kind, IoErrorKind::InvalidData);
  }
}

TEST_F(SourceTextFiles, ReadsAndRefuses) {
  SourceText ok = read_source_file(write("a.lua", "\xEF\xBB\xBFx = 1\n"));
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(ok.value(), "x = 1\n");

  const fs::path utf16 = write("u.lua", std::string("\xFF\xFEx\0", 4));
  SourceText refused = read_source_file(utf16);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, "it is saved as UTF-16; save it as UTF-8");
  SourceText decoded = read_source_file_lossy(utf16);
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(decoded.value(), "x");

  SourceText folder = read_source_file(dir_);
  ASSERT_FALSE(folder.ok());
  EXPECT_EQ(folder.error().message, "it is not a regular file");
  EXPECT_EQ(folder.error().kind, IoErrorKind::InvalidInput);
  auto described = describe_io_error_unless_missing(dir_, folder.error());
  ASSERT_TRUE(described.has_value());
  EXPECT_EQ(described->message, "it is not a regular file");
  EXPECT_EQ(described->flag, 0);

  const fs::path missing = dir_ / "missing.lua";
  SourceText gone = read_source_file(missing);
  ASSERT_FALSE(gone.ok());
  EXPECT_EQ(gone.error().kind, IoErrorKind::NotFound);
  EXPECT_FALSE(describe_io_error_unless_missing(missing, gone.error()).has_value());

  // A dangling link: the read fails as not found, the link itself exists.
  const fs::path link = dir_ / "dangling.lua";
  fs::create_symlink(dir_ / "nowhere.lua", link);
  SourceText dangling = read_source_file(link);
  ASSERT_FALSE(dangling.ok());
  EXPECT_FALSE(describe_io_error_unless_missing(link, dangling.error()).has_value());
}

// Texts are held for the life of the workspace: a file read at the size stat gave must not
// carry the room a growth probe would add, and a file longer than stat says (procfs reports
// size 0) is still read whole.
TEST_F(SourceTextFiles, TextsKeepNoSpareRoomAndReadPastTheRecordedSize) {
  for (std::size_t size : {std::size_t{1}, std::size_t{4095}, std::size_t{4096}, std::size_t{70000}}) {
    SCOPED_TRACE(size);
    const std::string bytes(size, 'x');
    SourceText read = read_source_file(write("sized.lua", bytes));
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value(), bytes);
    EXPECT_LT(read.value().capacity(), size + 64);
  }
  // Decoding that shrinks the text (a byte-order mark dropped, a bad byte replaced by fewer
  // bytes than the reserve) keeps no spare room either.
  const std::string long_line(5000, 'y');
  for (const std::string& bytes : {"\xEF\xBB\xBF" + long_line, long_line + "\xFF"}) {
    for (bool lossy : {false, true}) {
      const fs::path path = write("decoded.lua", bytes);
      SourceText read = lossy ? read_source_file_lossy(path) : read_source_file(path);
      ASSERT_TRUE(read.ok());
      EXPECT_EQ(read.value().capacity(), read.value().size());
    }
  }
  SourceText status = read_source_file("/proc/self/status");
  ASSERT_TRUE(status.ok());
  EXPECT_NE(status.value().find("VmRSS"), std::string::npos);
}

TEST(SourceSize, FourGibibytesAreRefused) {
  EXPECT_FALSE(check_source_size(0).has_value());
  EXPECT_FALSE(check_source_size(0xFFFFFFFEull).has_value());
  auto refused = check_source_size(0x100000000ull);
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->message, kTooLargeFileMessage);
  EXPECT_TRUE(check_source_size(0xFFFFFFFFull).has_value());
}

}  // namespace
}  // namespace orvane::syntax
