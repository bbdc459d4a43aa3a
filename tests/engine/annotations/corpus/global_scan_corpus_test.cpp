// The global scan over every Lua file of the game API's annotation set and of the repository's
// fixtures: no file stops, every record's ranges lie inside its file, no template label is left,
// every record reads back from its stored bytes unchanged, and a second scan, or a scan on eight
// threads, gives the same records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/annotations/blob_codec/external_global_codec.hpp"
#include "engine/annotations/global_scan.hpp"
#include "engine/annotations/store_preparation.hpp"
#include "platform/guard.hpp"
#include "platform/result.hpp"
#include "syntax/parser.hpp"
#include "syntax/source_text.hpp"
#include "workspace/worker_pool.hpp"

namespace orvane::engine::annotations {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> lua_files(const fs::path& root) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file() && entry.path().extension() == ".lua") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The stored fields of a record as it reads back: memory-only fields blank.
ExternalGlobal stored_part(const ExternalGlobal& g) {
  ExternalGlobal out;
  out.name = g.name;
  out.kind = g.kind;
  out.params = g.params;
  out.edit_rare().types = g.rare().types;
  out.edit_rare().return_labels = g.rare().return_labels;
  out.edit_rare().return_descriptions = g.rare().return_descriptions;
  out.edit_rare().overloads = g.rare().overloads;
  out.edit_rare().doc = g.rare().doc;
  out.deprecated = g.deprecated;
  out.nodiscard = g.nodiscard;
  out.noreturn = g.noreturn;
  out.constructor = g.constructor;
  out.visibility = g.visibility;
  out.edit_rare().generics = g.rare().generics;
  out.edit_rare().defclass = g.rare().defclass;
  out.edit_rare().defclass_parent = g.rare().defclass_parent;
  out.source_path = g.source_path;
  out.decl_start = g.decl_start;
  out.decl_end = g.decl_end;
  out.edit_rare().builds_field = g.rare().builds_field;
  out.edit_rare().built_name = g.rare().built_name;
  out.built_extends = g.built_extends;
  out.edit_rare().type_narrows = g.rare().type_narrows;
  out.edit_rare().type_narrows_class = g.rare().type_narrows_class;
  out.edit_rare().string_value = g.rare().string_value;
  out.edit_rare().number_value = g.rare().number_value;
  out.may_redefine = g.may_redefine;
  out.edit_rare().see = g.rare().see;
  out.flavors = g.flavors;
  out.flavor_guard = g.flavor_guard;
  out.all_returns_empty = g.all_returns_empty;
  out.edit_rare().narrows_arg = g.rare().narrows_arg;
  out.edit_rare().stores_into = g.rare().stores_into;
  out.edit_rare().creates_global = g.rare().creates_global;
  out.edit_rare().generates_events = g.rare().generates_events;
  out.edit_rare().callback_event_arg = g.rare().callback_event_arg;
  out.edit_rare().requires_constraints = g.rare().requires_constraints;
  out.name_start = g.name_start;
  out.name_end = g.name_end;
  out.returns_class_name = g.returns_class_name;
  out.returns_enum = g.returns_enum;
  out.edit_rare().secret = g.rare().secret;
  return out;
}

struct ScannedFile {
  fs::path path;
  std::string text;
  syntax::SyntaxTree tree;
};

// Some fixtures are unreadable on purpose (a UTF-16 plug-in file tests the refusal): with
// `allow_unreadable` they are left out of the scan.
std::vector<ScannedFile> parse_folder(const fs::path& root, bool allow_unreadable) {
  std::vector<ScannedFile> files;
  for (const fs::path& file : lua_files(root)) {
    syntax::SourceText text = syntax::read_source_file(file);
    if (!allow_unreadable) EXPECT_TRUE(text.ok()) << file;
    if (!text.ok()) continue;
    std::string source(text.value());
    syntax::SyntaxTree tree = syntax::parser::parse(source);
    files.push_back({file, std::move(source), std::move(tree)});
  }
  return files;
}

GlobalCreators corpus_creators() {
  GlobalCreators creators;
  creators.emplace("CreateFrame", 2);
  return creators;
}

// The whole scan of one file under the failure guard: the records, or the guard's message.
platform::Result<std::vector<ExternalGlobal>> scan_file(const ScannedFile& file, const GlobalCreators& creators) {
  return platform::run_guarded("global scan", [&] {
    GlobalScanResult result = scan_globals(file.tree, 0, file.path, false, false, creators);
    (void)scan_dynamic_global_patterns(file.tree, 0);
    return std::move(result.globals);
  });
}

// What every record of a file must satisfy: ranges inside the file, no template label left,
// the stored part read back unchanged.
void check_records(const ScannedFile& file, const std::vector<ExternalGlobal>& globals) {
  const std::size_t size = file.text.size();
  for (const ExternalGlobal& g : globals) {
    SCOPED_TRACE(g.name);
    EXPECT_LE(g.decl_start, g.decl_end);
    EXPECT_LE(g.decl_end, size);
    EXPECT_LE(g.name_start, g.name_end);
    EXPECT_LE(g.name_end, size);
    if (g.working().owner_label) { EXPECT_EQ(g.working().owner_label->find('#'), std::string::npos) << *g.working().owner_label; }
  }
  auto bytes = blob_codec::encode_global_list_bytes(globals);
  ASSERT_TRUE(bytes.ok()) << bytes.failure().message;
  auto decoded = blob_codec::decode_global_list_bytes(*bytes);
  ASSERT_TRUE(decoded.ok()) << decoded.failure().message;
  ASSERT_EQ(decoded->size(), globals.size());
  for (std::size_t i = 0; i < globals.size(); ++i) EXPECT_EQ((*decoded)[i], stored_part(globals[i]));
}

// The whole-list steps over every record of the set at once, in their order: none stops, and a
// step that changes nothing gives back its input itself.
void prepare_all_records(const std::vector<ExternalGlobal>& records) {
  NamePathSet enum_makers;
  for (const ExternalGlobal& g : records) {
    if (!g.returns_enum) continue;
    if (const auto* m = g.kind.as<global_kind::Method>()) {
      std::vector<std::string> path = m->owner_path;
      path.push_back(m->name);
      enum_makers.insert(std::move(path));
    } else if (g.kind.as<global_kind::Function>()) {
      enum_makers.insert({g.name});
    }
  }
  const auto run = platform::run_guarded("store preparation", [&] {
    const StringKeySet producers = class_producer_names(records, {});
    const StringKeySet no_classes;
    const TemplateTestContext context{[](std::string_view) { return false; }, no_classes, producers};
    const PreparedGlobals constructed = expand_constructed_members(records, context);
    if (!constructed.is_copy()) { EXPECT_EQ(&constructed.get(), &records); }
    const PreparedGlobals enums = expand_enum_assignments(constructed.get(), enum_makers);
    if (!enums.is_copy()) { EXPECT_EQ(&enums.get(), &constructed.get()); }
    for (const ExternalGlobal& g : enums.get()) {
      if (g.working().owner_label) { EXPECT_EQ(g.working().owner_label->find('#'), std::string::npos) << g.name; }
    }
    return enums.get().size();
  });
  if (!run.ok()) ADD_FAILURE() << run.failure().message;
}

// Each file scanned on the calling thread, twice, and then every file on a pool of eight
// threads: all three give equal records.
std::size_t scan_folder(const fs::path& root, bool allow_unreadable = false) {
  EXPECT_TRUE(fs::is_directory(root)) << "missing folder " << root;
  if (!fs::is_directory(root)) return 0;
  const GlobalCreators creators = corpus_creators();
  const std::vector<ScannedFile> files = parse_folder(root, allow_unreadable);
  std::vector<std::vector<ExternalGlobal>> first(files.size());
  std::vector<ExternalGlobal> all;
  for (std::size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i].path.string());
    auto scanned = scan_file(files[i], creators);
    if (!scanned.ok()) {
      ADD_FAILURE() << scanned.failure().message;
      continue;
    }
    first[i] = std::move(scanned).value();
    check_records(files[i], first[i]);
    auto again = scan_file(files[i], creators);
    EXPECT_TRUE(again.ok() && *again == first[i]) << "a second scan differs";
    all.insert(all.end(), first[i].begin(), first[i].end());
  }

  std::vector<std::size_t> indices(files.size());
  for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = i;
  const auto pooled = workspace::map_files(indices, [&](const std::size_t& i) {
    auto scanned = scan_file(files[i], creators);
    if (!scanned.ok()) return std::optional<std::vector<ExternalGlobal>>(std::vector<ExternalGlobal>{});
    return std::optional<std::vector<ExternalGlobal>>(std::move(scanned).value());
  });
  EXPECT_EQ(workspace::worker_pool().max_concurrency(), 8);
  EXPECT_EQ(pooled.size(), files.size());
  for (std::size_t i = 0; i < std::min(pooled.size(), files.size()); ++i) {
    EXPECT_TRUE(pooled[i] == first[i]) << "eight threads differ from one on " << files[i].path;
  }

  prepare_all_records(all);
  return files.size();
}

// The pool is sized once, on first use: eight threads whatever the machine.
void use_eight_threads() { ::setenv(std::string(workspace::kWorkerThreadsVariable).c_str(), "8", 1); }

// The annotation set beside the project root; ORVANE_ANNOTATIONS_DIR names another copy (a
// work tree nested elsewhere).
fs::path annotation_set() {
  const char* dir = std::getenv("ORVANE_ANNOTATIONS_DIR");
  if (dir != nullptr && *dir != '\0') return fs::path(dir);
  return (fs::path(ORVANE_SOURCE_DIR) / ".." / "shared" / "data" / "annotations").lexically_normal();
}

TEST(GlobalScanCorpus, GameApiAnnotationSet) {
  use_eight_threads();
  EXPECT_GT(scan_folder(annotation_set()), 100u);
}

TEST(GlobalScanCorpus, RepositoryFixtures) {
  use_eight_threads();
  EXPECT_GT(scan_folder(fs::path(ORVANE_FIXTURES_DIR), /*allow_unreadable=*/true), 0u);
}

}  // namespace
}  // namespace orvane::engine::annotations
