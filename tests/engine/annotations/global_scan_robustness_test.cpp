// Hostile input through the global scan: broken annotations, huge and deeply nested files,
// many globals, fields and aliases. Every scan finishes, nothing stops, records still store.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/annotations/blob_codec/external_global_codec.hpp"
#include "engine/annotations/global_scan.hpp"
#include "engine/annotations/scan_fixture.hpp"
#include "platform/guard.hpp"

namespace orvane::engine::annotations {
namespace {

using testing::Lua;
using testing::Scanned;

// The whole scan and the dynamic patterns under the failure guard, the records stored and read back.
void scan_cleanly(const std::string& source) {
  Lua lua(source);
  GlobalCreators creators;
  creators.emplace("CreateFrame", 2);
  auto result = platform::run_guarded("global scan", [&] {
    GlobalScanResult r = scan_globals(lua.tree, 0, std::filesystem::path("x.lua"), false, false, creators);
    (void)scan_dynamic_global_patterns(lua.tree, 0);
    return r;
  });
  ASSERT_TRUE(result.ok()) << result.failure().message;
  auto bytes = blob_codec::encode_global_list_bytes(result->globals);
  ASSERT_TRUE(bytes.ok()) << bytes.failure().message;
  EXPECT_TRUE(blob_codec::decode_global_list_bytes(*bytes).ok());
}

std::string repeat(std::string_view piece, int n) {
  std::string out;
  out.reserve(piece.size() * static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}

TEST(GlobalScanRobustness, BrokenAnnotations) {
  const std::string deep_type = repeat("table<", 100) + "x" + repeat(">", 100);
  const std::string source = "---@overload fun(\n---@overload fun(x: ):\n---@param\n---@param  number\n"
                             "---@built-name 0\n---@narrows-arg 18446744073709551615\n"
                             "---@stores-into 18446744073709551616\n---@creates-global -1\n---@class\n"
                             "---@return " + deep_type + "\n---@param a " + deep_type + "\n"
                             "local function f(a) end\n---@class\nlocal E = {}\n---@type " + deep_type +
                             "\nlocal deep = x\n---@class  \nG = {}\nCreateFrame(\"Frame\", \"Made\")\n";
  scan_cleanly(source);
  Scanned s(source);
  const ExternalGlobal* f = s.at(s.state.local_function_records, "f");
  ASSERT_NE(f, nullptr);
  auto bytes = blob_codec::encode_global_list_bytes({*f});
  EXPECT_TRUE(bytes.ok()) << bytes.failure().message;
  EXPECT_EQ(s.at(s.state.local_classes, "E"), nullptr);
  EXPECT_EQ(s.at(s.state.local_classes, "G"), nullptr);
}

TEST(GlobalScanRobustness, HugeAndDeepFiles) {
  std::string one_line;
  for (int i = 0; one_line.size() < (1u << 20); ++i) {
    const std::string n = std::to_string(i);
    one_line += "local t" + n + " = {} t" + n + ".k = " + n + " local f" + n + " = Make('x') G" + n + " = t" + n + " ";
  }
  scan_cleanly(one_line);
  scan_cleanly(repeat("function f() ", 5000) + repeat("end ", 5000));
  scan_cleanly("x = " + repeat("{ a = ", 5000) + "1" + repeat(" }", 5000));
  scan_cleanly("local t = " + repeat("{ [\"k\"] = ", 5000) + "1" + repeat(" }", 5000));
}

TEST(GlobalScanRobustness, ManyGlobalsFieldsAndAliases) {
  std::string globals;
  for (int i = 0; i < 10000; ++i) globals += "G" + std::to_string(i) + " = CreateFrame(\"Frame\", \"N" + std::to_string(i) + "\")\n";
  scan_cleanly(globals);

  std::string table = "local T = {";
  for (int i = 0; i < 100000; ++i) table += "k" + std::to_string(i) + " = " + std::to_string(i) + ", ";
  table += "}\nX = T\n";
  scan_cleanly(table);

  std::string fields = "local M = {}\n";
  for (int i = 0; i < 10000; ++i) fields += "M.k" + std::to_string(i % 5000) + " = " + std::to_string(i) + "\n";
  Scanned f(fields);
  ASSERT_NE(f.at(f.state.table_field_assignments, "M"), nullptr);
  EXPECT_EQ(f.at(f.state.table_field_assignments, "M")->size(), 5000u);

  std::string aliases = "---@class Core\nlocal Core = {}\n";
  for (int i = 0; i < 10000; ++i) aliases += "local A" + std::to_string(i) + " = Core.T\n";
  Scanned a(aliases);
  EXPECT_EQ(a.state.local_path_aliases.size(), 10000u);

  Scanned mutual("local A = B.x\nlocal B = A.y\nA.z = 1\nB.w = 2\n");
  EXPECT_TRUE(mutual.state.local_path_aliases.empty());
}

}  // namespace
}  // namespace orvane::engine::annotations
