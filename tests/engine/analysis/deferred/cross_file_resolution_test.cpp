// Cross-file resolution as the programs run it: two files built into a workspace layer
// through the real scans, the reader analysed through the pipeline with the installed tables.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../../pre_globals/scanned_stubs.hpp"
#include "engine/analysis/deferred/on_demand_analysis.hpp"
#include "engine/analysis/pipeline/pipeline.hpp"
#include "engine/pre_globals/workspace/build_on_stubs.hpp"
#include "support/temp_dir.hpp"
#include "syntax/parser.hpp"

namespace orvane::engine::analysis::deferred {
namespace cross_file_resolution_test {

using core::ValueType;

// The same text goes to disk and to the scan, so what a nested analysis reads agrees with what the
// workspace layer recorded.
struct LuaFile {
  std::string path;
  std::string text;
};

// The workspace layer of the files (written to disk, where nested analyses read them) over
// a stub store with one stub function.
StoreRef workspace_of(const std::vector<LuaFile>& files) {
  // The stubs and the workspace files are scanned into separate sets, so that the stub store is
  // complete before the workspace is built on top of it.
  pre_globals::testing::ScannedStubs stubs;
  pre_globals::testing::scan_stub_text(stubs, "stubs/Api.lua", "---@return number\nfunction GetTime() end\n");
  model::PreResolvedGlobals stub = pre_globals::testing::build_scanned(stubs);
  // Set while the store holds nothing but stub functions, so the boundary falls right after them
  // and before those of the workspace.
  stub.stub_functions_end = stub.functions.len();
  pre_globals::testing::ScannedStubs ws;
  for (const LuaFile& file : files) pre_globals::testing::scan_stub_text(ws, file.path, file.text);
  return std::make_shared<const model::PreResolvedGlobals>(
      pre_globals::workspace::build_on_stubs(stub, ws.globals, ws.classes, ws.aliases, false, {}, {}));
}

// Parses the text passed in and uses `path` for the options, so the caller must give the text that
// was written under that path.
FileAnalysis analyse(const StoreRef& store, const std::string& path, std::string_view text) {
  auto tree = std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse(text));
  return pipeline::analyze_file(std::move(tree), store, deferred_analysis_options(*store, path));
}

// The type of the last version of the file's top-level local `name`.
std::optional<ValueType> local_type(const FileAnalysis& analysis, std::string_view name) {
  // Scope 0 is the file's top level; locals of nested functions aren't searched.
  for (const auto& [key, id] : analysis.scopes[0].symbols) {
    const std::string* text = key.text();
    // A key without text can't match and is skipped before the comparison dereferences it.
    if (!text || *text != name) continue;
    const auto& versions = analysis.symbol(id).versions;
    // The last version reflects the final assignment. An empty result can mean no such local, no
    // versions or an unresolved type, so tests assert it before use.
    return versions.empty() ? std::nullopt : versions.back().resolved;
  }
  return std::nullopt;
}

class CrossFileResolution : public ::testing::Test {
 protected:
  // Returns the path exactly as recorded for the scan; the test later compares it with the
  // dependency entries. All files must be written before `workspace_of(files_)` is called.
  std::string write(const std::string& name, const std::string& text) {
    const std::string path = dir_.write(name, text).string();
    files_.push_back({path, text});
    return path;
  }

  // Owned by the fixture so the files are still on disk when the analysis of the reader opens the
  // defining file.
  test::TempDir dir_;
  std::vector<LuaFile> files_;
};

// The reader has no annotations to go by: `c` is the table returned by `MakeCounter`, so `n` is
// number from `count = 0`, and `l` comes from `return 'ready'`.
TEST_F(CrossFileResolution, AReaderSeesTheReturnTypeTheDefiningFileInfers) {
  const std::string definer = write("Addon/Counter.lua", "function MakeCounter()\n  return { count = 0 }\nend\n"
                                                           "function Label()\n  return 'ready'\nend\n");
  const std::string reader_text = "local c = MakeCounter()\nlocal n = c.count\nlocal l = Label()\n";
  const std::string reader = write("Addon/Reader.lua", reader_text);
  const StoreRef store = workspace_of(files_);

  const FileAnalysis analysis = analyse(store, reader, reader_text);
  const std::optional<ValueType> label = local_type(analysis, "l");
  ASSERT_TRUE(label);
  // The literal 'ready' arrives as plain string, not as a string literal type.
  EXPECT_TRUE(label->eq(ValueType::string())) << core::to_debug_string(*label);
  const std::optional<ValueType> count = local_type(analysis, "n");
  ASSERT_TRUE(count);
  EXPECT_TRUE(count->eq(ValueType::number())) << core::to_debug_string(*count);
  // The definer is recorded as a dependency because its inferred types were used, while the reader
  // must not be listed as depending on itself.
  EXPECT_TRUE(analysis.resolve.dependency_files.contains(DependencyFile{definer, 0}));
  EXPECT_FALSE(analysis.resolve.dependency_files.contains(DependencyFile{reader, 0}));
}

}  // namespace cross_file_resolution_test
}  // namespace orvane::engine::analysis::deferred
