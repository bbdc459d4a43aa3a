// The test that finds a later edit touching one file's global records: which table changes
// still read as one file's edit, and the class lists the edit gives back.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/pre_globals/scanned_stubs.hpp"
#include "server/lsp/main_loop/globals_basis.hpp"
#include "server/lsp/main_loop/state.hpp"

namespace orvane::server::lsp {
namespace {

namespace stubs = engine::pre_globals::testing;

// Checks which changes to the per-file tables single_globals_edit reports as one file's edit. Each
// case starts from the same three-file state, captures a basis, changes globals_by_file or
// classes_by_file, and compares the reported path and class list sizes. The capture must come
// before the change, since the edit is the difference between the two. Nothing is written to disk:
// the paths serve only as table keys.
const std::string A = "/w/a.lua";
const std::string B = "/w/b.lua";
const std::string C = "/w/c.lua";
// PANE and KNOB declare one class each, so a list scanned from both texts joined counts 2 and from
// either alone counts 1.
const std::string PANE = "---@class Pane\n---@field w number\nPane = {}\n";
const std::string KNOB = "---@class Knob\n---@field h number\nKnob = {}\n";

stubs::ScannedStubs basis_scan(const std::string& path, const std::string& text) {
  stubs::ScannedStubs scanned;
  stubs::scan_stub_text(scanned, path, text);
  return scanned;
}

void basis_set_globals(ServerState& state, const std::string& path, const std::string& text) {
  // Replaces the global records alone and leaves the path's class list as it was, so a case can
  // change one table without the other.
  state.globals_by_file[path] = std::move(basis_scan(path, text).globals);
}

void basis_set_classes(ServerState& state, const std::string& path, const std::string& text) {
  state.classes_by_file[path] = std::move(basis_scan(path, text).classes);
}

struct EditCase {
  const char* name;
  // Applied to the state after the basis is captured.
  std::function<void(ServerState&)> change;
  // The edited path, or none when the change is not one file's edit.
  std::optional<std::string> path;
  // Sizes of the edited file's class lists in the basis and after the change; they are not
  // compared when no path is expected.
  std::size_t classes_before = 0;
  std::size_t classes_after = 0;
};

TEST(GlobalsBasis, OneFilesRecordsAndItsClassesAloneReadAsItsEdit) {
  const std::vector<EditCase> cases = {
      {"nothing changed", [](ServerState&) {}, std::string(), 0, 0},
      {"one file's records", [](ServerState& s) { basis_set_globals(s, B, "function BFuncRenamed() end\n"); }, B},
      {"one file's records and classes",
       [](ServerState& s) {
         // PANE stays in the text, so among the globals only the function's name differs, while
         // the class list grows from one to two.
         basis_set_globals(s, A, PANE + "function AFuncRenamed() end\n");
         basis_set_classes(s, A, PANE + KNOB);
       },
       A, 1, 2},
      {"one file's classes alone", [](ServerState& s) { basis_set_classes(s, C, KNOB + PANE); }, C, 1, 2},
      // b.lua held no class list when the basis was taken.
      {"the edited file's class list new",
       [](ServerState& s) {
         basis_set_globals(s, B, "function BFuncRenamed() end\n");
         basis_set_classes(s, B, KNOB);
       },
       B, 0, 1},
      {"the edited file's class list dropped",
       [](ServerState& s) {
         // Without PANE the new text declares no class, and the erase removes the list's entry
         // altogether, which must read as an empty list afterwards.
         basis_set_globals(s, A, "function AFuncRenamed() end\n");
         s.classes_by_file.erase(A);
       },
       A, 1, 0},
      {"another file's class list new",
       [](ServerState& s) {
         // The records of a.lua and the class list of b.lua both differ, so no single path covers
         // the change.
         basis_set_globals(s, A, PANE + "function AFuncRenamed() end\n");
         basis_set_classes(s, B, KNOB);
       },
       std::nullopt},
      {"another file's class list dropped",
       [](ServerState& s) {
         basis_set_globals(s, B, "function BFuncRenamed() end\n");
         s.classes_by_file.erase(C);
       },
       std::nullopt},
      {"another file's classes changed",
       [](ServerState& s) {
         basis_set_globals(s, B, "function BFuncRenamed() end\n");
         basis_set_classes(s, C, KNOB + PANE);
       },
       std::nullopt},
      {"a class list of a path without records",
       [](ServerState& s) {
         // This path has a class list but no entry in globals_by_file, and as a string it sorts
         // between b.lua and c.lua.
         basis_set_globals(s, B, "function BFuncRenamed() end\n");
         basis_set_classes(s, "/w/b0.lua", KNOB);
       },
       std::nullopt},
      {"two files' records",
       [](ServerState& s) {
         basis_set_globals(s, A, PANE + "function AFuncRenamed() end\n");
         basis_set_globals(s, C, KNOB + "function CFuncRenamed() end\n");
       },
       std::nullopt},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    ServerState state;
    // Each case gets a fresh state: a.lua and c.lua have records and one class, b.lua has records
    // only.
    basis_set_globals(state, A, PANE + "function AFunc() end\n");
    basis_set_classes(state, A, PANE);
    basis_set_globals(state, B, "function BFunc() end\n");
    basis_set_globals(state, C, KNOB + "function CFunc() end\n");
    basis_set_classes(state, C, KNOB);
    // An empty layer is enough here, and the capture is given the same pointer that the state
    // holds.
    state.workspace_globals = std::make_shared<const workspace::PreResolvedGlobals>();
    const std::optional<GlobalsBasis> basis = capture_globals_basis(state, state.workspace_globals);
    ASSERT_TRUE(basis);
    c.change(state);
    const std::optional<GlobalsEdit> edit = single_globals_edit(state, *basis);
    // The untouched state still yields an edit, with an empty path, so an empty string and nullopt
    // are different outcomes.
    ASSERT_EQ(edit.has_value(), c.path.has_value());
    // Past this point both optionals hold a value, so *c.path can be read.
    if (!edit) continue;
    EXPECT_EQ(edit->path, *c.path);
    EXPECT_EQ(edit->classes_before.size(), c.classes_before);
    EXPECT_EQ(edit->classes_after.size(), c.classes_after);
  }
}

}  // namespace
}  // namespace orvane::server::lsp
