// The class scans over the game API's annotation set with a stub file of ours declaring each
// class-scan tag, and a generated add-on: the stub scan index reads back from its bytes and
// passes its check, no scan fails, and one thread and eight threads give the same results.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/annotations/blob_codec/scan_index_codec.hpp"
#include "engine/annotations/file_scan.hpp"
#include "engine/annotations/corpus/declared_functions.hpp"
#include "engine/annotations/global_scan.hpp"
#include "engine/annotations/scan_built_name.hpp"
#include "engine/annotations/scan_callback.hpp"
#include "engine/annotations/scan_defclass.hpp"
#include "engine/annotations/scan_index_build.hpp"
#include "engine/annotations/tree_walks.hpp"
#include "platform/guard.hpp"
#include "syntax/ast.hpp"
#include "syntax/parser.hpp"
#include "syntax/source_text.hpp"

namespace orvane::engine::annotations {
namespace {

namespace fs = std::filesystem;

// The annotation set beside the project root; ORVANE_ANNOTATIONS_DIR names another copy.
fs::path annotation_set() {
  const char* dir = std::getenv("ORVANE_ANNOTATIONS_DIR");
  if (dir != nullptr && *dir != '\0') return fs::path(dir);
  // The ".." is resolved on the text of the path alone, without looking at the disk.
  return (fs::path(ORVANE_SOURCE_DIR) / ".." / "shared" / "data" / "annotations").lexically_normal();
}

struct File {
  fs::path path;
  syntax::SyntaxTree tree;
};

// An unreadable file records a test failure and is parsed as empty source, so the caller still
// gets one entry per path. The tree is used after the source text here is gone, so it must not
// depend on that text.
File parse_file(const fs::path& path) {
  syntax::SourceText text = syntax::read_source_file(path);
  EXPECT_TRUE(text.ok()) << path;
  return File{path, syntax::parser::parse(text.ok() ? text.value() : std::string_view())};
}

std::vector<File> stub_files() {
  const fs::path root = annotation_set();
  // Iterating a missing folder would throw, so it is reported here and an empty list returned; the
  // size check in the test then stops the run.
  if (!fs::is_directory(root)) {
    ADD_FAILURE() << "missing folder " << root;
    return {};
  }
  std::vector<fs::path> paths;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file() && entry.path().extension() == ".lua") paths.push_back(entry.path());
  }
  // Directory iteration has no fixed order. Sorting makes the order of records fed to the index
  // repeatable, and the stub file, added afterwards, stays last.
  std::sort(paths.begin(), paths.end());
  paths.push_back(fs::path(ORVANE_CORPUS_DIR) / "class_scan_stubs.lua");
  std::vector<File> files;
  for (const fs::path& path : paths) files.push_back(parse_file(path));
  return files;
}

// An add-on that uses every tag of the stub file.
std::vector<File> generated_addon() {
  std::vector<File> files;
  for (int i = 0; i < 20; ++i) {
    // The number keeps the Base, Widget and Built names of the files apart. The class made from
    // ADDON has no number and takes the add-on name passed to the scan.
    const std::string n = std::to_string(i);
    const std::string text =
        "local ADDON, ns = ...\n"
        "local Base = ClassLib.NewClass('Base" + n + "')\n"
        "local Widget = ClassLib.NewClass('Widget" + n + "', Base)\n"
        "Widget.count = 0\nWidget.label = 'x'\n"
        "function Widget.New() self.frame = CreateFrame('Frame'); self.size = 1 end\n"
        "function Widget:Update() self.total = 1 end\n"
        "local Named = ClassLib.NewClass(ADDON)\n"
        "function Named:Init() self.state = {} end\n"
        "local W = WidgetBuilder:SetName('Built" + n + "'):AddNumber('width'):AddNumber('height')\n"
        "EventHub:RegisterEvents({ 'PLAYER_LOGIN', 'ADDON_LOADED' })\n"
        "local f = CreateFrame('Frame')\nf:RegisterEvent('PLAYER_LOGIN')\n";
    // The path is only a label for records and messages; no such file is written.
    File file{fs::path("addon/file" + n + ".lua"), syntax::parser::parse(text)};
    files.push_back(std::move(file));
  }
  return files;
}

// The global scan's records; while its declaration passes record nothing, those of the
// top-level function declarations stand in, so the indexes have functions to read.
std::vector<ExternalGlobal> scanned_globals(const File& file) {
  std::vector<ExternalGlobal> globals = scan_globals(file.tree, 0, file.path, false, false, {}).globals;
  return globals.empty() ? testing::declared_functions(file.tree, file.path) : globals;
}

struct FileResult {
  std::vector<ClassDeclaration> discovered;
  std::vector<ClassDeclaration> built;
  CallbackScan callbacks;
  std::string failure;
  // Equality covers the failure text as well, so comparing two runs also compares which files
  // failed and why.
  friend bool operator==(const FileResult&, const FileResult&) = default;
};

// Holds references only, so the three indexes must outlive every scan that uses them.
struct Indexes {
  const DefclassIndex& defclass;
  const BuiltNameIndex& built;
  const EventGenerators& events;
};

// Runs the scans on every file and returns results in input order, whichever thread finishes
// first. Threads draw file numbers from one atomic counter, so no file is taken twice, and each
// writes only its own slot of a vector sized beforehand, which needs no lock.
std::vector<FileResult> scan_all(const std::vector<const File*>& files, const Indexes& indexes, unsigned threads) {
  std::vector<FileResult> out(files.size());
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i = next++; i < files.size(); i = next++) {
      const File& file = *files[i];
      // An exception leaving a thread's function would end the whole program, so a failure is
      // turned into a result here and the remaining files still get scanned.
      auto result = platform::run_guarded("class scans", [&] {
        FileResult r;
        r.discovered = scan_defclass(file.tree, 0, indexes.defclass, true, "Addon");
        r.built = apply_built_names(file.tree, 0, indexes.built, true);
        r.callbacks = scan_callback_receivers(file.tree, 0, indexes.events, "Addon");
        // The file's calls and statements listed once and given to the scans change nothing.
        const std::vector<std::uint32_t> calls = calls_in_preorder(file.tree.root(), false);
        // The scans above ran without a list and serve as the reference. A difference is stored as
        // text for the calling thread to check.
        if (scan_defclass(file.tree, 0, indexes.defclass, true, "Addon", &calls) != r.discovered ||
            scan_callback_receivers(file.tree, 0, indexes.events, "Addon", &calls) != r.callbacks) {
          r.failure = file.path.string() + ": the shared call list changed a scan";
        }
        std::vector<syntax::Statement> statements;
        flatten_block_statements(statements, file.tree.root());
        if (scan_defclass(file.tree, 0, indexes.defclass, true, "Addon", &calls, &statements) != r.discovered ||
            apply_built_names(file.tree, 0, indexes.built, true, &statements) != r.built ||
            scan_callback_receivers(file.tree, 0, indexes.events, "Addon", &calls, &statements) != r.callbacks) {
          // This replaces a message about the call list if both checks fail, so only the later one
          // is reported.
          r.failure = file.path.string() + ": the shared statement list changed a scan";
        }
        return r;
      });
      // A failed file keeps its slot, with empty scans and its path before the message, so later
      // slots do not shift.
      out[i] = result.ok() ? std::move(*result) : FileResult{{}, {}, {}, file.path.string() + ": " + result.failure().message};
    }
  };
  std::vector<std::thread> pool;
  // Counting starts at 1 because the calling thread works too: 8 threads means seven started here,
  // and 1 means none.
  for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  // The workers use the counter and the output by reference, so all must finish before this
  // function returns.
  for (std::thread& thread : pool) thread.join();
  return out;
}

// Takes the stubs from files to records, index, bytes and back, then builds the three lookup
// indexes from the decoded copy and the add-on, and scans stubs and add-on together.
TEST(ClassScanCorpus, StubIndexAndScansOverTheAnnotationSet) {
  const std::vector<File> stubs = stub_files();
  // Without a lower bound, a nearly empty folder would let the checks below pass on almost
  // nothing.
  ASSERT_GT(stubs.size(), 100u);
  std::vector<ExternalGlobal> stub_globals;
  std::vector<ClassDeclaration> stub_classes;
  for (const File& file : stubs) {
    auto scanned = platform::run_guarded("file scans", [&] {
      std::vector<ExternalGlobal> globals = scanned_globals(file);
      FileAnnotationIndex annotations = scan_file_annotation_declarations(file.tree, 0);
      // The whole-file shortcut answers what the walk does.
      EXPECT_TRUE(annotations == scan_annotation_declarations_walked(file.tree, 0)) << file.path;
      return std::make_pair(std::move(globals), std::move(annotations.classes));
    });
    ASSERT_TRUE(scanned.ok()) << file.path << ": " << scanned.failure().message;
    for (ExternalGlobal& g : scanned->first) stub_globals.push_back(std::move(g));
    for (ClassDeclaration& c : scanned->second) {
      // The annotation scan is given only the tree, so the file a class came from is filled in
      // here.
      c.origin = file.path;
      stub_classes.push_back(std::move(c));
    }
  }
  const StubScanIndex index = build_stub_scan_index(stub_globals, stub_classes);
  ASSERT_TRUE(index.validate().ok()) << index.validate().failure().message;
  auto bytes = blob_codec::encode_scan_index_bytes(index);
  ASSERT_TRUE(bytes.ok()) << bytes.failure().message;
  // Everything after this reads the decoded index, so anything lost in the bytes would also show
  // up in the scans.
  auto decoded = blob_codec::decode_scan_index_bytes(*bytes);
  ASSERT_TRUE(decoded.ok()) << decoded.failure().message;
  EXPECT_TRUE(*decoded == index);
  ASSERT_TRUE(decoded->validate().ok());

  const std::vector<File> addon = generated_addon();
  std::vector<ExternalGlobal> workspace_globals;
  std::vector<ClassDeclaration> workspace_classes;
  for (const File& file : addon) {
    for (ExternalGlobal& g : scanned_globals(file)) workspace_globals.push_back(std::move(g));
    for (ClassDeclaration& c : scan_file_annotation_declarations(file.tree, 0).classes) workspace_classes.push_back(std::move(c));
  }
  // Pointers are taken only once both vectors are complete, because another push_back could move
  // the elements and leave them dangling.
  std::vector<const ExternalGlobal*> global_refs;
  for (const ExternalGlobal& g : workspace_globals) global_refs.push_back(&g);
  std::vector<const ClassDeclaration*> class_refs;
  for (const ClassDeclaration& c : workspace_classes) class_refs.push_back(&c);
  const DefclassIndex defclass = discover_defclass_classes(DefclassInput{global_refs, class_refs, *decoded});
  const BuiltNameIndex built = collect_built_names(*decoded, global_refs);
  const EventGenerators events = collect_event_generators(*decoded, global_refs);
  ASSERT_TRUE(defclass.defclass_functions.contains("ClassLib.NewClass"));
  ASSERT_TRUE(built.name_param_by_path.contains("WidgetBuilder.SetName"));
  // Event generators are keyed by the bare method name, while the two indexes above use the dotted
  // path. Without these entries the scans would have nothing to match.
  ASSERT_TRUE(events.contains("RegisterEvents"));

  std::vector<const File*> files;
  // Stubs go first, so the add-on's first file sits at position stubs.size(), which the last
  // checks rely on.
  for (const File& file : stubs) files.push_back(&file);
  for (const File& file : addon) files.push_back(&file);
  const Indexes indexes{defclass, built, events};
  const std::vector<FileResult> one = scan_all(files, indexes, 1);
  // Only this run is checked for failures directly; the later runs must equal it, failure texts
  // included.
  for (const FileResult& r : one) EXPECT_EQ(r.failure, "");
  EXPECT_TRUE(scan_all(files, indexes, 8) == one);
  // The index kept over a stub half built once finds the same classes in every file.
  const DefclassIndex layered =
      discover_defclass_classes(DefclassInput{global_refs, class_refs, *decoded}, build_defclass_stub_half(*decoded));
  EXPECT_TRUE(scan_all(files, Indexes{layered, built, events}, 8) == one);

  // The generated add-on's first file: every pattern found.
  const FileResult& first = one[stubs.size()];
  std::vector<std::string> discovered;
  for (const ClassDeclaration& c : first.discovered) discovered.push_back(c.name);
  // For file 0 the literals give Base0 and Widget0, and ADDON gives "Addon". EventHub is listed
  // although the file only calls RegisterEvents on it.
  EXPECT_EQ(discovered, (std::vector<std::string>{"Base0", "Widget0", "Addon", "EventHub"}));
  // The parent is given by its class name, Base0, not by the local variable Base that the call
  // passes.
  EXPECT_EQ(first.discovered[1].parents, std::vector<std::string>{"Base0"});
  ASSERT_EQ(first.built.size(), 1u);
  EXPECT_EQ(first.built[0].name, "Built0");
  // WidgetBase appears nowhere in the generated text, so the parent comes from the built-name
  // index.
  EXPECT_EQ(first.built[0].parents, std::vector<std::string>{"WidgetBase"});
  // One member for each AddNumber call in the chain, width and height.
  EXPECT_EQ(first.built[0].members.size(), 2u);
  EXPECT_FALSE(first.callbacks.registrations.empty());
}

}  // namespace
}  // namespace orvane::engine::annotations
