// Test helper: workspace layers built from Lua files through the real scans, and the
// analysis of one of their files through the per-file pipeline.
#include "engine/analysis/cross_file/scanned_workspace.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <utility>

#include "core/path_key.hpp"
#include "engine/analysis/deferred/on_demand_analysis.hpp"
#include "engine/analysis/pipeline/pipeline.hpp"
#include "engine/analysis/queries/display.hpp"
#include "engine/pre_globals/scanned_stubs.hpp"
#include "engine/pre_globals/workspace/build_on_stubs.hpp"
#include "syntax/parser.hpp"

namespace orvane::engine::analysis::cross_file {

namespace fs = std::filesystem;
using pre_globals::testing::ScannedStubs;

namespace {

// GetTime returns number and tostring returns string, so a workspace file can take a concrete type
// from a call without defining the function itself.
constexpr std::string_view kStubText = R"lua(
---@param ... any
function print(...) end

---@param value any
---@return string
function tostring(value) end

---@return number
function GetTime() end
)lua";

// The stub store as the loader hands it over: its functions end where the workspace's begin.
const model::PreResolvedGlobals& stub_store() {
  // Built on the first call and then shared by every workspace of the test run. A static local is
  // initialised once even when several threads ask for it, and it is const, so no test can change
  // the stubs of another.
  static const model::PreResolvedGlobals store = [] {
    ScannedStubs scanned;
    pre_globals::testing::scan_stub_text(scanned, "stubs/Api.lua", kStubText);
    model::PreResolvedGlobals built = pre_globals::testing::build_scanned(scanned);
    // The count is taken here, while the layer holds nothing but the stub functions.
    built.stub_functions_end = built.functions.len();
    return built;
  }();
  return store;
}

std::string read_text(const fs::path& path) {
  // Binary mode keeps the bytes as they are on disk, so line ends are not translated. A file that
  // cannot be opened gives an empty string, the same as an empty file.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace

std::vector<LuaSource> read_lua_folder(const fs::path& folder) {
  std::vector<LuaSource> out;
  // A missing folder gives an empty list; the iterator below would throw on it.
  if (!fs::is_directory(folder)) return out;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".lua") continue;
    // Forward slashes on every platform keep the paths, and so the sort order, the same
    // everywhere.
    out.push_back({fs::relative(entry.path(), folder).generic_string(), read_text(entry.path())});
  }
  // Directory iteration has no fixed order. Sorting makes the files reach the scan in the same
  // order on each run.
  std::sort(out.begin(), out.end(), [](const LuaSource& a, const LuaSource& b) { return a.path < b.path; });
  return out;
}

ScannedWorkspace::ScannedWorkspace(const std::vector<LuaSource>& files,
                                   const std::function<void(model::PreResolvedGlobals&)>& adjust) {
  ScannedStubs scanned;
  for (const LuaSource& file : files) {
    // The scan below takes the text from memory but the path on disk, so what it records names a
    // file that later analyses can open.
    const fs::path path = dir_.write(file.path, file.text);
    relative_paths_.push_back(file.path);
    // The scan appends to one shared list, so this count marks where the file's own globals start.
    // With 4 globals before and 2 added, a meta file marks indexes 4 and 5.
    const std::size_t globals_before = scanned.globals.size();
    ++scanned.files;
    pre_globals::testing::scan_stub_text(scanned, path, file.text);
    // The workspace scan marks the globals of `---@meta` files.
    if (file.text.starts_with("---@meta"))
      for (std::size_t i = globals_before; i < scanned.globals.size(); ++i) scanned.globals[i].meta_file = true;
  }
  // The layer stays mutable until `adjust` has run; from then on it is reachable through `store_`
  // alone, as a shared store.
  auto layer = std::make_shared<model::PreResolvedGlobals>(pre_globals::workspace::build_on_stubs(
      stub_store(), scanned.globals, scanned.classes, scanned.aliases, false, {}, {}));
  // The constructor without `adjust` passes an empty function, which tests false here.
  if (adjust) adjust(*layer);
  store_ = std::move(layer);
}

model::StoreRef ScannedWorkspace::fresh_store() const {
  return std::make_shared<const model::PreResolvedGlobals>(*store_);
}

model::StoreRef ScannedWorkspace::store_without_writers() const {
  // The clearing works on a copy, so `store_` keeps its writers. A writer map added to the layer
  // later has to be cleared here as well, or its writers would still be found through this store.
  auto copy = std::make_shared<model::PreResolvedGlobals>(*store_);
  copy->class_writer_files.write().clear();
  copy->expr_writer_records.write().clear();
  copy->expr_writer_files.clear();
  copy->deferred_value_exprs.write().clear();
  copy->deferred_global_writers.clear();
  copy->deferred_global_keys.clear();
  copy->indexed_value_exprs.write().clear();
  copy->cross_file_class_fields.write().clear();
  copy->class_field_writer_exprs.write().clear();
  copy->file_deferred_globals.clear();
  copy->file_function_ids.write().clear();
  copy->file_call_sites.clear();
  copy->marked_functions.clear();
  copy->untyped_param_functions.clear();
  return copy;
}

std::string ScannedWorkspace::path_of(std::string_view relative) const { return (dir_.path() / relative).string(); }

std::optional<FileAnalysis> analyze_workspace_file(const model::StoreRef& store, const std::string& path) {
  // Without this probe an unreadable file would be analysed as an empty one, since read_text gives
  // an empty string for both.
  std::ifstream probe(path, std::ios::binary);
  if (!probe) return std::nullopt;
  auto tree = std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse(read_text(path)));
  return pipeline::analyze_file(std::move(tree), store, deferred::deferred_analysis_options(*store, path));
}

std::string displayed_type_of(const FileAnalysis& analysis, std::string_view name) {
  // Runs from the back so that the latest of several symbols with one name wins. The test comes
  // before the decrement: 3 symbols are visited as 2, 1, 0, and an empty list ends at once without
  // wrapping.
  for (std::size_t i = analysis.symbols.size(); i-- > 0;) {
    const std::string* text = analysis.symbols[i].name.text();
    if (!text || *text != name) continue;
    const std::optional<model::ExprId> source = analysis.last_version(model::SymbolIndex(i)).source;
    if (!source) return "<none>";
    const std::optional<core::ValueType> type = queries::expr_display_type(analysis, *source);
    return type ? queries::type_to_text(analysis, *type, 0) : "<none>";
  }
  return "<missing>";
}

std::vector<std::string> dependency_files_below(const FileAnalysis& analysis, const fs::path& folder) {
  std::vector<std::string> out;
  // The relative path is worked out from the text alone, without touching the disk; a file outside
  // `folder` comes out with leading "..".
  for (const DependencyFile& file : analysis.resolve.dependency_files)
    out.push_back(fs::path(file.path).lexically_relative(folder).generic_string());
  // Sorted after the conversion, so the order is that of the relative texts a test lists.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace orvane::engine::analysis::cross_file
