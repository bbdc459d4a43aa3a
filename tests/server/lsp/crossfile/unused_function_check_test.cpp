// The cross-file unused-function check: when it runs, what it converts, and what it stores.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/analysis/support/test_store_builder.hpp"
#include "server/lsp/crossfile/crossfile_check.hpp"
#include "server/lsp/crossfile/unused_function_file_diagnostics.hpp"
#include "server/lsp/main_loop/state.hpp"
#include "server/lsp/uri.hpp"
#include "support/temp_dir.hpp"
#include "workspace/failure_isolation.hpp"

namespace orvane::server::lsp {
namespace {

namespace fs = std::filesystem;
using engine::analysis::testing::TestStoreBuilder;
using engine::diagnostics::UnusedFunctionCandidate;

// Line 1 silences the hint of the function on line 2.
constexpr std::string_view A_TEXT =
    "function Unused() end\n"
    "---@diagnostic disable-next-line: unused-function\n"
    "function Quiet() end\n"
    "function Second() end\n"
    "function Used() end\n";

// The needle must occur in `A_TEXT`, since a miss would turn `npos` into a huge offset. The first
// match is taken, so callers pass enough text to make it the right one.
std::uint32_t offset_of(std::string_view needle) { return static_cast<std::uint32_t>(A_TEXT.find(needle)); }

// A workspace whose root enables the hint, with four global functions in a.lua, one of them
// read by b.lua.
struct CheckWorkspace {
  // Declared first so that it is destroyed last, after the state that refers to files under it.
  test::TempDir dir;
  fs::path root;
  std::string a_path;
  std::string a_uri;
  ServerState state;
  // These two channels stand in for the main loop's: one carries the check's result, the other the
  // signal that wakes the loop.
  platform::Sender<CrossFileResult> results;
  platform::Receiver<CrossFileResult> receiver;
  platform::Sender<std::monostate> wake;
  platform::Receiver<std::monostate> woken;

  CheckWorkspace() {
    root = dir.path() / "addon";
    dir.write("addon/.orvanerc.json", R"({ "diagnostics": { "enable": ["unused-function"] } })");
    a_path = dir.write("addon/a.lua", A_TEXT).string();
    a_uri = *path_to_file_uri(a_path);
    workspace::WorkspaceScan scan;
    scan.folders = {root};
    state.config = workspace::make_project_config_loader()->load(scan, nullptr);

    TestStoreBuilder sb;
    // `print` goes in first because both stub ends are taken from the store's size at this moment.
    // The four functions added afterwards lie past those ends and count as the workspace's own.
    const auto stub = sb.global("print", {core::ValueType::function(sb.function())});
    sb.fields().stub_symbols_end = stub.position() + 1;
    sb.fields().stub_functions_end = sb.fields().functions.len();
    for (const char* name : {"Unused", "Quiet", "Second", "Used"}) {
      const auto id = sb.global(name, {core::ValueType::function(sb.function())});
      core::ExternalLocation& at = sb.fields().symbol_locations.get_mut_copy(id);
      at.path = a_path;
      // The parentheses tie the search to the declaration. For `Unused` it finds byte 9, just
      // after "function ", and the name ends at 15.
      at.name_start = offset_of(std::string(name) + "()");
      at.name_end = at.name_start + static_cast<std::uint32_t>(std::string_view(name).size());
    }
    state.workspace_globals = sb.build();
    state.shared_texts_by_file[a_path] = std::make_shared<const std::string>(A_TEXT);
    read_by("b.lua", {"Used"});
    // These two flags open the gates that are closed by default; no file is pending and neither a
    // check nor a warm is running.
    state.references_ready = true;
    state.crossfile_wanted = true;

    auto [tx, rx] = platform::channel<CrossFileResult>();
    results = std::move(tx);
    receiver = std::move(rx);
    auto [wake_tx, wake_rx] = platform::channel<std::monostate>();
    wake = std::move(wake_tx);
    woken = std::move(wake_rx);
  }

  // Only the reference table is changed: no such file is written, and no check becomes due by
  // itself. A test that adds a reader later must set `crossfile_wanted` as well.
  void read_by(const std::string& file, std::set<std::string> globals) {
    engine::diagnostics::FunctionReferences record;
    record.global_names = engine::diagnostics::NameList(globals);
    engine::diagnostics::update_file_references(state.references_by_file, (dir.path() / file).string(), record);
  }

  // One main-loop turn of the check: start it and, when a thread ran, adopt its result.
  std::optional<bool> turn() {
    // An empty result means that no check started, or that none answered in time. Otherwise the
    // value tells whether the stored diagnostics changed. The wake signal is consumed too, so that
    // a later turn can't mistake it for its own.
    spawn_crossfile_check(state, results, wake);
    if (!state.crossfile_running) return std::nullopt;
    auto got = receiver.recv_for(std::chrono::seconds(30));
    EXPECT_TRUE(woken.recv_for(std::chrono::seconds(30)));
    if (!got) return std::nullopt;
    return apply_crossfile_check_result(state, std::move(*got));
  }

  std::vector<std::string> stored_messages() const {
    std::vector<std::string> out;
    // Diagnostics are stored under the file's URI, whereas the check's inputs are stored under its
    // path. A file without an entry gives an empty list.
    const auto it = state.unused_function_diagnostics.find(a_uri);
    if (it == state.unused_function_diagnostics.end()) return out;
    for (const auto& record : it->second) out.push_back(record["message"].get<std::string>());
    return out;
  }
};

// Each case closes one gate of a workspace that is otherwise ready, so that gate alone explains
// the refusal.
TEST(UnusedFunctionCheck, NoCheckWhileAGateIsClosed) {
  struct Case {
    const char* name;
    void (*close)(ServerState&);
  };
  const Case cases[] = {
      {"no full warm yet", [](ServerState& s) { s.references_ready = false; }},
      {"a file's references unknown", [](ServerState& s) { s.pending_reference_files.insert("/ws/x.lua"); }},
      {"nothing due", [](ServerState& s) { s.crossfile_wanted = false; }},
      {"a check in flight", [](ServerState& s) { s.crossfile_running = true; }},
      {"a warm in flight", [](ServerState& s) { s.warm_in_flight = true; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CheckWorkspace w;
    c.close(w.state);
    // Read after the gate is closed, because one case clears this very flag. A refused gather must
    // leave it as it was, or a check held back by a warm would be forgotten.
    const bool due = w.state.crossfile_wanted;
    EXPECT_FALSE(gather_crossfile_check_inputs(w.state));
    EXPECT_EQ(w.state.crossfile_wanted, due);
  }
}

TEST(UnusedFunctionCheck, CandidatesAreGroupedByFileInRangeOrderWithTheScansRanges) {
  CheckWorkspace w;
  // The index's latest scan of the file puts `Second` elsewhere than the store says.
  engine::annotations::ExternalGlobal second;
  second.name = "Second";
  // The store puts `Second` at byte 102. The scan's 200 must replace that, while `Unused` and
  // `Quiet`, which have no scan entry, keep the store's offsets.
  second.decl_start = 200;
  second.decl_end = 210;
  w.state.globals_by_file[w.a_path] = {second};
  w.state.crossfile_recheck_all = true;

  const auto items = gather_crossfile_check_inputs(w.state);
  ASSERT_TRUE(items);
  ASSERT_EQ(items->size(), 1u);
  const CrossfileCheckItem& item = items->front();
  EXPECT_EQ(item.path, w.a_path);
  // This compares shared pointers, so it passes only when the item shares the index's string and
  // doesn't copy it.
  EXPECT_EQ(item.text, w.state.shared_texts_by_file.at(w.a_path));
  std::vector<std::string> names;
  for (const auto& c : item.candidates) names.push_back(c.name);
  // `Used` is missing because b.lua reads it. `Quiet` is still a candidate: its directive is
  // applied later, when candidates are converted to diagnostics.
  EXPECT_EQ(names, (std::vector<std::string>{"Unused", "Quiet", "Second"}));
  EXPECT_EQ(item.candidates.back().start, 200u);
  EXPECT_EQ(item.candidates.back().end, 210u);
  EXPECT_FALSE(w.state.crossfile_wanted);
  EXPECT_FALSE(w.state.crossfile_recheck_all);
}

TEST(UnusedFunctionCheck, ChecksRunOnlyForChangedInputsAndClearWhatWentAway) {
  CheckWorkspace w;
  // The first check stores hints where there were none, which counts as a change.
  ASSERT_EQ(w.turn(), true);
  // The directive silences `Quiet`; `Used` has a reader in b.lua.
  EXPECT_EQ(w.stored_messages(), (std::vector<std::string>{"unused function 'Unused' (no references in workspace)",
                                                           "unused function 'Second' (no references in workspace)"}));
  // A reference into the stored list, so it must be read before a later turn replaces or removes
  // that list.
  const Json& first = w.state.unused_function_diagnostics.at(w.a_uri).front();
  EXPECT_EQ(first["range"]["start"]["line"], 0);
  // The range starts at the name, after the nine characters of "function ". In the protocol,
  // severity 4 is a hint and tag 1 marks unnecessary code.
  EXPECT_EQ(first["range"]["start"]["character"], 9);
  EXPECT_EQ(first["code"], "unused-function");
  EXPECT_EQ(first["severity"], 4);
  EXPECT_EQ(first["tags"], Json::array({1}));

  // Nothing due: no thread.
  EXPECT_EQ(w.turn(), std::nullopt);
  // Due, but the file's candidates and text are as last time: nothing to convert.
  w.state.crossfile_wanted = true;
  EXPECT_EQ(w.turn(), std::nullopt);
  // The flag is cleared even though no thread ran; otherwise the inputs would be gathered again on
  // each turn.
  EXPECT_FALSE(w.state.crossfile_wanted);
  // After a full warm every file is converted again; the same hints are no change.
  w.state.crossfile_wanted = w.state.crossfile_recheck_all = true;
  // The recheck flag bypasses the comparison with the last inputs, so a thread does run, but it
  // produces the same records.
  EXPECT_EQ(w.turn(), false);

  // The last unused functions get callers: the file's hints go, which is a change.
  w.read_by("c.lua", {"Unused", "Quiet", "Second"});
  w.state.crossfile_wanted = true;
  // `Quiet` needs a reader as well, since it is a candidate despite showing no hint. A file left
  // without candidates must still go through a check, because its old hints have to be removed.
  // Its remembered inputs go too.
  EXPECT_EQ(w.turn(), true);
  EXPECT_FALSE(w.state.unused_function_diagnostics.contains(w.a_uri));
  EXPECT_FALSE(w.state.unused_check_inputs.contains(w.a_path));
}

TEST(UnusedFunctionCheck, LibraryFilesAreNeverCandidates) {
  CheckWorkspace w;
  w.dir.write("addon/.orvanerc.json",
              R"({ "diagnostics": { "enable": ["unused-function"] }, "library": ["a.lua"] })");
  workspace::WorkspaceScan scan;
  scan.folders = {w.root};
  w.state.config = workspace::make_project_config_loader()->load(scan, nullptr);
  // Makes sure the pattern really matches, so that the empty gather below is due to the library
  // setting. All the candidates are in a.lua, which leaves nothing to check.
  ASSERT_TRUE(w.state.config->matches_library_patterns(w.a_path));
  EXPECT_FALSE(gather_crossfile_check_inputs(w.state));
}

TEST(UnusedFunctionCheck, AFailedGatherClearsTheDueFlag) {
  CheckWorkspace w;
  (void)workspace::take_internal_errors();  // earlier tests' reports
  // The gather step is passed in, so the test can make it throw. The exception must end up as one
  // internal error report and not escape into the main loop.
  spawn_crossfile_check_with([](ServerState&) -> std::optional<std::vector<CrossfileCheckItem>> {
    throw std::runtime_error("broken table");
  }, w.state, w.results, w.wake);
  const auto reports = workspace::take_internal_errors();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(workspace::describe_isolation_phase(reports.front().phase, std::nullopt), CROSSFILE_CHECK_PHASE);
  // A flag left set would repeat the same failure on every turn.
  EXPECT_FALSE(w.state.crossfile_wanted);
  EXPECT_FALSE(w.state.crossfile_running);
  // The next turn starts nothing until something makes a check due again.
  EXPECT_EQ(w.turn(), std::nullopt);
}

TEST(UnusedFunctionCheck, AResultWithoutAListOnlyEndsTheCheck) {
  CheckWorkspace w;
  ASSERT_EQ(w.turn(), true);
  const auto stored = w.state.unused_function_diagnostics;
  const auto inputs = w.state.unused_check_inputs;
  // Set by hand, because the turn above already finished its check. A result without a list must
  // clear this flag, or no further check could start, and must keep the earlier hints and inputs.
  w.state.crossfile_running = true;
  EXPECT_FALSE(apply_crossfile_check_result(w.state, CrossFileResult{CrossfileCheckResult{}}));
  EXPECT_FALSE(w.state.crossfile_running);
  EXPECT_EQ(w.state.unused_function_diagnostics, stored);
  EXPECT_EQ(w.state.unused_check_inputs, inputs);
}

TEST(UnusedFunctionFileDiagnostics, TextConfigurationAndDisk) {
  test::TempDir dir;
  // Only this folder enables the check, and it raises the severity to warning, which is 2 in the
  // records below.
  dir.write("on/.orvanerc.json", R"({ "diagnostics": { "enable": ["unused-function"], "severity": { "unused-function": "warning" } } })");
  const std::string on = dir.write("on/a.lua", "local x = 1\nfunction F() end\n").string();
  const std::string off = dir.write("off/a.lua", "function F() end\n").string();
  engine::config::ConfigSet config;
  ASSERT_TRUE(config.load(dir.path() / "on"));
  // `start` is the byte offset of `F` in the text that gets used: 12 + 9 = 21 on disk in `on`, 40
  // + 9 = 49 in the edited text, and 9 in `off`.
  auto at = [](std::string path, std::uint32_t start) {
    return std::vector<UnusedFunctionCandidate>{{std::move(path), "F", start, start + 1, false}};
  };
  // The editor's text decides positions and directives, not the disk's.
  const auto edited = std::make_shared<const std::string>("---@diagnostic disable: unused-function\nfunction F() end\n");

  struct Case {
    const char* name;
    std::vector<UnusedFunctionCandidate> candidates;
    std::shared_ptr<const std::string> text;
    std::vector<int> lines;
  };
  // A null text makes the function read the file from disk. A file that can't be read gives an
  // empty list, not an exception.
  const Case cases[] = {
      {"read from disk", at(on, 21), nullptr, {1}},
      {"the editor's text silences it", at(on, 49), edited, {}},
      {"off by default elsewhere", at(off, 9), nullptr, {}},
      {"no candidates", {}, nullptr, {}},
      {"unreadable file", at((dir.path() / "on/gone.lua").string(), 0), nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // With no candidates there is no file name to take, so the enabled file's path is used; the
    // empty result then comes from the empty list and not from the configuration.
    const std::string path = c.candidates.empty() ? on : c.candidates.front().file;
    const Json records = unused_function_diagnostics_for_file(path, c.candidates, c.text, config);
    std::vector<int> lines;
    for (const auto& r : records) {
      lines.push_back(r["range"]["start"]["line"].get<int>());
      EXPECT_EQ(r["severity"], 2);
    }
    EXPECT_EQ(lines, c.lines);
  }
}

}  // namespace
}  // namespace orvane::server::lsp
