// The global scan over every Lua file of the game API's annotation set and of the repository's
// fixtures: no file fails, and every record reads back from its stored bytes unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/annotations/blob_codec/external_global_codec.hpp"
#include "engine/annotations/global_scan.hpp"
#include "platform/guard.hpp"
#include "syntax/parser.hpp"
#include "syntax/source_text.hpp"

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
  out.types = g.types;
  out.return_labels = g.return_labels;
  out.return_descriptions = g.return_descriptions;
  out.overloads = g.overloads;
  out.doc = g.doc;
  out.deprecated = g.deprecated;
  out.nodiscard = g.nodiscard;
  out.noreturn = g.noreturn;
  out.constructor = g.constructor;
  out.visibility = g.visibility;
  out.generics = g.generics;
  out.defclass = g.defclass;
  out.defclass_parent = g.defclass_parent;
  out.source_path = g.source_path;
  out.decl_start = g.decl_start;
  out.decl_end = g.decl_end;
  out.builds_field = g.builds_field;
  out.built_name = g.built_name;
  out.built_extends = g.built_extends;
  out.type_narrows = g.type_narrows;
  out.type_narrows_class = g.type_narrows_class;
  out.string_value = g.string_value;
  out.number_value = g.number_value;
  out.may_redefine = g.may_redefine;
  out.see = g.see;
  out.flavors = g.flavors;
  out.flavor_guard = g.flavor_guard;
  out.all_returns_empty = g.all_returns_empty;
  out.narrows_arg = g.narrows_arg;
  out.stores_into = g.stores_into;
  out.creates_global = g.creates_global;
  out.generates_events = g.generates_events;
  out.callback_event_arg = g.callback_event_arg;
  out.requires_constraints = g.requires_constraints;
  out.name_start = g.name_start;
  out.name_end = g.name_end;
  out.returns_class_name = g.returns_class_name;
  out.returns_enum = g.returns_enum;
  out.secret = g.secret;
  return out;
}

struct Tally {
  std::size_t files = 0;
  std::size_t records = 0;
};

void scan_folder(const fs::path& root, Tally& tally) {
  ASSERT_TRUE(fs::is_directory(root)) << "missing folder " << root;
  GlobalCreators creators;
  creators.emplace("CreateFrame", 2);
  for (const fs::path& file : lua_files(root)) {
    SCOPED_TRACE(file.string());
    syntax::SourceText text = syntax::read_source_file(file);
    ASSERT_TRUE(text.ok());
    const syntax::SyntaxTree tree = syntax::parser::parse(text.value());
    auto scanned = platform::run_guarded("global scan", [&] {
      GlobalScanResult result = scan_globals(tree, 0, file, false, false, creators);
      (void)scan_dynamic_global_patterns(tree, 0);
      return result;
    });
    ASSERT_TRUE(scanned.ok()) << scanned.failure().message;
    const std::vector<ExternalGlobal>& globals = scanned->globals;
    for (const ExternalGlobal& g : globals) {
      EXPECT_LE(g.decl_start, g.decl_end);
      EXPECT_LE(g.name_start, g.name_end);
      EXPECT_LE(g.decl_end, text.value().size());
    }
    auto bytes = blob_codec::encode_global_list_bytes(globals);
    ASSERT_TRUE(bytes.ok()) << bytes.failure().message;
    auto decoded = blob_codec::decode_global_list_bytes(*bytes);
    ASSERT_TRUE(decoded.ok()) << decoded.failure().message;
    ASSERT_EQ(decoded->size(), globals.size());
    for (std::size_t i = 0; i < globals.size(); ++i) EXPECT_EQ((*decoded)[i], stored_part(globals[i]));
    ++tally.files;
    tally.records += globals.size();
  }
}

// The annotation set beside the project root; ORVANE_ANNOTATIONS_DIR names another copy (a
// work tree nested elsewhere).
fs::path annotation_set() {
  const char* dir = std::getenv("ORVANE_ANNOTATIONS_DIR");
  if (dir != nullptr && *dir != '\0') return fs::path(dir);
  return (fs::path(ORVANE_SOURCE_DIR) / ".." / "shared" / "data" / "annotations").lexically_normal();
}

TEST(GlobalScanCorpus, GameApiAnnotationSet) {
  Tally tally;
  scan_folder(annotation_set(), tally);
  EXPECT_GT(tally.files, 100u);
  RecordProperty("files", static_cast<int>(tally.files));
  RecordProperty("records", static_cast<int>(tally.records));
}

TEST(GlobalScanCorpus, RepositoryFixtures) {
  Tally tally;
  scan_folder(fs::path(ORVANE_FIXTURES_DIR), tally);
  EXPECT_GT(tally.files, 0u);
}

}  // namespace
}  // namespace orvane::engine::annotations
