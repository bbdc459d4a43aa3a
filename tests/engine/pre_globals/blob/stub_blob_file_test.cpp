// Reading the two stub blob files: the Git LFS test, the length and header checks,
// damaged compressed data and payloads, and the exact texts of every failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/analysis/support/test_store_builder.hpp"
#include "engine/pre_globals/blob/analysis_records_codec.hpp"
#include "engine/pre_globals/blob/blob_files.hpp"
#include "engine/pre_globals/blob/stub_blob_frames.hpp"
#include "engine/pre_globals/blob/stub_file_contents.hpp"
#include "engine/pre_globals/blob/stub_loader.hpp"
#include "support/temp_dir.hpp"

namespace orvane::engine::pre_globals::blob::testing {
namespace {

using namespace analysis::model;
using orvane::test::hex;
using orvane::test::TempDir;
using orvane::test::to_hex;

// The opening is 40 bytes long, as the cuts at 39 and 40 bytes in the tests below show. The
// remaining text only makes the file look like a complete pointer.
const std::string LFS_POINTER = std::string(GIT_LFS_POINTER_OPENING) +
                                "v1\noid sha256:4d7a214614ab2935c943f9e0ff69d22eadbb8f32b1258daaa5e2ca24d17e2393\nsize 12345\n";

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

// A store whose one expression is the bytes `expr` (patched after encoding).
Bytes store_with_expr(const Bytes& expr) {
  PrecomputedStubs stubs{analysis::testing::TestStoreBuilder().build_value(), StubScanIndex{}};
  // `Unknown` is stored as its tag alone, so replacing four bytes replaces the whole expression.
  stubs.globals.exprs = LayeredVec<Expr>::from_list({Expr::Unknown{}});
  Bytes payload = encode_ok(stubs);
  // The pattern is the vector's count of 1 followed by tag 21, hex 15. Searching for both together
  // finds the expression list without relying on its offset in the payload.
  const Bytes unknown = hex("01 00 00 00 00 00 00 00 / 15 00 00 00");
  const auto at = std::search(payload.begin(), payload.end(), unknown.begin(), unknown.end());
  EXPECT_NE(at, payload.end());
  // Adding 8 steps over the count, which stays 1. The position is kept as a number because erasing
  // and inserting invalidate iterators into the payload.
  const auto offset = at - payload.begin() + 8;
  payload.erase(payload.begin() + offset, payload.begin() + offset + 4);
  payload.insert(payload.begin() + offset, expr.begin(), expr.end());
  return payload;
}

// Builds a `Constant` whose value type is wrapped `levels` times: each tag 15 holds another value
// type, and a final tag 0 ends the chain. One level gives 12 bytes, and 513 levels give 8 + 4 *
// 513 = 2060.
Bytes nested_secret(int levels) {
  Bytes out = hex("00 00 00 00");  // Expr::Constant
  for (int i = 0; i < levels; ++i) {
    const Bytes secret = hex("0F 00 00 00");
    out.insert(out.end(), secret.begin(), secret.end());
  }
  const Bytes any = hex("00 00 00 00");
  out.insert(out.end(), any.begin(), any.end());
  return out;
}

// Success and failure are both turned into text, so one table of cases can hold either: "read" or
// the exact error. The path passed here is the one that appears in the Git LFS message.
std::string read_text(const Bytes& file) {
  const auto read = read_precomputed_stubs(file, "stubs/precomputed.bin.zst");
  return read.ok() ? std::string("read") : read.error().text();
}

TEST(StubBlobFile, HeadersAreFixed) {
  // Four bytes of mark come first, then the version as a little-endian 32-bit number, hex 31 = 49.
  // The files blob below has the version alone.
  EXPECT_EQ(to_hex(Bytes(STUB_BLOB_HEADER.begin(), STUB_BLOB_HEADER.end())), to_hex(hex("5F 4F 52 56 31 00 00 00")));
  EXPECT_EQ(to_hex(Bytes(STUB_FILES_BLOB_HEADER.begin(), STUB_FILES_BLOB_HEADER.end())), to_hex(hex("31 00 00 00")));
  // The empty contents table is a frame holding eight zero bytes.
  EXPECT_EQ(to_hex(files_payload({})), to_hex(Bytes(8, 0)));
  // The decoder takes the compressed frame without the four-byte header, which the loader handles.
  const auto empty = decode_stub_file_contents(compressed(Bytes(8, 0)));
  ASSERT_TRUE(empty.ok()) << empty.failure().message;
  EXPECT_TRUE(empty->empty());
}

TEST(StubBlobFile, MainBlobReadErrors) {
  const std::string hint = " \u2014 run `scripts/run regenerate-stubs`";
  const Bytes good = main_blob(PrecomputedStubs{analysis::testing::TestStoreBuilder().build_value(), {}});
  // Dropping the eight header bytes leaves the compressed frame, whose own first bytes are then
  // read as the mark and version.
  const Bytes frame(good.begin() + 8, good.end());
  Bytes version_48 = good;
  // Byte 4 is the low byte of the version, so this turns 49 into 48 and leaves the mark intact.
  version_48[4] = 48;
  struct Case {
    const char* name;
    Bytes file;
    std::string text;  // exact, or a prefix when it ends in "..."
  };
  // The pointer test has to come before the header check, or a pointer file would be reported as a
  // version mismatch, as its 39-byte cut is: "vers" reads as 0x73726576 and "ion " as 544108393.
  // The patched expressions start with their variant tag, so hex 03 is a `Unary` with operator 18
  // and hex 13 a `CallReturn` whose optional last member has tag 2. An oversized count fails
  // because the input runs out, while an oversized text hits the size limit. Extra bytes after the
  // frame or the payload are ignored.
  const std::vector<Case> cases = {
      {"lfs pointer", bytes_of(LFS_POINTER),
       "stubs/precomputed.bin.zst is a Git LFS pointer file, not the WoW API stub data: it comes from a checkout "
       "made without Git LFS. Install Git LFS (https://git-lfs.com) and run `git lfs install` and then "
       "`git lfs pull` in that checkout"},
      // One byte short of the pointer's opening: an ordinary file with a foreign header.
      {"39 lfs-like bytes", bytes_of(LFS_POINTER.substr(0, 39)),
       "precomputed stubs blob version mismatch (got 0x73726576/v544108393, expected 0x56524f5f/v49)" + hint},
      {"7 bytes", Bytes(good.begin(), good.begin() + 7), "precomputed stubs blob is corrupt (7 bytes)" + hint},
      {"empty", Bytes{}, "precomputed stubs blob is corrupt (0 bytes)" + hint},
      {"version 48", version_48,
       "precomputed stubs blob version mismatch (got 0x56524f5f/v48, expected 0x56524f5f/v49)" + hint},
      {"bare zstd frame", frame, "precomputed stubs blob version mismatch (got 0xfd2fb528/v..."},
      {"cut frame", Bytes(good.begin(), good.end() - 3), "precomputed stubs blob is corrupt (io error: incomplete frame)" + hint},
      {"damaged frame", concat(Bytes(STUB_BLOB_HEADER.begin(), STUB_BLOB_HEADER.end()), bytes_of("not zstd at all")),
       "precomputed stubs blob is corrupt (io error: ..."},
      {"expr 22", main_blob(store_with_expr(hex("16 00 00 00"))),
       "precomputed stubs blob is corrupt (invalid value: integer `22`, expected variant index 0 <= i < 22)" + hint},
      {"operator 18", main_blob(store_with_expr(hex("03 00 00 00 / 12 00 00 00"))),
       "precomputed stubs blob is corrupt (invalid value: integer `18`, expected variant index 0 <= i < 18)" + hint},
      {"value type 19", main_blob(store_with_expr(hex("00 00 00 00 / 13 00 00 00"))),
       "precomputed stubs blob is corrupt (invalid value: integer `19`, expected variant index 0 <= i < 19)" + hint},
      {"option tag 2", main_blob(store_with_expr(hex("13 00 00 00 / 01 00 00 00 00 00 00 00 / 05 00 00 00 00 00 00 00 / 02"))),
       "precomputed stubs blob is corrupt (tag for enum is not valid, found 2)" + hint},
      {"bool 2", main_blob(store_with_expr(hex("0A 00 00 00 / 00 00 00 00 00 00 00 00 / 02"))),
       "precomputed stubs blob is corrupt (invalid u8 while decoding bool, expected 0 or 1, found 2)" + hint},
      {"count of 2^40", main_blob(store_with_expr(hex("14 00 00 00 / 00 00 00 00 00 01 00 00"))),
       "precomputed stubs blob is corrupt (io error: failed to fill whole buffer)" + hint},
      {"text of 2^40 bytes", main_blob(store_with_expr(hex("08 00 00 00 / 00 00 00 00 00 00 00 00 / 00 00 00 00 00 01 00 00"))),
       "precomputed stubs blob is corrupt (the size limit has been reached)" + hint},
      {"nesting 513", main_blob(store_with_expr(nested_secret(513))),
       "precomputed stubs blob is corrupt (value nesting deeper than 512 levels)" + hint},
      {"nesting 511", main_blob(store_with_expr(nested_secret(511))), "read"},
      {"trailing compressed bytes", concat(good, bytes_of("junk")), "read"},
      {"trailing payload bytes", main_blob(concat(encode_ok(PrecomputedStubs{}), Bytes(100, 7))), "read"},
  };
  for (const Case& c : cases) {
    const std::string text = read_text(c.file);
    // Some texts end in wording from the compression library or in numbers taken from the frame,
    // so only the part before the three dots is compared.
    if (c.text.ends_with("...")) {
      EXPECT_TRUE(text.starts_with(c.text.substr(0, c.text.size() - 3))) << c.name << ": " << text;
    } else {
      EXPECT_EQ(text, c.text) << c.name;
    }
  }
}

TEST(StubBlobFile, GitLfsPointerTest) {
  // The opening alone is enough; nothing after its 40 bytes is needed, and one byte fewer is no
  // longer a pointer.
  EXPECT_TRUE(is_git_lfs_pointer(bytes_of(LFS_POINTER.substr(0, 40))));
  EXPECT_FALSE(is_git_lfs_pointer(bytes_of(LFS_POINTER.substr(0, 39))));
  std::string plain_http = LFS_POINTER;
  // Erases the 's' of "https", four characters into the match. Every later byte moves up by one,
  // and the opening no longer matches.
  plain_http.erase(plain_http.find("https") + 4, 1);
  EXPECT_FALSE(is_git_lfs_pointer(bytes_of(plain_http)));
}

// The files blob written to a stubs folder and loaded, with what the loading logged.
struct FilesLoad {
  StubFileTexts texts;
  std::string log;
};
// Writes the blob under the file name that the loader looks for and captures stderr around the
// load alone, so the log holds nothing from the setup.
FilesLoad load_files_blob(const Bytes& file) {
  TempDir stubs;
  stubs.write(std::string(STUB_FILES_BLOB_FILE_NAME), std::string(file.begin(), file.end()));
  ::testing::internal::CaptureStderr();
  // The load has to finish before the captured text is fetched, since fetching it also ends the
  // capture.
  StubFileTexts texts = load_stub_file_contents_from(stubs.path());
  return {std::move(texts), ::testing::internal::GetCapturedStderr()};
}

TEST(StubBlobFile, FilesBlobLoadsOrLeavesTheTableEmpty) {
  // The same path appears twice, with another entry between. The later text replaces the earlier
  // one, so three entries give a table of two and nothing is logged.
  const FilesLoad repeated = load_files_blob(files_blob({{"vendor/a.lua", "first"}, {"vendor/b.lua", "b"}, {"vendor/a.lua", "second"}}));
  EXPECT_EQ(repeated.log, "");
  ASSERT_EQ(repeated.texts.size(), 2u);
  EXPECT_EQ(*repeated.texts.at("vendor/a.lua"), "second");

  Bytes version_48 = files_blob({{"a.lua", "x"}});
  // In this blob the version is at the very start, so byte 0 is changed here, not byte 4 as in the
  // main blob.
  version_48[0] = 48;
  struct Case {
    const char* name;
    Bytes file;
    std::string log;  // a part of the log; empty: nothing logged
  };
  // Three bytes are too short for the header and give an empty table without a message. Four bytes
  // pass the header check and then fail for lack of a frame. The cut payload announces two entries
  // but ends after the first path, "a".
  const std::vector<Case> cases = {
      {"3 bytes", hex("31 00 00"), ""},
      {"4 bytes", hex("31 00 00 00"), "Failed to decode stub file contents: io error: failed to fill whole buffer"},
      {"version 48", version_48, "Stub file contents blob version mismatch (got v48, expected v49)"},
      {"not zstd", concat(hex("31 00 00 00"), bytes_of("garbage!")), "Failed to decode stub file contents: io error: "},
      {"cut payload", concat(hex("31 00 00 00"), compressed(hex("02 00 00 00 00 00 00 00 / 01 00 00 00 00 00 00 00 / 61"))),
       "Failed to decode stub file contents: io error: failed to fill whole buffer"},
      {"lfs pointer", bytes_of(LFS_POINTER), "precomputed-files.bin.zst is a Git LFS pointer file"},
  };
  for (const Case& c : cases) {
    const FilesLoad load = load_files_blob(c.file);
    EXPECT_TRUE(load.texts.empty()) << c.name;
    // The empty case needs a check of its own, because searching for an empty text succeeds in any
    // log and would hide an unwanted message.
    if (c.log.empty()) {
      EXPECT_EQ(load.log, "") << c.name;
    } else {
      EXPECT_NE(load.log.find(c.log), std::string::npos) << c.name << ": " << load.log;
    }
  }

  // Two different failures are captured in one log: a folder that exists but lacks the file, and
  // no folder at all. Both leave the table empty.
  TempDir empty;
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(load_stub_file_contents_from(empty.path()).empty());
  EXPECT_TRUE(load_stub_file_contents_from(std::nullopt).empty());
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("Failed to read stub file contents from disk: No such file or directory"), std::string::npos) << log;
  EXPECT_NE(log.find("Stubs directory not found next to executable"), std::string::npos) << log;
}

TEST(StubBlobFile, StubFileTextsCompareByPathComponents) {
  StubFileContents contents(StubFileTexts{{"vendor/Core/a.lua", std::make_shared<const std::string>("text")}});
  // The doubled slash and the "." component do not count, so this spelling finds the entry stored
  // as "vendor/Core/a.lua". The assertion stops the test before the next line dereferences a null
  // pointer.
  ASSERT_NE(contents.get("vendor//Core/./a.lua"), nullptr);
  EXPECT_EQ(*contents.get("vendor//Core/./a.lua"), "text");
  // A path that is not in the table gives a null pointer, not an empty text.
  EXPECT_EQ(contents.get("vendor/Core/b.lua"), nullptr);
}

}  // namespace
}  // namespace orvane::engine::pre_globals::blob::testing
