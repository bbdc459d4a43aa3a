// The on-demand analysis of a writer file: text, reduced settings, the guarded pipeline.
#include "engine/analysis/deferred/on_demand_analysis.hpp"

#include <cstdint>
#include <filesystem>
#include <utility>

#include "core/ids.hpp"
#include "core/path_key.hpp"
#include "engine/analysis/deferred/analysis_guard.hpp"
#include "engine/analysis/deferred/deferred_state.hpp"
#include "engine/analysis/pipeline/file_options.hpp"
#include "engine/analysis/pipeline/pipeline.hpp"
#include "engine/analysis/queries/query_context.hpp"
#include "engine/config/config_set.hpp"
#include "syntax/parser.hpp"
#include "syntax/source_text.hpp"

namespace orvane::engine::analysis::deferred {

namespace {

bool equals_lua_ignoring_case(std::string_view ext) {
  // The length test keeps the three index reads below in range.
  if (ext.size() != 3) return false;
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  return lower(ext[0]) == 'l' && lower(ext[1]) == 'u' && lower(ext[2]) == 'a';
}

}  // namespace

bool is_lua_file_name(std::string_view path) {
  // The last component as paths compare: empty and "." components do not count.
  std::string_view name;
  // Each component overwrites the one before, so the last one stays. The view points into `path`
  // and needs no copy.
  core::for_each_path_component(path, [&](std::string_view part) { name = part; });
  if (name.empty() || name == "..") return false;
  const std::size_t dot = name.rfind('.');
  // A name whose only dot leads it (".lua") has no extension.
  if (dot == std::string_view::npos || dot == 0) return false;
  // Only what follows the last dot counts: "Main.LUA" passes, "main.lua.txt" gives "txt" and
  // fails, and "main." gives an empty extension and fails.
  return equals_lua_ignoring_case(name.substr(dot + 1));
}

ir::AnalysisOptions deferred_analysis_options(const model::PreResolvedGlobals& store, std::string_view path) {
  ir::AnalysisOptions options;
  // Without a configuration the four fields set here keep the defaults of `AnalysisOptions`.
  if (store.config) {
    const config::ConfigSet& config = *store.config;
    const std::filesystem::path file(path);
    options.backward_param_types = config.backward_param_types_for(file);
    options.correlated_return_overloads = config.correlated_return_overloads_for(file);
    options.file_flavors = config.flavors_for(file);
    options.addon_namespace = pipeline::addon_namespace_for(config, file, store);
  }
  // The add-on manifest's flavors are not consulted for a writer file.
  options.flavors = options.file_flavors;
  // From here on the values are the same for every file, whatever the configuration says.
  options.framexml = true;
  options.allow_slash_commands = true;
  options.allow_binding_globals = true;
  options.implicit_protected_prefix = false;
  options.file_path = ir::FilePath{std::string(path), 0};
  return options;
}

std::optional<std::string> deferred_source_text(const model::PreResolvedGlobals& store, std::string_view path) {
  std::optional<std::string> text;
  // The editor's text comes first, so unsaved edits are what gets analysed; the disk is read only
  // when the editor has none for this path.
  if (store.open_texts) text = store.open_texts->text_of(path);
  if (!text) {
    syntax::SourceText read = syntax::read_source_file(std::filesystem::path(path));
    if (!read.ok()) return std::nullopt;
    text = std::move(read).value();
  }
  // The disk read refuses what offsets cannot address; an editor's text gets the same limit.
  if (syntax::check_source_size(text->size())) return std::nullopt;
  return text;
}

std::optional<OnDemandAnalysis> analyze_file_for_deferred(const model::StoreRef& store, std::string_view path,
                                                          const DeferredHarvest& harvest) {
  // The name test comes first, so a file of another kind costs neither a state lookup nor a read.
  if (!is_lua_file_name(path)) return std::nullopt;
  const std::shared_ptr<DeferredState> state = deferred_state_of(*store);
  // Taken before the text is read and handed to the guard below. Taken later, it would already
  // include a change that arrived after the read, and the result of the older text would look
  // current.
  const std::uint64_t invalidations_seen = state->invalidation_count(path);
  if (state->is_failed(path)) return std::nullopt;
  std::optional<std::string> text = deferred_source_text(*store, path);
  if (!text) return std::nullopt;
  ir::AnalysisOptions options = deferred_analysis_options(*store, path);

  // A nested analysis inside a query must not type its file under that query's settings.
  const queries::QueryContextGuard restore = queries::QueryContextGuard::under_default();
  // The work empties `text` and moves `options` away, so it can run only once. Both are captured
  // by reference, as are `store` and `harvest`.
  return run_guarded_for_deferred_value(*state, path, invalidations_seen, [&] {
    OnDemandAnalysis out;
    out.tree = std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse(*text));
    text.reset();  // the tree keeps its own copy
    out.analysis = pipeline::analyze_file(out.tree, store, std::move(options));
    // Runs inside the guarded work, so a failure while harvesting counts as a failure of the file.
    // The harvest should copy out what it needs, since `out` is a local that is handed on
    // afterwards.
    if (harvest) harvest(out);
    return out;
  });
}

std::optional<model::TableIndex> symbol_store_table(const model::PreResolvedGlobals& store,
                                                    model::SymbolIndex symbol) {
  // A symbol of the file's own has no position in the store, so it is refused before `symbol_at`.
  if (!symbol.is_global()) return std::nullopt;
  const model::Symbol& record = store.symbol_at(symbol.position());
  // `back()` below needs at least one version. Only the last one is looked at: a symbol that held
  // a table and was then given a string yields none.
  if (record.versions.empty()) return std::nullopt;
  const std::optional<core::ValueType>& type = record.versions.back().resolved;
  if (!type || !type->is(core::TypeKind::Table)) return std::nullopt;
  const std::optional<model::TableIndex> table = type->table_index();
  // A file's own table id names nothing in the store.
  if (!table || !table->is_global()) return std::nullopt;
  const model::TableInfo& info = store.table_at(table->position());
  // A bare table, and one whose values are typed `any`, is treated as no table at all, so callers
  // get an id only for a table that passes both tests.
  if (info.is_bare()) return std::nullopt;
  if (info.value_type && info.value_type->is(core::TypeKind::Any)) return std::nullopt;
  return table;
}

std::optional<std::string> unique_lua_writer(const model::PreResolvedGlobals& store, std::string_view name) {
  auto it = store.class_writer_files.find(name);
  if (it == store.class_writer_files.end()) return std::nullopt;
  const std::string* found = nullptr;
  for (const model::WriterEntry& writer : it->second) {
    // Writers that are not Lua files are passed over and do not make the answer ambiguous: a.lua
    // with b.xml gives a.lua, while a.lua with b.lua gives none.
    if (!is_lua_file_name(writer.path)) continue;
    // The search stops at the second Lua entry. Entries are counted without comparing paths, so
    // one path listed twice also gives none.
    if (found) return std::nullopt;
    found = &writer.path;
  }
  if (!found) return std::nullopt;
  // `found` points into the store's list, so the caller gets a copy of the path.
  return *found;
}

}  // namespace orvane::engine::analysis::deferred
