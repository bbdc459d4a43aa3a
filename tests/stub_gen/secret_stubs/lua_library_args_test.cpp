// The numeric-argument policies of the Lua library stubs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "stub_gen/secret_stubs/lua_library_args.hpp"
#include "support/temp_dir.hpp"

namespace orvane::stub_gen {
namespace secret_lua_library_t {

// Runs the pass that adds @secret-args lines to Lua library stubs over a temporary folder, then
// compares both the files and the log it wrote to standard error. LIBRARY_STUB is the input, with
// one function for each case, and LIBRARY_WRITTEN is the same text with three policy lines added.
// Files are read as raw bytes, so a changed line ending shows up.
std::string lua_file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Capturing has to start before the pass and end after it. GoogleTest allows one capture of
// standard error at a time, so calls to this helper can't be nested.
std::string run_lua_library_pass(const std::filesystem::path& folder) {
  testing::internal::CaptureStderr();
  write_lua_library_secret_args(folder);
  return testing::internal::GetCapturedStderr();
}

constexpr const char* LIBRARY_STUB =
    "---@param s string\n"
    "---@param x number\n"
    "---@param y number?\n"
    "---@param x integer|nil\n"
    "function string.sub(s, x, y) end\n"
    "---@param a string|number\n"
    "---@param b any\n"
    "---@param c number[]\n"
    "---@param d nil|\"x\"\n"
    "---@param e \"a\"|number\n"
    "function pick(a, b, c, d, e) end\n"
    "---@param x number\n"
    "function math.abs(x) end\n"
    "---@param x number\n"
    "function mathish(x) end\n"
    "---@param x number\n"
    "function tostring(x) end\n"
    "---@param x number\n"
    "function tonumber(x) end\n"
    "---@param x number\n"
    "---@secret-args none\n"
    "function held(x) end\n"
    "---@param x number\n"
    "\n"
    "function spaced(x) end\n"
    "---@param s string\n"
    "function strings(s) end\n"
    "function bare(x) end\n"
    "---@param x? number\n"
    "function optional(x) end";

// The new line goes directly above the function and lists parameters in the order of their @param
// lines, so the doubled x of string.sub appears twice. In pick only e qualifies: string|number,
// any, number[] and nil|"x" do not. Names starting with math, tostring and tonumber are left
// alone, mathish included. The existing policy of held stays, and the blank line cuts spaced off
// from its annotation.
constexpr const char* LIBRARY_WRITTEN =
    "---@param s string\n"
    "---@param x number\n"
    "---@param y number?\n"
    "---@param x integer|nil\n"
    "---@secret-args untainted x y x\n"
    "function string.sub(s, x, y) end\n"
    "---@param a string|number\n"
    "---@param b any\n"
    "---@param c number[]\n"
    "---@param d nil|\"x\"\n"
    "---@param e \"a\"|number\n"
    "---@secret-args untainted e\n"
    "function pick(a, b, c, d, e) end\n"
    "---@param x number\n"
    "function math.abs(x) end\n"
    "---@param x number\n"
    "function mathish(x) end\n"
    "---@param x number\n"
    "function tostring(x) end\n"
    "---@param x number\n"
    "function tonumber(x) end\n"
    "---@param x number\n"
    "---@secret-args none\n"
    "function held(x) end\n"
    "---@param x number\n"
    "\n"
    "function spaced(x) end\n"
    "---@param s string\n"
    "function strings(s) end\n"
    "function bare(x) end\n"
    "---@param x? number\n"
    "---@secret-args untainted x\n"
    "function optional(x) end";

TEST(LuaLibrarySecretArgs, GivesNumericParametersTheUntaintedPolicyOnce) {
  test::TempDir dir;
  const auto path = dir.write("Lua/string.lua", LIBRARY_STUB);
  // Nothing here takes a number, so the file is not rewritten and keeps its CRLF line ends.
  const auto plain = dir.write("Lua/plain.lua", "---@param s string\r\nfunction f(s) end\r\n");
  const std::string log = run_lua_library_pass(dir.path() / "Lua");
  EXPECT_EQ(lua_file_text(path), LIBRARY_WRITTEN);
  EXPECT_EQ(lua_file_text(plain), "---@param s string\r\nfunction f(s) end\r\n");
  // The three functions are string.sub, pick and optional.
  EXPECT_NE(log.find("  Secret values: 3 Lua library function(s) given numeric-argument policies in 1 file(s)"),
            std::string::npos)
      << log;

  // A second pass finds the policy lines already there and adds none, so running it again changes
  // nothing.
  const std::string again = run_lua_library_pass(dir.path() / "Lua");
  EXPECT_EQ(lua_file_text(path), LIBRARY_WRITTEN);
  EXPECT_NE(again.find("0 Lua library function(s) given numeric-argument policies in 0 file(s)"), std::string::npos)
      << again;
  // A missing folder gives the same zero counts and is no failure.
  const std::string missing = run_lua_library_pass(dir.path() / "missing");
  EXPECT_NE(missing.find("0 Lua library function(s) given numeric-argument policies in 0 file(s)"), std::string::npos);
}

TEST(LuaLibrarySecretArgs, CrLfFilesAreRewrittenWithLineFeedsAndUnwritableOnesWarned) {
  test::TempDir dir;
  const auto crlf = dir.write("Lua/a.lua", "---@param n number\r\nfunction f(n) end\r\n");
  // No room beside this name for the temporary file of the replacement.
  const auto locked = dir.write("Lua/" + std::string(250, 'b') + ".lua", "---@param n number\nfunction g(n) end\n");
  const std::string log = run_lua_library_pass(dir.path() / "Lua");
  // Only a file that gains a policy line is written anew, and then its lines are joined with plain
  // line feeds.
  EXPECT_EQ(lua_file_text(crlf), "---@param n number\n---@secret-args untainted n\nfunction f(n) end\n");
  EXPECT_EQ(lua_file_text(locked), "---@param n number\nfunction g(n) end\n");
  EXPECT_NE(log.find("Failed to write Lua library secret args to " + locked.string() + ": File name too long"),
            std::string::npos)
      << log;
  // The function count includes g, whose file could not be replaced, while the file count covers
  // only files that were written.
  EXPECT_NE(log.find("2 Lua library function(s) given numeric-argument policies in 1 file(s)"), std::string::npos)
      << log;
}

}  // namespace secret_lua_library_t
}  // namespace orvane::stub_gen
