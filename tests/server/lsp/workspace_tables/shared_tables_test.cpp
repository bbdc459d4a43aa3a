// The shared record lists of the index tables: the merged tables and a globals snapshot read
// the lists as they were when taken, whatever the tables do after.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/lsp/main_loop/state.hpp"
#include "workspace/globals/globals_inputs.hpp"

namespace orvane::server::lsp {
namespace {

namespace ann = engine::annotations;

ann::ExternalGlobal global(std::string name) {
  ann::ExternalGlobal out;
  out.name = std::move(name);
  return out;
}

// A template because the callers pass merged tables, shared lists and plain vectors; it needs only
// iteration and a name member.
template <class Range>
std::vector<std::string> names(const Range& records) {
  std::vector<std::string> out;
  for (const auto& record : records) out.push_back(record.name);
  return out;
}

TEST(SharedTables, MergedListsReadTheFilesInPathOrderAndSkipEmptyOnes) {
  ServerState state;
  // The files are entered out of path order, and the empty lists sit first and last in that order,
  // where skipping them is easiest to get wrong.
  state.globals_by_file["/w/c.lua"] = {global("C1"), global("C2")};
  state.globals_by_file["/w/a.lua"] = {};
  state.globals_by_file["/w/b.lua"] = {global("B1")};
  state.globals_by_file["/w/d.lua"] = {};
  state.refresh_merged_tables();

  EXPECT_EQ(names(state.merged_globals), (std::vector<std::string>{"B1", "C1", "C2"}));
  // Indexing has to cross file borders: index 2 passes over the empty a.lua and the single record
  // of b.lua to reach the second record of c.lua.
  ASSERT_EQ(state.merged_globals.size(), 3u);
  EXPECT_EQ(state.merged_globals[2].name, "C2");
  EXPECT_EQ(state.merged_globals.front().name, "B1");
}

TEST(SharedTables, AReplacedFileListLeavesEarlierReadersAsTheyWere) {
  ServerState state;
  state.globals_by_file["/w/a.lua"] = {global("Old")};
  state.aliases_by_file["/w/a.lua"] = {};
  state.refresh_merged_tables();
  // Taken before the replacement below, so it must go on giving Old.
  const workspace::WorkspaceGlobalsSnapshot snapshot = state.share_globals_inputs();

  // A rebuild replaces the file's list; the merged table and the snapshot keep the old one
  // alive until the next refresh.
  state.globals_by_file["/w/a.lua"] = {global("New")};
  EXPECT_EQ(names(state.merged_globals), (std::vector<std::string>{"Old"}));
  // The snapshot is const, so take() runs on a temporary copy of it.
  EXPECT_EQ(names(workspace::WorkspaceGlobalsSnapshot(snapshot).take().globals), (std::vector<std::string>{"Old"}));

  // The refresh is what makes the merged table follow the new list; until then it keeps reading
  // the replaced one.
  state.refresh_merged_tables();
  EXPECT_EQ(names(state.merged_globals), (std::vector<std::string>{"New"}));
  EXPECT_EQ(names(state.collect_globals_inputs().globals), (std::vector<std::string>{"New"}));
}

TEST(SharedTables, EditingASharedListCopiesItFirst) {
  workspace::SharedList<ann::ExternalGlobal> list = std::vector{global("A")};
  // A second holder of the same records, which forces the first edit() to copy before it changes
  // anything.
  const workspace::SharedList<ann::ExternalGlobal> reader = list;
  list.edit().push_back(global("B"));
  EXPECT_EQ(names(reader), (std::vector<std::string>{"A"}));
  EXPECT_EQ(names(list), (std::vector<std::string>{"A", "B"}));
  EXPECT_FALSE(list.shares_with(reader));

  // The only holder edits in place.
  const ann::ExternalGlobal* first = &list[0];
  // The earlier edit gave this list records of its own, so no other holder is left and no copy is
  // needed.
  list.edit().front().name = "A2";
  // An unchanged address shows that the records were not copied. The edit must not add an element
  // here, since growth could move them.
  EXPECT_EQ(&list[0], first);
  EXPECT_EQ(list[0].name, "A2");
}

TEST(SharedTables, TheSnapshotGivesTheOwnedInputsInTheirOrder) {
  ServerState state;
  auto callback = [](std::string name) {
    ann::ExternalGlobal out = global(std::move(name));
    // This field is what tells the two kinds of record apart: those with it set appear among the
    // annotated globals, the plain ones do not.
    out.edit_rare().callback_event_arg = 1;
    return out;
  };
  // Of the stub records only StubRegister is expected in the result, and neither one shows up in
  // the globals list.
  state.stub_index.annotated = {callback("StubRegister"), global("StubPlain")};
  state.globals_by_file["/w/b.lua"] = {global("B"), callback("Register")};
  state.globals_by_file["/w/a.lua"] = {global("A")};
  state.self_field_globals_by_file["/w/a.lua"] = {global("Self.x")};

  const workspace::WorkspaceGlobalsInputs in = state.collect_globals_inputs();
  // The self-field records come after the globals of every file: Self.x belongs to a.lua yet
  // follows the records of b.lua.
  EXPECT_EQ(names(in.globals), (std::vector<std::string>{"A", "B", "Register", "Self.x"}));
  // The stub's callback precedes those of the workspace files. Register is in both lists.
  EXPECT_EQ(names(in.annotated_globals), (std::vector<std::string>{"StubRegister", "Register"}));
}

}  // namespace
}  // namespace orvane::server::lsp
