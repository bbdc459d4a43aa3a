// The stub-store build over hostile stub texts: cycles, duplicates, long paths and many globals
// of one name end without a stop.
#include <gtest/gtest.h>

#include <string>

#include "engine/analysis/model/symbol_name.hpp"
#include "scanned_stubs.hpp"

namespace orvane::engine::pre_globals {
namespace {

bool has_global(const model::PreResolvedGlobals& store, std::string_view name) {
  return store.scope0_symbols.contains(model::SymbolNameRef::name(name));
}

TEST(StubBuildBadInput, HostileStubTextsBuildWithoutAStop) {
  std::string text;
  // Parents and mixins that name each other.
  text += "---@class Ping : Pong\nPing = {}\n---@class Pong : Ping\nPong = {}\n";
  text += "---@class MixA : MixB\nMixA = CreateFromMixins(MixB)\n";
  text += "---@class MixB : MixA\nMixB = CreateFromMixins(MixA)\n";
  // One name declared as a table, a value, a function and a class.
  text += "Dup = {}\nDup = 1\nfunction Dup() end\n---@class Dup\nDup = {}\n";
  // A member path of 100 segments, written to and given a method.
  std::string deep = "Deep";
  for (int i = 0; i < 100; ++i) deep += ".s" + std::to_string(i);
  text += "Deep = {}\n" + deep + " = 1\n---@return number\nfunction " + deep + ":Get() end\n";
  // Ten thousand globals of one name.
  for (int i = 0; i < 10000; ++i) text += "Same = " + std::to_string(i) + "\n";

  testing::ScannedStubs scanned;
  testing::scan_stub_text(scanned, "stubs/Hostile.lua", text);
  model::PreResolvedGlobals store;
  ASSERT_NO_THROW(store = testing::build_scanned(scanned));
  for (const char* name : {"Ping", "Pong", "MixA", "MixB", "Dup"}) EXPECT_TRUE(store.classes.contains(name)) << name;
  for (const char* name : {"Deep", "Dup", "Same"}) EXPECT_TRUE(has_global(store, name)) << name;
  EXPECT_EQ(store.tables.base_len(), store.tables.len());
}

}  // namespace
}  // namespace orvane::engine::pre_globals
