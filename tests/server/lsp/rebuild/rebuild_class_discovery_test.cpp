// Class discovery in the incremental rebuild: which texts run which scans, and what a broken or
// emptied file keeps.
#include "server/lsp/rebuild/rebuild_class_discovery.hpp"

#include <gtest/gtest.h>

#include "server/lsp/main_loop/state.hpp"
#include "server/lsp/rebuild/rebuild_cross_file_index.hpp"
#include "syntax/parser.hpp"

namespace orvane::server::lsp {
namespace {

const std::filesystem::path kLib = "/w/lib.lua";
const std::filesystem::path kUser = "/w/user.lua";

struct DiscoveryFixture {
  ServerState state;
  DiscoveryFixture() {
    state.roots = {"/w"};
    rebuild("---@class Lib\nLib = {}\n---@generic T\n---@defclass T\n---@param name `T`\n---@return T\nfunction Lib.NewClass(name) end\n", kLib);
  }
  workspace::WarmScope rebuild(const std::string& text, const std::filesystem::path& path = kUser) {
    auto tree = syntax::parser::parse(text);
    return rebuild_cross_file_index(state, path, tree);
  }
  const std::vector<engine::annotations::ClassDeclaration>* pattern_classes() const {
    auto it = state.pattern_classes_by_file.find(kUser.string());
    return it == state.pattern_classes_by_file.end() ? nullptr : &it->second.vector();
  }
};

TEST(RebuildClassDiscovery, ClassPatternTriggers) {
  DiscoveryFixture f;
  ASSERT_TRUE(f.state.class_pattern_scan_enabled);
  EXPECT_EQ(f.rebuild("local A = Lib.NewClass('A')\n"), workspace::WarmScope::full());
  ASSERT_NE(f.pattern_classes(), nullptr);
  ASSERT_EQ(f.pattern_classes()->size(), 1u);
  EXPECT_EQ(f.pattern_classes()->front().name, "A");

  // Unchanged classes are not a change.
  EXPECT_EQ(f.rebuild("local A = Lib.NewClass('A')\nlocal n = 1\n"), workspace::WarmScope::unchanged());
  // A broken file whose declarations did not change keeps its classes.
  EXPECT_EQ(f.rebuild("local A = Lib.NewClass('A')\nlocal = =\n"), workspace::WarmScope::unchanged());
  EXPECT_EQ(f.pattern_classes()->size(), 1u);
  // No trigger name any more: the entry empties and dependants must be looked at again.
  EXPECT_EQ(f.rebuild("local A = {}\n"), workspace::WarmScope::full());
  EXPECT_TRUE(f.pattern_classes()->empty());
  EXPECT_EQ(f.rebuild("local A = {}\n"), workspace::WarmScope::unchanged());
}

TEST(RebuildClassDiscovery, SelfFieldsNeedKnownClassesAndACleanText) {
  DiscoveryFixture f;
  const std::string key = kUser.string();
  // No class at all: the scans never run.
  ServerState bare;
  bare.roots = {"/w"};
  auto tree = syntax::parser::parse("local o = setmetatable({}, {})\nfunction o:Init() self.x = 1 end\n");
  EXPECT_EQ(rebuild_cross_file_index(bare, kUser, tree), workspace::WarmScope::unchanged());
  EXPECT_FALSE(bare.self_fields_by_file.contains(key));
  EXPECT_FALSE(bare.self_field_globals_by_file.contains(key));

  // A class and a method on it: the field is found, and found again unchanged.
  const std::string with_field = "---@class Obj\nlocal Obj = {}\nfunction Obj:Init() self.count = 0 end\n";
  f.rebuild(with_field);
  ASSERT_TRUE(f.state.self_fields_by_file.contains(key));
  EXPECT_EQ(f.state.self_fields_by_file.at(key).front().field_name, "count");
  EXPECT_EQ(f.rebuild("\n" + with_field), workspace::WarmScope::unchanged());

  // A broken text drops the file's self fields, although its declarations stand.
  EXPECT_EQ(f.rebuild(with_field + "local = =\n"), workspace::WarmScope::full());
  EXPECT_FALSE(f.state.self_fields_by_file.contains(key));
}

TEST(RebuildClassDiscovery, OldCallbackEntriesMakeTheScanRun) {
  DiscoveryFixture f;
  const std::string key = kUser.string();
  f.rebuild("local x = 1\n");
  // The registration function is gone from the text, but the file had receivers: the scan
  // runs, finds none, and both entries go.
  f.state.callback_function_names = {"RegisterEvents"};
  f.state.callback_registrations_by_file[key] = {engine::annotations::EventRegistration{"Frame", {"A"}, {}, true}};
  f.state.self_calls_by_file[key] = {engine::annotations::EventTable{"Frame.events", {"A"}, true}};
  EXPECT_EQ(f.rebuild("local x = 2\n"), workspace::WarmScope::full());
  EXPECT_FALSE(f.state.callback_registrations_by_file.contains(key));
  EXPECT_FALSE(f.state.self_calls_by_file.contains(key));
  // Without any registration function nothing is looked at.
  f.state.callback_function_names.clear();
  f.state.callback_registrations_by_file[key] = {engine::annotations::EventRegistration{"Frame", {"A"}, {}, true}};
  EXPECT_EQ(f.rebuild("local x = 3\n"), workspace::WarmScope::unchanged());
  EXPECT_TRUE(f.state.callback_registrations_by_file.contains(key));
}

}  // namespace
}  // namespace orvane::server::lsp
