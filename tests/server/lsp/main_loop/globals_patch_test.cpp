// The rename and signature patches of the workspace layer against full rebuilds: over generated
// workspaces and edits, a patched layer must store the same bytes and hold the same working
// fields as the full build of the same tables, and edits the patch cannot vouch for must build
// in full.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "engine/pre_globals/blob/store_codec.hpp"
#include "engine/pre_globals/blob/stub_loader.hpp"
#include "engine/pre_globals/scanned_stubs.hpp"
#include "platform/binary/encoder.hpp"
#include "server/lsp/main_loop/globals_basis.hpp"
#include "server/lsp/main_loop/globals_patch.hpp"
#include "server/lsp/main_loop/state.hpp"
#include "workspace/globals/globals_inputs.hpp"

namespace orvane::server::lsp {
namespace {

namespace stubs = engine::pre_globals::testing;
namespace blob = engine::pre_globals::blob;

const std::string FRAME_API =
    "---@class Frame\n"
    "---@field shown boolean\n"
    "Frame = {}\n"
    "function GetTime() return 0 end\n"
    "function CreateFrame(kind) return Frame end\n";

void set_file(ServerState& state, const std::string& path, std::string_view text) {
  stubs::ScannedStubs scanned;
  stubs::scan_stub_text(scanned, path, text);
  state.globals_by_file[path] = std::move(scanned.globals);
  state.classes_by_file[path] = std::move(scanned.classes);
  state.aliases_by_file[path] = std::move(scanned.aliases);
  if (scanned.events.empty()) {
    state.events_by_file.erase(path);
  } else {
    state.events_by_file[path] = std::move(scanned.events);
  }
}

std::vector<std::uint8_t> stored_bytes(const workspace::PreResolvedGlobals& layer) {
  return platform::binary::encode_record(
             [&](platform::binary::Encoder& e) { blob::Codec<workspace::PreResolvedGlobals>::write(e, layer); })
      .value();
}

template <class T>
bool same_elements(const engine::analysis::model::LayeredVec<T>& a, const engine::analysis::model::LayeredVec<T>& b) {
  if (a.len() != b.len()) return false;
  for (std::uint64_t i = 0; i < a.len(); ++i) {
    if (!(a.get(i) == b.get(i))) return false;
  }
  return true;
}

// Everything a reader of the layer sees: the stored encoding and every working field.
void expect_same_layer(const workspace::PreResolvedGlobals& patched, const workspace::PreResolvedGlobals& full) {
  EXPECT_TRUE(stored_bytes(patched) == stored_bytes(full)) << "stored encoding";
  EXPECT_TRUE(same_elements(patched.symbols, full.symbols));
  EXPECT_TRUE(same_elements(patched.functions, full.functions));
  EXPECT_TRUE(same_elements(patched.exprs, full.exprs));
  EXPECT_TRUE(same_elements(patched.tables, full.tables));
  EXPECT_TRUE(same_elements(patched.scopes, full.scopes));
  EXPECT_TRUE(patched.scope0_symbols == full.scope0_symbols);
  EXPECT_TRUE(patched.symbol_locations.to_map() == full.symbol_locations.to_map());
  EXPECT_TRUE(patched.function_locations.to_map() == full.function_locations.to_map());
  EXPECT_TRUE(patched.field_locations.to_map() == full.field_locations.to_map());
#define ORVANE_SAME_FIELD(field) EXPECT_TRUE(patched.field == full.field) << #field
  ORVANE_SAME_FIELD(stub_functions_end);
  ORVANE_SAME_FIELD(stub_class_names);
  ORVANE_SAME_FIELD(anchored_paths);
  ORVANE_SAME_FIELD(creates_global_args);
  ORVANE_SAME_FIELD(alias_entries);
  ORVANE_SAME_FIELD(namespace_functions);
  ORVANE_SAME_FIELD(namespace_class_fields);
  ORVANE_SAME_FIELD(qualified_function_names);
  ORVANE_SAME_FIELD(function_owners);
  ORVANE_SAME_FIELD(marked_functions);
  ORVANE_SAME_FIELD(untyped_param_functions);
  ORVANE_SAME_FIELD(arity_mismatch_functions);
  ORVANE_SAME_FIELD(marked_functions_by_file);
  ORVANE_SAME_FIELD(value_global_sites);
  ORVANE_SAME_FIELD(file_deferred_globals);
  ORVANE_SAME_FIELD(file_function_ids);
  ORVANE_SAME_FIELD(file_call_sites);
  ORVANE_SAME_FIELD(file_call_keys);
  ORVANE_SAME_FIELD(call_key_ranges);
  ORVANE_SAME_FIELD(class_field_sites);
  ORVANE_SAME_FIELD(file_class_fields);
  ORVANE_SAME_FIELD(matched_functions);
  ORVANE_SAME_FIELD(symbol_name_ids);
  ORVANE_SAME_FIELD(workspace_global_sites);
  ORVANE_SAME_FIELD(workspace_class_sites);
  ORVANE_SAME_FIELD(workspace_alias_sites);
  ORVANE_SAME_FIELD(workspace_function_sites);
  ORVANE_SAME_FIELD(callback_registries);
  ORVANE_SAME_FIELD(callback_event_args);
  ORVANE_SAME_FIELD(addon_tables_by_root);
  ORVANE_SAME_FIELD(expr_writer_records);
  ORVANE_SAME_FIELD(expr_writer_files);
  ORVANE_SAME_FIELD(seed_symbols);
  ORVANE_SAME_FIELD(keyed_argument_positions);
  ORVANE_SAME_FIELD(keyed_entry_ids);
  ORVANE_SAME_FIELD(keyed_entry_values);
  ORVANE_SAME_FIELD(expr_definition_sites);
  ORVANE_SAME_FIELD(classes_replaced_by_file_fields);
  ORVANE_SAME_FIELD(alias_generic_constraints);
  ORVANE_SAME_FIELD(class_writer_files);
  ORVANE_SAME_FIELD(cross_file_excluded_classes);
  ORVANE_SAME_FIELD(deferred_value_exprs);
  ORVANE_SAME_FIELD(deferred_global_writers);
  ORVANE_SAME_FIELD(root_restricted_globals);
  ORVANE_SAME_FIELD(root_restricted_exprs);
  ORVANE_SAME_FIELD(deferred_global_keys);
  ORVANE_SAME_FIELD(indexed_value_exprs);
  ORVANE_SAME_FIELD(cross_file_class_fields);
  ORVANE_SAME_FIELD(class_field_writer_exprs);
  ORVANE_SAME_FIELD(cross_file_fact_tables);
  ORVANE_SAME_FIELD(excluded_tables);
  ORVANE_SAME_FIELD(open_texts);
  ORVANE_SAME_FIELD(config);
#undef ORVANE_SAME_FIELD
}

// A generated workspace whose files reach each other: a class with a method, an alias, values
// naming another file's function, tables with field paths, and in every file one function no
// other record names (`File<n>Own`, annotated or not), declared among the file's other records.
std::vector<std::pair<std::string, std::string>> generated_files(std::uint32_t seed, std::size_t count) {
  std::mt19937 random(seed);
  std::vector<std::pair<std::string, std::string>> files;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    std::string text;
    if (i == 0) text += "---@class Widget\n---@field size number\nWidget = {}\nfunction Widget:Show() end\n";
    if (i == 0) text += "---@alias WidgetKind \"a\"|\"b\"\n";
    const std::size_t functions = 1 + random() % 3;
    for (std::size_t f = 0; f < functions; ++f) {
      text += "function File" + n + "Func" + std::to_string(f) + "(a" + (random() % 2 ? ", b" : "") + ") end\n";
      if (f == 0 && random() % 2) text += "---@param x number\n---@return string\n";
      if (f == 0) text += "function File" + n + "Own(x) return x end\n";
    }
    if (random() % 2) text += "File" + n + "Value = " + std::to_string(random() % 100) + "\n";
    if (random() % 2) text += "File" + n + "Table = { count = 1 }\nFile" + n + "Table.inner = {}\n";
    if (i > 0 && random() % 2) text += "File" + n + "Ref = File" + std::to_string(i - 1) + "Func0\n";
    if (random() % 3 == 0) text += "---@return Widget\nfunction File" + n + "MakeWidget() return Widget end\n";
    files.emplace_back("/w/file" + n + ".lua", std::move(text));
  }
  return files;
}

struct Workspace {
  ServerState state;

  explicit Workspace(const std::vector<std::pair<std::string, std::string>>& files) {
    state.services.upkeep = make_index_upkeep();
    state.stub_store = stubs::stub_store_of(FRAME_API);
    for (const auto& [path, text] : files) set_file(state, path, text);
    state.refresh_merged_tables();
    state.rebuild_workspace_globals();
  }

  // Replaces one file; true when the next globals build is patched. Either way the layer the
  // server installs must equal a full build of the same tables.
  bool edit(const std::string& path, const std::string& text) {
    set_file(state, path, text);
    state.refresh_merged_tables();
    const bool patched = patch_workspace_globals(state) != nullptr;
    state.rebuild_workspace_globals();
    const std::shared_ptr<const workspace::PreResolvedGlobals> full = workspace::build_workspace_globals(state.collect_globals_inputs());
    expect_same_layer(*state.workspace_globals, *full);
    return patched;
  }
};

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at == std::string::npos) ADD_FAILURE() << "no " << from << " in " << text;
  else text.replace(at, from.size(), to);
  return text;
}

// No class or alias is declared after the line holding `from` (the records the patch moves
// when an edit there changes the line's length are the globals alone).
bool only_globals_after(const std::string& text, const std::string& from) {
  std::size_t at = text.find('\n', text.find(from));
  while (at != std::string::npos && at + 1 < text.size()) {
    const std::size_t end = text.find('\n', at + 1);
    const std::string line = text.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
    if (line.starts_with("---@class") || line.starts_with("---@field") || line.starts_with("---@alias")) return false;
    at = end;
  }
  return true;
}

TEST(GlobalsPatch, RenamesOfAFunctionNoOtherRecordNamesArePatchedAndEqualAFullBuild) {
  for (std::uint32_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    const auto files = generated_files(seed, 6);
    Workspace w(files);
    std::mt19937 random(seed * 7919u);
    // Renames chained on patched layers: to fresh names of the same length and back, and of a
    // function at the end of the file to other lengths.
    for (int step = 0; step < 4; ++step) {
      const std::size_t i = random() % files.size();
      const auto& [path, text] = files[i];
      const std::string own = "File" + std::to_string(i) + "Own(";
      const std::string fresh = "Frsh" + std::to_string(i) + "Ow" + std::to_string(step) + "(";
      ASSERT_EQ(own.size(), fresh.size());
      EXPECT_TRUE(w.edit(path, replaced(text, own, fresh))) << "rename in " << path;
      EXPECT_TRUE(w.edit(path, text)) << "rename back in " << path;
      // Renames to other lengths move the later records: patched when they are all globals,
      // chained on the patched layers.
      const bool moves = only_globals_after(text, own);
      const std::string longer = "File" + std::to_string(i) + "OwnLonger" + std::to_string(step) + "(";
      EXPECT_EQ(w.edit(path, replaced(text, own, longer)), moves) << "longer rename in " << path;
      EXPECT_EQ(w.edit(path, replaced(text, own, "Fo" + std::to_string(step) + "(")), moves)
          << "shorter rename in " << path;
      EXPECT_EQ(w.edit(path, text), moves) << "rename back in " << path;
      // A comment line on top moves every record and changes none.
      // File 0's class and its field move too, which only a full build moves.
      const bool all_move = i != 0 && only_globals_after("--\n" + text, "--");
      EXPECT_EQ(w.edit(path, "-- moved\n" + text), all_move) << "comment in " << path;
      EXPECT_EQ(w.edit(path, text), all_move) << "comment out in " << path;
      // A function added at the end, then renamed to a longer and a shorter name, and removed
      // again.
      const std::string tail = "\nfunction Tail" + std::to_string(step) + "() end\n";
      EXPECT_TRUE(w.edit(path, text + tail));
      EXPECT_TRUE(w.edit(path, text + replaced(tail, "Tail", "LongerTail")));
      EXPECT_TRUE(w.edit(path, text + replaced(tail, "Tail", "T")));
      EXPECT_TRUE(w.edit(path, text));
    }
  }
}

// The files no edit touched keep their digests from layer to layer; a file whose records change
// gets a new one, so a rename to a name it has come to mention builds in full.
TEST(GlobalsPatch, ANameAFileCameToMentionStopsALaterRename) {
  const std::string file_a = "function OwnA(x) end\nfunction LastA() end\n";
  const std::string file_b = "function OwnB(x) end\n";
  Workspace w({{"/w/a.lua", file_a}, {"/w/b.lua", file_b}, {"/w/c.lua", "function OwnC() end\n"}});
  EXPECT_TRUE(w.edit("/w/a.lua", replaced(file_a, "OwnA(", "NewA(")));
  EXPECT_TRUE(w.edit("/w/a.lua", file_a));
  // b.lua now reads a global no record declares yet (a full build).
  EXPECT_FALSE(w.edit("/w/b.lua", file_b + "Copied = FreshTarget\n"));
  EXPECT_FALSE(w.edit("/w/a.lua", replaced(file_a, "OwnA(", "FreshTarget(")));
  EXPECT_FALSE(w.edit("/w/a.lua", file_a));
  // b.lua reads another name instead (no literal: a full build); the first is free again.
  EXPECT_FALSE(w.edit("/w/b.lua", file_b + "Copied = OtherTarget\n"));
  EXPECT_TRUE(w.edit("/w/a.lua", replaced(file_a, "OwnA(", "FreshTarget(")));
}

TEST(GlobalsPatch, SignatureChangesOfAFunctionNoOtherRecordNamesArePatchedAndEqualAFullBuild) {
  for (std::uint32_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    const auto files = generated_files(seed, 6);
    Workspace w(files);
    for (std::size_t i = 0; i < files.size(); ++i) {
      const auto& [path, text] = files[i];
      // A renamed parameter (in the documentation too), chained on the patched layer, then the
      // old text again.
      const bool typed = text.find("---@param x number\n---@return string\n") != std::string::npos;
      const bool moves = only_globals_after(text, "Own(x)");
      std::string renamed = replaced(text, "Own(x) return x", "Own(y) return y");
      if (typed) renamed = replaced(renamed, "@param x number", "@param y number");
      EXPECT_TRUE(w.edit(path, renamed)) << "parameter rename in " << path;
      if (typed) {
        // Other parameter and result types.
        const std::string retyped = replaced(renamed, "@param y number", "@param y string");
        EXPECT_TRUE(w.edit(path, retyped));
        EXPECT_TRUE(w.edit(path, replaced(retyped, "@return string", "@return number")));
        EXPECT_EQ(w.edit(path, replaced(text, "@return string", "@return any|nil")), moves)
            << "a result of another length before other records moves them";
      }
      // Back from the longer result the records after it moved with, or from the rename.
      EXPECT_EQ(w.edit(path, text), !typed || moves);
      // A longer and a shorter body: the function's declaration holds the edit, the later
      // records move.
      EXPECT_TRUE(w.edit(path, replaced(text, "Own(x) return x end", "Own(x) return x  end"))) << "body in " << path;
      EXPECT_TRUE(w.edit(path, replaced(text, "Own(x) return x end", "Own(x) return x--\nend")));
      EXPECT_TRUE(w.edit(path, text));
      // A function at the end of the file: its parameters renamed to other lengths, typed,
      // added and removed. A parameter more or less moves the symbol ids of every later
      // function, in this file's later records and in every later file.
      const std::string tail = "\nfunction Tail" + std::to_string(i) + "(a) end\n";
      EXPECT_TRUE(w.edit(path, text + tail));
      EXPECT_TRUE(w.edit(path, text + replaced(tail, "(a)", "(longer)")));
      EXPECT_TRUE(w.edit(path, text + replaced(tail, "(a)", "(a) return 1")));
      EXPECT_TRUE(w.edit(path, text + replaced(tail, "(a)", "(a, b)"))) << "one more symbol moves the rest";
      EXPECT_TRUE(w.edit(path, text + replaced(tail, "(a)", "()")));
      EXPECT_TRUE(w.edit(path, text + replaced(tail, "(a)", "(a, b, c)")));
      EXPECT_TRUE(w.edit(path, text)) << "the function removed";
      // A parameter added to and removed from the file's own function, before its later
      // records, and a result slot added to its documentation.
      EXPECT_EQ(w.edit(path, replaced(text, "Own(x) return x", "Own(x, y) return x")), moves) << "in " << path;
      EXPECT_EQ(w.edit(path, text), moves);
      EXPECT_EQ(w.edit(path, replaced(text, "Own(x) return x", "Own() return 1")), moves);
      EXPECT_EQ(w.edit(path, text), moves);
      if (typed) {
        EXPECT_EQ(w.edit(path, replaced(text, "---@return string\n", "---@return string\n---@return number\n")),
                  moves);
        EXPECT_EQ(w.edit(path, text), moves);
      }
      // A typed function at the end returning a value and then none: into the file's marked
      // functions and out again.
      const std::string typed_tail = "\n---@param a number\nfunction Tail" + std::to_string(i) + "(a) end\n";
      EXPECT_TRUE(w.edit(path, text + typed_tail));
      EXPECT_TRUE(w.edit(path, text + replaced(typed_tail, "(a)", "(a) return 1")));
      EXPECT_TRUE(w.edit(path, text + typed_tail));
      EXPECT_TRUE(w.edit(path, text)) << "a marked function removed";
      // A value's literal negated (the later records move with it) and back.
      const std::string value = "File" + std::to_string(i) + "Value = ";
      if (text.find(value) != std::string::npos) {
        EXPECT_TRUE(w.edit(path, replaced(text, value, value + "-")));
        EXPECT_TRUE(w.edit(path, text));
        // Made a table: no longer a literal, so built in full, and back.
        EXPECT_FALSE(w.edit(path, replaced(text, value, value + "{} -- ")));
        EXPECT_FALSE(w.edit(path, text));
      }
      // A class result made built-in patches; the class back does not, the old record naming none.
      const std::string maker = "@return Widget\nfunction File" + std::to_string(i) + "MakeWidget";
      if (text.find(maker) != std::string::npos) {
        EXPECT_TRUE(w.edit(path, replaced(text, maker, replaced(maker, "Widget\n", "string\n"))));
        EXPECT_FALSE(w.edit(path, text));
      }
    }
  }
}

const std::string FILE_A =
    "---@class Widget\n---@field size number\nWidget = {}\nfunction Widget:Show() end\n"
    "---@alias WidgetKind \"a\"|\"b\"\nfunction SharedName() end\n";
const std::string FILE_B =
    "function OwnB(x) end\nfunction ReadByC() end\nValueB = 1\nfunction SharedName() end\n"
    "function CalledByC() end\nfunction TypeOfD() end\nfunction LastB() end\n";
const std::string FILE_C = "RefC = ReadByC\nfunction OwnC() end\nResultC = CalledByC()\n";
const std::string FILE_D =
    "TableD = {}\nTableD.field = 1\nfunction OwnD() end\n---@param w TypeOfD\nfunction TakesD(w) end\n";

TEST(GlobalsPatch, EditsOutsideAPlainRenameBuildInFull) {
  struct Case {
    const char* what;
    std::string text;  // the new text of /w/b.lua
    bool patched;
  };
  const std::vector<Case> cases = {
      {"a rename (the control)", replaced(FILE_B, "OwnB(", "NewB("), true},
      {"the same text again (the layer as it is)", FILE_B, true},
      {"an added function", FILE_B + "function Added() end\n", true},
      {"an added function named as another file's value", FILE_B + "function RefC() end\n", false},
      {"a removed function (the later records move)", replaced(FILE_B, "function OwnB(x) end\n", ""), true},
      {"a removed function another file reads", replaced(FILE_B, "function ReadByC() end\n", ""), false},
      {"a renamed parameter", replaced(FILE_B, "OwnB(x)", "OwnB(y)"), true},
      {"a rename of another length at the end", replaced(FILE_B, "LastB(", "LastOfB("), true},
      {"a rename of another length before a value", replaced(FILE_B, "OwnB(", "OwnBee("), true},
      {"a name another file declares", replaced(FILE_B, "OwnB(", "OwnC("), false},
      {"a stub global's name", replaced(FILE_B, "OwnB(", "GetTime("), false},
      {"a stub class's name", replaced(FILE_B, "OwnB(", "Frame("), false},
      {"a workspace class's name", replaced(FILE_B, "OwnB(", "Widget("), false},
      {"an alias's name", replaced(FILE_B, "OwnB(", "WidgetKind("), false},
      {"another file's table", replaced(FILE_B, "OwnB(", "TableD("), false},
      {"a method's name", replaced(FILE_B, "OwnB(", "Show("), false},
      {"an old name another file reads", replaced(FILE_B, "ReadByC(", "ReadByX("), false},
      {"an old name another file calls", replaced(FILE_B, "CalledByC(", "CalledByX("), false},
      {"an old name another file's type names", replaced(FILE_B, "TypeOfD(", "TypeOfX("), false},
      {"an old name another file declares", replaced(FILE_B, "SharedName(", "SharedNamf("), false},
      {"a renamed value", replaced(FILE_B, "ValueB =", "ValueC ="), true},
      {"two renamed functions", replaced(replaced(FILE_B, "OwnB(", "NewB("), "ReadByC(", "ReadByX("), false},
      {"a rename with a new class", "---@class Extra\n" + replaced(FILE_B, "OwnB(", "NewB("), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Workspace w({{"/w/a.lua", FILE_A}, {"/w/b.lua", FILE_B}, {"/w/c.lua", FILE_C}, {"/w/d.lua", FILE_D}});
    EXPECT_EQ(w.edit("/w/b.lua", c.text), c.patched);
  }
}

// Removals of one record of a file, its later records moving with the edit. A removed plain
// function takes its symbols, function, scope and literal along, and every later id of the
// workspace (in later files too) moves down.
TEST(GlobalsPatch, ARemovedFunctionIsPatchedOrBuildsInFull) {
  const std::vector<std::pair<std::string, std::string>> files = {
      {"/w/1.lua", "function Lead(x) end\nAlphaValue = 1\nfunction AlphaLast(a, b) end\n"},
      {"/w/2.lua",
       "---@class Gadget\n---@field n number\nGadget = {}\nfunction Gadget:Spin() end\nfunction BetaOwn() end\n"
       "---@param n number\n---@return string\nfunction BetaTyped(n) return '' end\n"},
      {"/w/3.lua", "RefGamma = GammaRead\nfunction GammaRead(t) return t end\n"},
      {"/w/4.lua", "BetaTable = { size = 1 }\nfunction SharedEnd() end\n"},
      {"/w/5.lua", "---@return Gadget\nfunction EpsMake() return Gadget end\nfunction SharedEnd() end\n"},
      {"/w/6.lua", "---@param g Gadget\nfunction EpsTakes(g) end\n"},
      {"/w/7.lua", "Omega = {}\nfunction Omega.Run() end\n"},
      {"/w/8.lua", "---@return number, string\nfunction ZetaLast(a) return 1, '' end\n"},
  };
  auto without = [&](std::size_t file, const std::string& line) { return replaced(files[file].second, line, ""); };
  struct Case {
    const char* what;
    std::size_t file;
    std::string text;
    bool patched;
    bool put_back;  // the text back, an addition, patches
  };
  const std::vector<Case> cases = {
      {"in the first file", 0, without(0, "function AlphaLast(a, b) end\n"), true, true},
      {"a typed, marked one", 1,
       without(1, "---@param n number\n---@return string\nfunction BetaTyped(n) return '' end\n"), true, true},
      {"its documentation left behind", 1, without(1, "function BetaTyped(n) return '' end\n"), true, true},
      {"one taking a class, its file left empty", 5, "", true, false},
      {"with return slots, in the last file (no function beside it)", 7, "", true, false},
      {"one its own file reads", 2, without(2, "function GammaRead(t) return t end\n"), false, false},
      {"the first declaration of a name", 3, without(3, "function SharedEnd() end\n"), false, false},
      {"a second declaration of a name", 4, without(4, "function SharedEnd() end\n"), false, false},
      {"a table's member", 6, without(6, "function Omega.Run() end\n"), false, false},
      {"before the file's later records, which move", 0, without(0, "function Lead(x) end\n"), true, true},
      {"before a class declaration, which moves", 1, without(1, "function Gadget:Spin() end\n"), false, false},
      {"a function before the class's method", 1,
       replaced(files[1].second, "function BetaOwn() end\n", ""), true, true},
      {"a value and the function after it", 0, without(0, "AlphaValue = 1\nfunction AlphaLast(a, b) end\n"), false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Workspace w(files);
    EXPECT_EQ(w.edit(files[c.file].first, c.text), c.patched);
    // Chained: the text back, and the removal again patches as the first did.
    EXPECT_EQ(w.edit(files[c.file].first, files[c.file].second), c.put_back);
    EXPECT_EQ(w.edit(files[c.file].first, c.text), c.patched);
  }
}

// Records made before the removed function, or stub records the workspace writes, that name a
// function made after it: the drop must renumber them too, though they come early in their lists.
TEST(GlobalsPatch, ARemovedFunctionRenumbersLaterIdsHeldByEarlierAndStubRecords) {
  const std::vector<std::pair<std::string, std::string>> files = {
      {"/w/1.lua", "function FirstGone() end\nEarlyTable = {}\nEarlyRef = LateRead\nFrame.early = LateRead\n"},
      {"/w/2.lua", "function MidGone(a) end\nfunction MidKept(b) end\n"},
      {"/w/3.lua",
       "function LateRead(x) return x end\nEarlyTable.run = LateRead\nfunction EarlyTable.Method() end\n"
       "function Frame.LateHook() end\n"},
  };
  // With whether putting it back patches: a file's only function has none beside it.
  const std::vector<std::tuple<std::size_t, std::string, bool>> removals = {
      {0, "function FirstGone() end\n", false},
      {1, "function MidGone(a) end\n", true},
      {1, "function MidKept(b) end\n", true},
  };
  for (const auto& [file, line, put_back] : removals) {
    SCOPED_TRACE(line);
    Workspace w(files);
    EXPECT_TRUE(w.edit(files[file].first, replaced(files[file].second, line, "")));
    EXPECT_EQ(w.edit(files[file].first, files[file].second), put_back);
  }
}

// Additions of one global function to a file, the mirror of the removals: its symbols,
// function, scope and literal come in beside its nearest function in the file's list, every
// later id of the workspace (in later files too) moves up, and the file's later records move.
TEST(GlobalsPatch, AnAddedFunctionIsPatchedOrBuildsInFull) {
  const std::vector<std::pair<std::string, std::string>> files = {
      {"/w/1.lua", "function Lead(x) end\nAlphaValue = 1\nfunction AlphaLast(a, b) end\n"},
      {"/w/2.lua",
       "---@class Gadget\n---@field n number\nGadget = {}\nfunction Gadget:Spin() end\nfunction BetaOwn() end\n"
       "---@param n number\n---@return string\nfunction BetaTyped(n) return '' end\n"},
      {"/w/3.lua", "RefGamma = GammaRead\nRefLater = NotYet\nfunction GammaRead(t) return t end\n"},
      {"/w/4.lua", "BetaTable = { size = 1 }\nfunction SharedEnd() end\n"},
      {"/w/5.lua", "Omega = {}\nfunction Omega.Run() end\nfunction OmegaLast() end\n"},
      {"/w/6.lua", "---@return number, string\nfunction ZetaLast(a) return 1, '' end\n"},
  };
  const std::string plain = "function Added(q) end\n";
  const std::string documented = "---@param q number\n---@return string\nfunction Added(q) return '' end\n";
  auto with = [&](std::size_t file, const std::string& at, const std::string& line) {
    return replaced(files[file].second, at, line + at);
  };
  struct Case {
    const char* what;
    std::size_t file;
    std::string text;
    bool patched;
  };
  const std::vector<Case> cases = {
      {"at the end of the first file", 0, files[0].second + plain, true},
      {"between a value and a function, which moves", 0, with(0, "function AlphaLast", plain), true},
      {"before the file's first function", 0, plain + files[0].second, true},
      {"documented, marked, after a class's method", 1, files[1].second + documented, true},
      {"between two functions, the later one documented", 1, with(1, "---@param n", documented), true},
      {"with return slots, in the last file", 5, documented + files[5].second, true},
      {"after a table's member", 4, files[4].second + plain, true},
      {"a name another file reads", 0, files[0].second + "function NotYet() end\n", false},
      {"a name a later file declares", 0, files[0].second + "function SharedEnd() end\n", false},
      {"a name its own file declares", 0, files[0].second + "function Lead() end\n", false},
      {"a stub global's name", 0, files[0].second + "function GetTime() end\n", false},
      {"a value's name", 0, files[0].second + "function AlphaValue() end\n", false},
      {"a class's name", 0, files[0].second + "function Gadget() end\n", false},
      {"a method on a table", 4, files[4].second + "function Omega.Added() end\n", false},
      {"a parameter of a class type", 0, files[0].second + "---@param g Gadget\nfunction Added(g) end\n", false},
      {"inside another function's documentation", 1, with(1, "---@return string", plain), false},
      {"with a new class", 0, files[0].second + "---@class Extra\nExtra = {}\n" + plain, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Workspace w(files);
    EXPECT_EQ(w.edit(files[c.file].first, c.text), c.patched);
    if (!c.patched) continue;
    // Chained: removed again, then added again, each on the patched layer before it.
    EXPECT_TRUE(w.edit(files[c.file].first, files[c.file].second));
    EXPECT_TRUE(w.edit(files[c.file].first, c.text));
  }
}

// Records made before the added function, or stub records the workspace writes, that name a
// function made after it: the insertion must renumber them too.
TEST(GlobalsPatch, AnAddedFunctionRenumbersLaterIdsHeldByEarlierAndStubRecords) {
  const std::vector<std::pair<std::string, std::string>> files = {
      {"/w/1.lua", "function FirstKept() end\nEarlyTable = {}\nEarlyRef = LateRead\nFrame.early = LateRead\n"},
      {"/w/2.lua", "function MidKept(b) end\n"},
      {"/w/3.lua",
       "function LatePlain() end\nfunction LateRead(x) return x end\nEarlyTable.run = LateRead\n"
       "function EarlyTable.Method() end\nfunction Frame.LateHook() end\n"},
  };
  const std::vector<std::pair<std::size_t, std::string>> additions = {
      {0, "function FirstAdded() end\n" + files[0].second},
      {1, files[1].second + "function MidAdded(a) end\n"},
      {2, "function LateAdded(a, b) end\n" + files[2].second},
  };
  for (const auto& [file, text] : additions) {
    SCOPED_TRACE(text);
    Workspace w(files);
    EXPECT_TRUE(w.edit(files[file].first, text));
    EXPECT_TRUE(w.edit(files[file].first, files[file].second));
  }
}

// A function removed or added between others of its file: the file's id lists (all its
// functions, its marked ones) keep the ids before it, lose or gain its own, and renumber the
// ids after it, in order.
TEST(GlobalsPatch, AFunctionRemovedOrAddedBetweenOthersOfItsFileRenumbersItsIdLists) {
  const std::string middle = "function Middle(a) end\n";
  const std::string kept = "---@param n number\nfunction KeptFirst(n) end\nfunction KeptSecond(b) end\n" + middle +
                           "---@param s string\nfunction KeptLast(s) end\nfunction KeptTail() end\n";
  const std::vector<std::pair<std::string, std::string>> files = {
      {"/w/1.lua", "function Before() end\n"},
      {"/w/2.lua", kept},
      {"/w/3.lua", "---@param x number\nfunction After(x) end\n"},
  };
  const std::vector<std::pair<const char*, std::string>> edits = {
      {"the middle one removed", replaced(kept, middle, "")},
      {"one added in the middle", replaced(kept, middle, middle + "function Added(q) end\n")},
      {"a marked one added in the middle", replaced(kept, middle, middle + "---@param q number\nfunction Added(q) end\n")},
  };
  for (const auto& [what, text] : edits) {
    SCOPED_TRACE(what);
    Workspace w(files);
    EXPECT_TRUE(w.edit(files[1].first, text));
    EXPECT_TRUE(w.edit(files[1].first, kept));
  }
}

// The function-id index of the first build is kept by the patches after it: a record a patch
// rewrote must be walked again, not passed by the reach it had when indexed. Here an early
// value names the last file's function; the first addition moves that function's id up and
// rewrites the value, whose old reach then equals the second addition's place.
TEST(GlobalsPatch, AKeptFunctionIdIndexPassesOverNoRecordAPatchRewrote) {
  std::vector<std::pair<std::string, std::string>> files;
  files.emplace_back("/w/a.lua", "function Early() end\nEarlyRef = LateRead\n");
  for (int i = 10; i < 40; ++i) {
    const std::string n = std::to_string(i);
    files.emplace_back("/w/m" + n + ".lua", "function M" + n + "a(x) end\nfunction M" + n + "b(y) end\n");
  }
  files.emplace_back("/w/z.lua", "function LateRead(x) return x end\n");
  Workspace w(files);
  const auto index = w.state.globals_basis->function_ids;
  ASSERT_TRUE(index);
  const auto& [near_path, near_text] = files[files.size() - 2];
  EXPECT_TRUE(w.edit(near_path, near_text + "function AddedNear(q) end\n"));
  EXPECT_EQ(w.state.globals_basis->function_ids, index) << "the index is kept";
  EXPECT_TRUE(w.edit(files.back().first, "function AddedLate(q) end\n" + files.back().second));
  EXPECT_TRUE(w.edit(files.back().first, files.back().second));
}

// A re-sign's symbol shift reads the first build's index too, kept by the patches after it: a
// record an earlier patch rewrote (an early value naming the last file's last function, a later
// function's parameters and scope) must be walked again, though its reach when indexed lies
// below the place the re-sign shifts from and its symbols now lie above it.
TEST(GlobalsPatch, AReSignAfterAnotherPatchRenumbersTheRecordsThatPatchRewrote) {
  std::vector<std::pair<std::string, std::string>> files;
  files.emplace_back("/w/a.lua", "function Early() end\nEarlyRef = LateLast\n");
  for (int i = 10; i < 40; ++i) {
    const std::string n = std::to_string(i);
    files.emplace_back("/w/m" + n + ".lua", "function M" + n + "a(x) end\nfunction M" + n + "b(y) end\n");
  }
  files.emplace_back("/w/z.lua", "");
  const auto& [near_path, near_text] = files[files.size() - 2];
  // Each earlier patch moves the later symbols up by two.
  const std::vector<std::pair<std::string, std::string>> first_edits = {
      {"an addition", near_text + "function AddedNear(q) end\n"},
      {"two parameters added", replaced(near_text, "M39b(y)", "M39b(y, z, w)")},
  };
  for (const std::string late : {"function LateResigned(x) return x end\nfunction LateLast() end\n",
                                 "function LateResigned(x) return x end\nfunction LateLast(a) end\n"}) {
    files.back().second = late;
    // One symbol more and one less, before the later function, which moves.
    for (const std::string& resigned :
         {replaced(late, "(x) return x", "(x, y) return x"), replaced(late, "(x) return x", "() return 1")}) {
      for (const auto& [what, text] : first_edits) {
        SCOPED_TRACE(what + " then " + resigned);
        Workspace w(files);
        const auto index = w.state.globals_basis->function_ids;
        ASSERT_TRUE(index);
        EXPECT_TRUE(w.edit(near_path, text));
        EXPECT_TRUE(w.edit(files.back().first, resigned));
        EXPECT_EQ(w.state.globals_basis->function_ids, index) << "the index is kept";
        EXPECT_TRUE(w.edit(files.back().first, late));
      }
    }
  }
}

// A removal finds the function's literal through the index of the first build, kept by an
// earlier patch that moved the literal and its function's id, as a full build does.
TEST(GlobalsPatch, ARemovalAfterAnotherPatchFindsTheLiteralThatPatchMoved) {
  std::vector<std::pair<std::string, std::string>> files;
  files.emplace_back("/w/a.lua", "function Early() end\n");
  for (int i = 10; i < 40; ++i) {
    const std::string n = std::to_string(i);
    files.emplace_back("/w/m" + n + ".lua", "function M" + n + "a(x) end\nfunction M" + n + "b(y) end\n");
  }
  files.emplace_back("/w/z.lua", "function LateKept(x) end\nfunction LateGone(y) end\n");
  const auto& [near_path, near_text] = files[files.size() - 2];
  const auto& [late_path, late_text] = files.back();
  const std::vector<std::pair<std::string, std::string>> first_edits = {
      {"a removal", "function M39a(x) end\n"},
      {"an addition", near_text + "function AddedNear(q) end\n"},
  };
  for (const auto& [what, text] : first_edits) {
    SCOPED_TRACE(what);
    Workspace w(files);
    const auto index = w.state.globals_basis->function_ids;
    ASSERT_TRUE(index);
    EXPECT_TRUE(w.edit(near_path, text));
    EXPECT_TRUE(w.edit(late_path, "function LateKept(x) end\n"));
    EXPECT_EQ(w.state.globals_basis->function_ids, index) << "the index is kept";
    EXPECT_TRUE(w.edit(late_path, late_text));
  }
}

// A table's methods are made before the plain global functions, so a removal or an addition
// of one, in a file ahead of the methods' or behind it, moves no key of the maps of qualified
// names and owners: the patched layer shares both with the layer before and equals a full build.
TEST(GlobalsPatch, AFunctionRemovedOrAddedLeavesTheMethodNamesAndOwnersShared) {
  const std::string kept = "function Kept(x) return x end\n";
  const std::string late = "function LateKept(x) return x end\n";
  const std::string widget = "Widget = {}\nfunction Widget:Show(a) end\nfunction Widget.Make() return Widget end\n";
  Workspace w({{"/w/a.lua", kept}, {"/w/b.lua", widget}, {"/w/c.lua", late}});
  ASSERT_FALSE(w.state.workspace_globals->qualified_function_names->empty());
  ASSERT_FALSE(w.state.workspace_globals->function_owners->empty());
  const std::vector<std::pair<std::string, std::string>> edits = {
      {"/w/a.lua", kept + "function Extra(y) return y end\n"},
      {"/w/a.lua", kept},
      {"/w/c.lua", late + "function LateExtra(y) return y end\n"},
      {"/w/c.lua", late},
  };
  for (const auto& [path, text] : edits) {
    SCOPED_TRACE(path + ": " + text);
    set_file(w.state, path, text);
    w.state.refresh_merged_tables();
    const std::shared_ptr<const workspace::PreResolvedGlobals> patched = patch_workspace_globals(w.state);
    ASSERT_TRUE(patched);
    EXPECT_GE(patched->qualified_function_names.holders(), 2);
    EXPECT_GE(patched->function_owners.holders(), 2);
    EXPECT_TRUE(w.edit(path, text));
  }
}

// A function removed from inside the next function's documentation: the lines above it that
// it held go back to the next function, whose signature changes with the removal.
const std::string IN_DOC_KEPT =
    "function First(a) end\n"
    "---@param n number\n---@param label string?\n---@return string\nfunction Next(n, label) return '' end\n"
    "function Later(x) end\nLaterValue = 1\nLaterTable = { size = 1 }\n";

// `kept` with `inserted` put before its line starting with `at`.
std::string with_inserted(const std::string& kept, const std::string& at, const std::string& inserted) {
  return replaced(kept, at, inserted + at);
}

TEST(GlobalsPatch, AFunctionRemovedFromTheNextOnesDocumentationIsPatchedOrBuildsInFull) {
  struct Case {
    const char* what;
    std::string before;  // the old text of /w/b.lua
    std::string after;   // its new text
    bool patched;
  };
  const std::string gone = "function Gone(a) return a end\n";
  const std::string result = "---@return string\nfunction Next";
  const std::string at_end = "function First(a) end\n---@param n number\n---@return string\nfunction Next(n) return '' end\n";
  const std::string one_result = "function First(a) end\n---@param n number\n---@return number\nfunction Next(n) return 1 end\n";
  const std::string reads_c = replaced(IN_DOC_KEPT, "Next(", "ReadByC(");
  const std::string member_next = "Tbl = {}\n" + replaced(IN_DOC_KEPT, "function Next(", "function Tbl.Next(");
  const std::vector<Case> cases = {
      {"between the parameter and result lines", with_inserted(IN_DOC_KEPT, result, gone), IN_DOC_KEPT, true},
      {"with a parameter line of its own", with_inserted(IN_DOC_KEPT, result, "---@param a number\n" + gone),
       IN_DOC_KEPT, true},
      {"after the first parameter line", with_inserted(IN_DOC_KEPT, "---@param label", gone), IN_DOC_KEPT, true},
      {"the next function last in the file", with_inserted(at_end, "---@return string\nfunction Next", gone), at_end,
       true},
      {"a result line going back (one more symbol)", with_inserted(one_result, "function Next", gone), one_result,
       true},
      {"before the whole documentation (the next function unchanged)",
       with_inserted(IN_DOC_KEPT, "---@param n number", gone), IN_DOC_KEPT, true},
      {"the next function another file reads", with_inserted(reads_c, "---@return string\nfunction ReadByC", gone),
       reads_c, false},
      {"the removed function another file calls",
       with_inserted(IN_DOC_KEPT, result, "function CalledByC() return 1 end\n"), IN_DOC_KEPT, false},
      {"a class type going back", with_inserted(replaced(IN_DOC_KEPT, "n number", "n Widget"), result, gone),
       replaced(IN_DOC_KEPT, "n number", "n Widget"), false},
      {"a description naming the removed function",
       with_inserted(replaced(IN_DOC_KEPT, "n number", "n number from Gone"), result, gone),
       replaced(IN_DOC_KEPT, "n number", "n number from Gone"), false},
      {"the next function renamed too", with_inserted(IN_DOC_KEPT, result, gone),
       replaced(IN_DOC_KEPT, "Next(", "Nxt("), false},
      {"a later record changed too", with_inserted(IN_DOC_KEPT, result, gone),
       replaced(IN_DOC_KEPT, "Later(x)", "Later(y)"), false},
      {"the next function's body lengthened too", with_inserted(IN_DOC_KEPT, result, gone),
       replaced(IN_DOC_KEPT, "return '' end", "return ''  end"), false},
      {"the next function a table's member", with_inserted(member_next, "---@return string\nfunction Tbl.Next", gone),
       member_next, false},
      {"an earlier function re-signed", replaced(with_inserted(IN_DOC_KEPT, result, gone), "First(a)", "First(b)"),
       IN_DOC_KEPT, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Workspace w({{"/w/a.lua", FILE_A}, {"/w/b.lua", c.before}, {"/w/c.lua", FILE_C}});
    EXPECT_EQ(w.edit("/w/b.lua", c.after), c.patched);
  }
  // Chained: removed, put back (in full), removed again on the rebuilt layer, then the next
  // function re-signed and a comment moving the file on the patched layers.
  Workspace w({{"/w/a.lua", FILE_A}, {"/w/b.lua", with_inserted(IN_DOC_KEPT, result, gone)}, {"/w/c.lua", FILE_C}});
  EXPECT_TRUE(w.edit("/w/b.lua", IN_DOC_KEPT));
  EXPECT_FALSE(w.edit("/w/b.lua", with_inserted(IN_DOC_KEPT, result, gone)));
  EXPECT_TRUE(w.edit("/w/b.lua", IN_DOC_KEPT));
  const std::string retyped = replaced(IN_DOC_KEPT, "n number", "n integer");
  EXPECT_TRUE(w.edit("/w/b.lua", retyped));
  EXPECT_TRUE(w.edit("/w/b.lua", "-- a note\n" + retyped));
}

const std::string SIGNATURES =
    "---@param x number\n---@return string\nfunction Typed(x) return '' end\n"
    "function Untyped(a, b) end\n"
    "function ReadByC(a) end\n"
    "---@return number\nfunction CalledByC() return 1 end\n"
    "function SharedName(a) end\n"
    "function GetTime(a) end\n"
    "function WidgetKind(a) end\n"
    "function field(a) end\n"
    "---@param w Widget\nfunction TakesWidget(w) end\n"
    "---@param f fun(n: number)\nfunction TakesFun(f) end\n"
    "---@param r number\n---@param ... Widget\nfunction TakesRest(r, ...) end\n"
    "---@param a any\nfunction Last(a) end\n";

TEST(GlobalsPatch, SignatureChangesOutsideAPlainOneBuildInFull) {
  struct Case {
    const char* what;
    std::string text;  // the new text of /w/b.lua
    bool patched;
  };
  const std::vector<Case> cases = {
      {"a parameter type", replaced(SIGNATURES, "x number", "x string"), true},
      {"a result type", replaced(SIGNATURES, "string\nfunction Typed", "number\nfunction Typed"), true},
      {"a renamed parameter", replaced(SIGNATURES, "Untyped(a, b)", "Untyped(c, b)"), true},
      {"a parameter left untyped", replaced(SIGNATURES, "@param a any\nfunction Last", "@param b any\nfunction Last"),
       true},
      {"a type of another length at the end", replaced(SIGNATURES, "a any", "a string|nil"), true},
      {"an added parameter at the end", replaced(SIGNATURES, "Last(a)", "Last(a, b)"), true},
      {"a removed parameter before later functions", replaced(SIGNATURES, "Untyped(a, b)", "Untyped(a)"), true},
      {"all parameters removed", replaced(SIGNATURES, "Untyped(a, b)", "Untyped()"), true},
      {"a result slot added", replaced(SIGNATURES, "---@return string\n", "---@return string\n---@return number\n"),
       true},
      {"the one result slot removed", replaced(SIGNATURES, "---@return string\n", ""), true},
      {"a parameter and two result slots added to the first function",
       replaced(SIGNATURES, "---@param x number\n---@return string\nfunction Typed(x)",
                "---@param x number\n---@param y string\n---@return string\n---@return number\n"
                "---@return boolean\nfunction Typed(x, y)"),
       true},
      {"an added parameter another file reads", replaced(SIGNATURES, "ReadByC(a)", "ReadByC(a, b)"), false},
      {"a removed result another file's value takes", replaced(SIGNATURES, "---@return number\nfunction CalledByC", "function CalledByC"),
       false},
      {"an added parameter of a name another file declares", replaced(SIGNATURES, "SharedName(a)", "SharedName(a, b)"),
       false},
      {"an added parameter of a class type", replaced(SIGNATURES, "---@param w Widget\nfunction TakesWidget(w)",
       "---@param w Widget\n---@param v Widget\nfunction TakesWidget(w, v)"), true},
      {"an added parameter of a class the old record lacks", replaced(SIGNATURES, "---@param w Widget\nfunction TakesWidget(w)",
       "---@param w Widget\n---@param v Frame\nfunction TakesWidget(w, v)"), false},
      {"an added parameter and another function changed",
       replaced(replaced(SIGNATURES, "Last(a)", "Last(a, b)"), "Untyped(a, b)", "Untyped(c, b)"), false},
      {"a parameter another file reads", replaced(SIGNATURES, "ReadByC(a)", "ReadByC(b)"), false},
      {"a result another file's value takes", replaced(SIGNATURES, "number\nfunction CalledByC", "string\nfunction CalledByC"),
       false},
      {"a name another file declares", replaced(SIGNATURES, "SharedName(a)", "SharedName(b)"), false},
      {"a stub global's name", replaced(SIGNATURES, "GetTime(a)", "GetTime(b)"), false},
      {"an alias's name", replaced(SIGNATURES, "WidgetKind(a)", "WidgetKind(b)"), false},
      {"a field's name", replaced(SIGNATURES, "field(a)", "field(b)"), false},
      {"a parameter beside a class type renamed", replaced(replaced(SIGNATURES, "w Widget", "v Widget"), "TakesWidget(w)", "TakesWidget(v)"),
       true},
      {"a class type made built-in", replaced(SIGNATURES, "w Widget", "w string"), true},
      {"a class type the old record lacks", replaced(SIGNATURES, "w Widget", "w Frame "), false},
      {"a class type in a union", replaced(SIGNATURES, "w Widget", "w Widget|nil"), false},
      {"a class type only the old variadic parameter wrote",
       replaced(SIGNATURES, "r number\n---@param ... Widget", "r Widget\n---@param ... number"), false},
      {"a function type", replaced(SIGNATURES, "n: number", "n: string"), false},
      {"a class the type takes on", replaced(SIGNATURES, "x number", "x Widget"), false},
      {"two changed functions", replaced(replaced(SIGNATURES, "x number", "x string"), "Untyped(a, b)", "Untyped(c, b)"),
       false},
  };
  const std::string other = "RefC = ReadByC\nResultC = CalledByC()\nfunction SharedName(b) end\nTableC = {}\nTableC.field = 1\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Workspace w({{"/w/a.lua", FILE_A}, {"/w/b.lua", SIGNATURES}, {"/w/c.lua", other}});
    EXPECT_EQ(w.edit("/w/b.lua", c.text), c.patched);
  }
}

const std::string MIDDLE =
    "function First(a) end\n"
    "---@param x number\n---@return string\nfunction Middle(x) return '' end\n"
    "function Plain(a, b) end\n"
    "---@return Widget\nfunction Maker() return Widget end\n"
    "function ReadByC(a) end\n"
    "---@param n number\nfunction Last(n) end\n";

// Later records of every kind the patch moves: values, a table with fields, a table's method
// and field, an alias of another file's function, a method on another file's class.
const std::string LATER_RECORDS =
    "LaterCount = 1\nLaterLabel = \"a\"\nLaterEmpty = {}\n"
    "LaterTable = { count = 1, label = \"b\", [1] = 2 }\nLaterTable.extra = 2\nLaterTable.inner = {}\n"
    "function LaterTable:Show(a) end\nfunction LaterTable.inner.Make() return 1 end\n"
    "LaterRef = OwnC\nLaterCall = GetTime()\nfunction Widget:Later() end\n";

// A later class with fields, a method reading them, and one declared again by another file.
const std::string LATER_CLASSES =
    "---@class LaterKind\n---@field count number\n---@field label string\nLaterKind = {}\n"
    "function LaterKind:Get() return self.count end\n"
    "---@class (exact) LaterPlain\nLaterPlain = {}\n";

TEST(GlobalsPatch, EditsInTheMiddleOfAFileMoveTheLaterRecordsOrBuildInFull) {
  struct Case {
    const char* what;
    std::string before;  // the old text of /w/b.lua
    std::string after;   // its new text
    bool patched;
  };
  auto lengthened = [](const std::string& text) { return replaced(text, "Middle(", "MiddleLonger("); };
  const std::string longer = lengthened(MIDDLE);
  const std::string with_value = MIDDLE + "LaterValue = 1\n";
  const std::string with_method = MIDDLE + "function Widget:Later() end\n";
  const std::string with_shared = MIDDLE + "function OwnC() end\n";
  const std::string with_records = MIDDLE + LATER_RECORDS;
  const std::string with_class = MIDDLE + "---@class Later\nLater = {}\n";
  const std::string with_class_field = MIDDLE + "Widget.size = 2\nWidget.extra = \"x\"\n";
  const std::vector<Case> cases = {
      {"a longer rename", MIDDLE, longer, true},
      {"a shorter rename", MIDDLE, replaced(MIDDLE, "Middle(", "Mi("), true},
      {"a rename of the first record", MIDDLE, replaced(MIDDLE, "First(", "FirstOfAll("), true},
      {"a longer parameter type", MIDDLE, replaced(MIDDLE, "x number", "x number|nil"), true},
      {"a shorter result type", MIDDLE,
       replaced(MIDDLE, "@return string\nfunction Middle", "@return any\nfunction Middle"), true},
      {"a longer parameter name", MIDDLE, replaced(MIDDLE, "Plain(a, b)", "Plain(alpha, b)"), true},
      {"a comment line before later functions", MIDDLE, replaced(MIDDLE, "---@param x", "-- a note\n---@param x"),
       true},
      {"a longer body before later functions", MIDDLE, replaced(MIDDLE, "First(a) end", "First(a) local b = a end"),
       true},
      {"a comment line before a later value", with_value, replaced(with_value, "---@param x", "-- a note\n---@param x"),
       true},
      {"an added result line (one more symbol)", MIDDLE, replaced(MIDDLE, "---@param x", "---@return nil\n---@param x"),
       true},
      {"an added parameter before later values, tables and members", with_records,
       replaced(with_records, "Plain(a, b)", "Plain(a, b, c)"), true},
      {"a removed parameter before a later class", with_class, replaced(with_class, "Plain(a, b)", "Plain(a)"), true},
      {"an added parameter and a later record changed", MIDDLE,
       replaced(replaced(MIDDLE, "Plain(a, b)", "Plain(a, b, c)"), "ReadByC(a)", "ReadByC(b)"), false},
      {"a later record changed too", MIDDLE, replaced(longer, "Plain(a, b)", "Plain(c, b)"), false},
      {"a later record's own length changed", MIDDLE, replaced(longer, "Plain(a, b) end", "Plain(a, b)  end"), false},
      {"a delta that differs between records", MIDDLE,
       replaced(longer, "end\n---@return Widget", "end\n\n---@return Widget"), false},
      {"an earlier record changed too", MIDDLE, replaced(longer, "First(a)", "First(b)"), false},
      {"a later value", with_value, lengthened(with_value), true},
      {"a later method", with_method, lengthened(with_method), true},
      {"a later name another file declares", with_shared, lengthened(with_shared), true},
      {"later values, tables and members", with_records, lengthened(with_records), true},
      {"later values, tables and members after a shorter type", with_records,
       replaced(with_records, "x number", "x any"), true},
      {"a comment line before later values, tables and members", with_records, "-- a note\n" + with_records, true},
      {"a later table's field value changed too", with_records,
       replaced(lengthened(with_records), "count = 1", "count = 3"), false},
      {"a later table's field key of another length", with_records,
       replaced(lengthened(with_records), "count = 1", "counter = 1"), false},
      {"a later value's literal changed too", with_records,
       replaced(lengthened(with_records), "LaterCount = 1", "LaterCount = 2"), false},
      {"a later table field added", with_records,
       replaced(lengthened(with_records), "[1] = 2 }", "[1] = 2, more = 1 }"), false},
      {"a later class", with_class, lengthened(with_class), true},
      {"a later field of another file's class", with_class_field, lengthened(with_class_field), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Workspace w({{"/w/a.lua", FILE_A}, {"/w/b.lua", c.before}, {"/w/c.lua", FILE_C}});
    EXPECT_EQ(w.edit("/w/b.lua", c.after), c.patched);
  }
  // Edits chained on moved layers: longer, shorter, back, then a signature change moving them.
  for (const std::string& text : {MIDDLE, with_records, MIDDLE + LATER_CLASSES}) {
    Workspace w({{"/w/a.lua", FILE_A}, {"/w/b.lua", text}, {"/w/c.lua", FILE_C}});
    EXPECT_TRUE(w.edit("/w/b.lua", lengthened(text)));
    EXPECT_TRUE(w.edit("/w/b.lua", replaced(text, "Middle(", "Mdl(")));
    EXPECT_TRUE(w.edit("/w/b.lua", text));
    EXPECT_TRUE(w.edit("/w/b.lua", replaced(text, "x number", "x number|string")));
    EXPECT_TRUE(w.edit("/w/b.lua", text));
    EXPECT_TRUE(w.edit("/w/b.lua", "-- a note\n" + text));
    EXPECT_TRUE(w.edit("/w/b.lua", text));
  }
}

// A module table published as a global early, its fields set before and after a class on a
// local table: the global's record carries positions on both sides of an edit between them.
const std::string MODULE =
    "local M = {}\nModuleB = M\nlocal function readA() return 1 end\nM.readA = readA\n"
    "function MidEdited() end\n"
    "---@class ModuleWidget\n---@field label string\n---@field count number\nlocal Widget = {}\n"
    "Widget.__index = Widget\n---@return ModuleWidget\n"
    "function Widget.new() local self = setmetatable({}, Widget) self.label = \"a\" return self end\n"
    "function Widget:Describe() return self.label end\nM.Widget = Widget\n"
    "local function compute() return 2 end\nM.compute = compute\nfunction ModuleLast() end\n";

// A file that declares classes and no global: one class extends the other, a field is typed
// with another file's class.
const std::string TYPES =
    "---@class TypeA\n---@field a number\n---@field b string\n---@class TypeB : TypeA\n---@field c Widget\n";

TEST(GlobalsPatch, EditsBeforeLaterClassDeclarationsMoveThemOrBuildInFull) {
  struct Case {
    const char* what;
    std::string before;  // the old text of /w/b.lua
    std::string after;   // its new text
    bool patched;
  };
  auto lengthened = [](const std::string& text) { return replaced(text, "Middle(", "MiddleLonger("); };
  const std::string classes = MIDDLE + LATER_CLASSES;
  const std::string longer = lengthened(classes);
  const std::string first_class = "---@class Earlier\n---@field n number\nEarlier = {}\n" + classes;
  const std::string extended = classes + "---@class Widget\n---@field extra string\n";
  const std::string records = classes + LATER_RECORDS;
  // A comment between a later class's field lines: the class keeps its first field and moves
  // the rest.
  const std::string noted = replaced(classes, "---@field count number\n", "---@field count number\n-- a note\n");
  const std::string tail = MIDDLE + "---@class Tail\n---@field a number\n---@field b number\n";
  const std::vector<Case> cases = {
      {"a longer rename", classes, longer, true},
      {"a shorter type", classes, replaced(classes, "x number", "x any"), true},
      {"a comment line before them", classes, "-- a note\n" + classes, true},
      {"a class before the edit stays", first_class, lengthened(first_class), true},
      {"later values, tables and members among them", records, lengthened(records), true},
      {"a class field's type changed too", classes, replaced(longer, "count number", "count string"), false},
      {"a class field of another length", classes, replaced(longer, "label string", "labels string"), false},
      {"a class field added", classes, replaced(longer, "---@field label", "---@field more number\n---@field label"),
       false},
      {"a class of another delta", classes, replaced(longer, "end\n---@class LaterKind", "end\n\n---@class LaterKind"),
       false},
      {"a class edited alone", classes, replaced(classes, "---@class (exact) LaterPlain", "---@class LaterPlain"),
       false},
      {"a later class another file declares too", extended, lengthened(extended), true},
      {"a module table with fields on both sides", MODULE, replaced(MODULE, "MidEdited(", "MidEditedLonger("), true},
      {"a module table's later field renamed too", MODULE,
       replaced(replaced(MODULE, "MidEdited(", "MidEditedLonger("), "M.compute =", "M.computed ="), false},
      {"a module table's earlier field renamed too", MODULE,
       replaced(replaced(MODULE, "MidEdited(", "MidEditedLonger("), "M.readA =", "M.readAB ="), false},
      {"a module table's later field only", MODULE, replaced(MODULE, "M.compute =", "M.computed ="), false},
      {"a comment between a class's field lines", classes, noted, true},
      {"a comment between a module class's field lines", MODULE,
       replaced(MODULE, "---@field label string\n", "---@field label string\n-- a note\n"), true},
      {"a comment between the field lines of a class no record follows", tail,
       replaced(tail, "---@field a number\n", "---@field a number\n-- a note\n"), true},
      {"a line on top of a file of classes alone", TYPES, "\n" + TYPES, true},
      {"a comment between the field lines of a file of classes alone", TYPES,
       replaced(TYPES, "---@field a number\n", "---@field a number\n-- a note\n"), true},
      {"a class field retyped in a file of classes alone", TYPES, replaced("\n" + TYPES, "a number", "a string"),
       false},
      {"a class added to a file of classes alone", TYPES, TYPES + "---@class TypeC\n", false},
      {"a code line between a class's field lines", classes,
       replaced(classes, "---@field count number\n", "---@field count number\nlocal spare = 1\n"), false},
      {"a comment between field lines, a later field's type changed too", classes,
       replaced(noted, "label string", "label number"), false},
      {"a comment between field lines, a later class of another delta", classes,
       replaced(noted, "end\n---@class (exact) LaterPlain", "end\n\n---@class (exact) LaterPlain"), false},
      {"a comment between field lines and a rename before them", classes, lengthened(noted), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Workspace w({{"/w/a.lua", FILE_A}, {"/w/b.lua", c.before}, {"/w/c.lua", FILE_C}});
    EXPECT_EQ(w.edit("/w/b.lua", c.after), c.patched);
  }
  // Edits chained on layers whose module table and class moved: longer, shorter, back.
  Workspace w({{"/w/a.lua", FILE_A}, {"/w/b.lua", MODULE}, {"/w/c.lua", FILE_C}});
  EXPECT_TRUE(w.edit("/w/b.lua", replaced(MODULE, "MidEdited(", "MidEditedLonger(")));
  EXPECT_TRUE(w.edit("/w/b.lua", replaced(MODULE, "MidEdited(", "Mid(")));
  EXPECT_TRUE(w.edit("/w/b.lua", MODULE));
  // A comment between a class's field lines, a rename before the class while it is there and
  // back, the comment out.
  Workspace n({{"/w/a.lua", FILE_A}, {"/w/b.lua", classes}, {"/w/c.lua", FILE_C}});
  EXPECT_TRUE(n.edit("/w/b.lua", noted));
  EXPECT_TRUE(n.edit("/w/b.lua", lengthened(noted)));
  EXPECT_TRUE(n.edit("/w/b.lua", noted));
  EXPECT_TRUE(n.edit("/w/b.lua", classes));
}

// Edits a user makes inside the module between its table's fields, renaming no record: each
// record keeps its positions before the edit and moves those after it.
TEST(GlobalsPatch, EditsBetweenAModuleTablesFieldsMoveTheirLaterPartsOrBuildInFull) {
  struct Case {
    const char* what;
    std::string after;  // the new text of /w/b.lua
    bool patched;
  };
  const std::string body_line = "self.label = \"a\" return self end\n";
  const std::string with_line = replaced(MODULE, body_line, "self.label = \"a\" local spare = 1 return self end\n");
  const std::vector<Case> cases = {
      {"a longer function body", with_line, true},
      {"a shorter function body", replaced(MODULE, "self.label = \"a\"", "self.label = \"\""), true},
      {"a method body whose guard changes",
       replaced(MODULE, "return self.label end", "local spare = 1 return self.label end"), false},
      {"a comment line before the class", replaced(MODULE, "---@class ModuleWidget", "-- a note\n---@class ModuleWidget"),
       true},
      {"a body edit after the class, before the last field",
       replaced(MODULE, "return 2 end\nM.compute", "return 20 end\nM.compute"), true},
      {"a line before the first field", replaced(MODULE, "local function readA", "local spare = 1\nlocal function readA"),
       true},
      {"a longer body of a global function", replaced(MODULE, "MidEdited() end", "MidEdited() local a = 1 end"), true},
      {"a longer body of the last function", replaced(MODULE, "ModuleLast() end", "ModuleLast() local a = 1 end"),
       true},
      {"the last function's body returning a value", replaced(MODULE, "ModuleLast() end", "ModuleLast() return 1 end"),
       true},
      {"a body line and a renamed function", replaced(with_line, "MidEdited(", "MidEditedLonger("), false},
      {"the later field renamed too", replaced(with_line, "M.compute =", "M.computed ="), false},
      {"a later field of another delta", replaced(with_line, "M.compute = compute", "M.compute  = compute"), false},
      {"a field added", replaced(MODULE, "M.compute = compute\n", "M.compute = compute\nM.extra = 1\n"), false},
      {"the class's field changed too", replaced(with_line, "label string", "label number"), false},
      {"a later function renamed too", replaced(with_line, "ModuleLast(", "ModuleLast2("), false},
      {"an earlier record's name changed too", replaced(with_line, "ModuleB = M", "ModuleC = M"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Workspace w({{"/w/a.lua", FILE_A}, {"/w/b.lua", MODULE}, {"/w/c.lua", FILE_C}});
    EXPECT_EQ(w.edit("/w/b.lua", c.after), c.patched);
  }
  // A module a stub-typed value and a call read, then chained edits: the line in, a rename
  // while it is there, out again, and a comment on top.
  const std::string module = MODULE + "LaterCall = GetTime()\nM.count = LaterCall\n";
  Workspace w({{"/w/a.lua", FILE_A}, {"/w/b.lua", module}, {"/w/c.lua", FILE_C}});
  const std::string lined = replaced(module, body_line, "self.label = \"a\" local spare = 1 return self end\n");
  EXPECT_TRUE(w.edit("/w/b.lua", lined));
  EXPECT_TRUE(w.edit("/w/b.lua", replaced(lined, "MidEdited(", "MidEditedLonger(")));
  EXPECT_TRUE(w.edit("/w/b.lua", lined));
  EXPECT_TRUE(w.edit("/w/b.lua", module));
  EXPECT_TRUE(w.edit("/w/b.lua", replaced(module, "return 2 end", "return 2 + 2 end")));
  EXPECT_TRUE(w.edit("/w/b.lua", module));
}

// A global function removed from among the module table's fields: the module's record keeps
// its fields before the removal and moves those after it, with the later class and records.
TEST(GlobalsPatch, ARemovedFunctionAmongAModuleTablesFieldsIsPatchedOrBuildsInFull) {
  struct Case {
    const char* what;
    std::string after;  // the new text of /w/b.lua
    bool patched;
  };
  const std::string removed = replaced(MODULE, "function MidEdited() end\n", "");
  const std::vector<Case> cases = {
      {"between the fields", removed, true},
      {"with its line left blank", replaced(MODULE, "function MidEdited() end\n", "\n"), true},
      {"the first field's function", replaced(MODULE, "local function readA() return 1 end\nM.readA = readA\n", ""),
       false},
      {"a later field renamed too", replaced(removed, "M.compute =", "M.computed ="), false},
      {"a later field of another delta", replaced(removed, "M.compute = compute", "M.compute  = compute"), false},
      {"an earlier line lengthened too", replaced(removed, "return 1 end\nM.readA", "return 10 end\nM.readA"), false},
      {"the class's field changed too", replaced(removed, "label string", "label number"), false},
      {"the module's earlier name changed too", replaced(removed, "ModuleB = M", "ModuleC = M"), false},
      {"a later function renamed too", replaced(removed, "ModuleLast(", "ModuleLast2("), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Workspace w({{"/w/a.lua", FILE_A}, {"/w/b.lua", MODULE}, {"/w/c.lua", FILE_C}});
    EXPECT_EQ(w.edit("/w/b.lua", c.after), c.patched);
  }
  // A class whose fields are set on both sides of the removed function.
  const std::string class_fields =
      "---@class Split\n---@field a number\nSplit = {}\nSplit.a = 1\nfunction SplitGone() end\nSplit.b = 2\n"
      "function SplitLast() end\n";
  {
    Workspace split({{"/w/a.lua", FILE_A}, {"/w/b.lua", class_fields}, {"/w/c.lua", FILE_C}});
    const std::string gone = replaced(class_fields, "function SplitGone() end\n", "");
    EXPECT_FALSE(split.edit("/w/b.lua", replaced(gone, "Split.b = 2", "Split.bc = 2")));
    EXPECT_FALSE(split.edit("/w/b.lua", class_fields));
    EXPECT_TRUE(split.edit("/w/b.lua", gone));
  }
  // Chained: put back (an addition among the fields, the module's later parts moving up),
  // removed again, then a body line moving the moved layer once more.
  Workspace w({{"/w/a.lua", FILE_A}, {"/w/b.lua", MODULE}, {"/w/c.lua", FILE_C}});
  EXPECT_TRUE(w.edit("/w/b.lua", removed));
  EXPECT_TRUE(w.edit("/w/b.lua", MODULE));
  EXPECT_TRUE(w.edit("/w/b.lua", removed));
  EXPECT_TRUE(w.edit("/w/b.lua", replaced(removed, "return 2 end", "return 2 + 2 end")));
}

// Members of three kinds of owner: a class on a local table published through the module's
// global, a global table (one member declared twice here, one again by /w/c.lua, one on a call
// result's field) and another file's class.
const std::string MEMBERS =
    "local M = {}\nModuleM = M\n"
    "---@class Box\n---@field size number\nlocal Box = {}\nBox.__index = Box\n"
    "---@param size number\n---@param label string\n---@return Box\n"
    "function Box.new(size, label) return setmetatable({}, Box) end\n"
    "---@param amount number\n---@return number\nfunction Box:Grow(amount) return amount end\n"
    "M.Box = Box\n"
    "Tools = {}\nTools.frame = CreateFrame(\"Frame\")\n"
    "---@param n number\n---@return string\nfunction Tools.format(n) return '' end\n"
    "---@param n number\n---@return number\nfunction Tools:twice(n) return n end\n"
    "---@param n number\nfunction Tools.shared(n) end\n"
    "---@param a number\nfunction Tools.again(a) end\n---@param a string\nfunction Tools.again(a) end\n"
    "---@param a number\nfunction Tools.frame:OnShow(a) end\n"
    "---@param n number\nfunction Widget:Resize(n) end\n"
    "function Last() end\n";

TEST(GlobalsPatch, SignatureChangesOfAMemberNoOtherRecordDeclaresArePatchedOrBuildInFull) {
  struct Case {
    const char* what;
    std::string text;  // the new text of /w/b.lua
    bool patched;
  };
  const std::string grow = "---@param amount number\n---@return number\nfunction Box:Grow";
  const std::vector<Case> cases = {
      {"a code line between a method's parameter and result lines", replaced(MEMBERS, grow,
       "---@param amount number\nlocal spare = 1\n---@return number\nfunction Box:Grow"), true},
      {"a code line between a function member's parameter lines",
       replaced(MEMBERS, "---@param size number\n", "---@param size number\nlocal spare = 1\n"), true},
      {"a method's parameter type", replaced(MEMBERS, "n number\n---@return number", "n string\n---@return number"),
       true},
      {"a function member's result type", replaced(MEMBERS, "---@return string\nfunction Tools.format",
       "---@return number\nfunction Tools.format"), true},
      {"a function member's parameter renamed", replaced(replaced(MEMBERS, "Tools.format(n)", "Tools.format(m)"),
       "---@param n number\n---@return string", "---@param m number\n---@return string"), true},
      {"a result of another length before later records", replaced(MEMBERS, grow,
       "---@param amount number\n---@return number|nil\nfunction Box:Grow"), true},
      {"a method of another file's class", replaced(MEMBERS, "---@param n number\nfunction Widget:Resize",
       "---@param n integer\nfunction Widget:Resize"), true},
      {"a method of a call result's field", replaced(MEMBERS, "---@param a number\nfunction Tools.frame:OnShow",
       "---@param a string\nfunction Tools.frame:OnShow"), true},
      {"a member another file declares too", replaced(MEMBERS, "---@param n number\nfunction Tools.shared",
       "---@param n string\nfunction Tools.shared"), false},
      {"a member declared twice in the file", replaced(MEMBERS, "---@param a number\nfunction Tools.again",
       "---@param a integer\nfunction Tools.again"), false},
      {"a result added", replaced(MEMBERS, "---@return string\nfunction Tools.format",
       "---@return string\n---@return number\nfunction Tools.format"), true},
      {"a method's parameter added", replaced(MEMBERS, "---@return number\nfunction Box:Grow(amount)",
       "---@param by number\n---@return number\nfunction Box:Grow(amount, by)"), true},
      {"a method's one result removed", replaced(MEMBERS, "---@param amount number\n---@return number\n",
       "---@param amount number\n"), true},
      {"a method of another file's class given a parameter", replaced(MEMBERS, "---@param n number\nfunction Widget:Resize(n)",
       "---@param n number\n---@param m number\nfunction Widget:Resize(n, m)"), true},
      {"a parameter added to a member another file declares too", replaced(MEMBERS,
       "---@param n number\nfunction Tools.shared(n)", "---@param n number\n---@param m number\nfunction Tools.shared(n, m)"),
       false},
      {"a method's annotations cut off by a code line", replaced(MEMBERS, grow,
       "---@param amount number\n---@return number\nlocal spare = 1\nfunction Box:Grow"), false},
      {"an explicit self", replaced(MEMBERS, grow, "---@param self Box\n" + grow), false},
      {"a class the old record lacks", replaced(MEMBERS, "---@return number\nfunction Box:Grow",
       "---@return Widget\nfunction Box:Grow"), false},
      {"two members changed", replaced(replaced(MEMBERS, "n number\n---@return number", "n string\n---@return number"),
       "---@return string\nfunction Tools.format", "---@return number\nfunction Tools.format"), false},
  };
  const std::string other = "function Tools.shared(x) end\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Workspace w({{"/w/a.lua", FILE_A}, {"/w/b.lua", MEMBERS}, {"/w/c.lua", other}});
    EXPECT_EQ(w.edit("/w/b.lua", c.text), c.patched);
  }
  // Chained on patched layers: the doc block split, a type changed while it is, back.
  Workspace w({{"/w/a.lua", FILE_A}, {"/w/b.lua", MEMBERS}, {"/w/c.lua", other}});
  const std::string split =
      replaced(MEMBERS, grow, "---@param amount number\nlocal spare = 1\n---@return number\nfunction Box:Grow");
  EXPECT_TRUE(w.edit("/w/b.lua", split));
  const std::string result = "---@return number\nfunction Box:Grow";
  EXPECT_TRUE(w.edit("/w/b.lua", replaced(split, result, "---@return string\nfunction Box:Grow")));
  EXPECT_TRUE(w.edit("/w/b.lua", split));
  EXPECT_TRUE(w.edit("/w/b.lua", MEMBERS));
}

const std::string VALUES =
    "function First(a) end\nCountB = 1\nLabelB = \"ab\"\nReadValue = 3\nFlagB = true\nfunction Last() end\n";

TEST(GlobalsPatch, ALiteralOrNameOfAValueNoOtherRecordNamesIsPatchedOrBuildsInFull) {
  struct Case {
    const char* what;
    std::string text;  // the new text of /w/b.lua
    bool patched;
  };
  const std::vector<Case> cases = {
      {"another number", replaced(VALUES, "CountB = 1", "CountB = 7"), true},
      {"a longer number", replaced(VALUES, "CountB = 1", "CountB = 1.25"), true},
      {"another string", replaced(VALUES, "\"ab\"", "\"cd\""), true},
      {"a longer string", replaced(VALUES, "\"ab\"", "\"a longer one\""), true},
      {"an empty string", replaced(VALUES, "\"ab\"", "\"\""), true},
      {"a renamed value", replaced(VALUES, "CountB =", "TotalB ="), true},
      {"a renamed value of another length", replaced(VALUES, "CountB =", "CountOfB ="), true},
      {"a renamed value with another literal", replaced(VALUES, "CountB = 1", "Tally = 12"), true},
      {"another boolean", replaced(VALUES, "FlagB = true", "FlagB = false"), true},
      {"a number made a string", replaced(VALUES, "CountB = 1", "CountB = \"1\""), false},
      {"a number made a table", replaced(VALUES, "CountB = 1", "CountB = {}"), false},
      {"a number made a call", replaced(VALUES, "CountB = 1", "CountB = GetTime()"), false},
      {"a value another file reads", replaced(VALUES, "ReadValue = 3", "ReadValue = 4"), false},
      {"a name another file declares", replaced(VALUES, "CountB =", "OwnC ="), false},
      {"a stub global's name", replaced(VALUES, "CountB =", "GetTime ="), false},
      {"a class's name", replaced(VALUES, "CountB =", "Widget ="), false},
      {"an alias's name", replaced(VALUES, "CountB =", "WidgetKind ="), false},
      {"a name the same file reads", replaced(VALUES, "CountB =", "Last ="), false},
      {"a later record changed too", replaced(replaced(VALUES, "CountB = 1", "CountB = 2"), "Last()", "Last(a)"),
       false},
  };
  const std::string reader = "UsesValue = ReadValue\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Workspace w({{"/w/a.lua", FILE_A}, {"/w/b.lua", VALUES}, {"/w/c.lua", FILE_C}, {"/w/e.lua", reader}});
    EXPECT_EQ(w.edit("/w/b.lua", c.text), c.patched);
  }
  // Chained on patched layers: literals and names changed, then back.
  Workspace w({{"/w/a.lua", FILE_A}, {"/w/b.lua", VALUES}, {"/w/c.lua", FILE_C}, {"/w/e.lua", reader}});
  const std::string longer = replaced(VALUES, "\"ab\"", "\"abcdef\"");
  EXPECT_TRUE(w.edit("/w/b.lua", longer));
  EXPECT_TRUE(w.edit("/w/b.lua", replaced(longer, "CountB =", "CountOfB =")));
  EXPECT_TRUE(w.edit("/w/b.lua", longer));
  EXPECT_TRUE(w.edit("/w/b.lua", VALUES));
  EXPECT_TRUE(w.edit("/w/b.lua", "-- a note\n" + VALUES));
  EXPECT_TRUE(w.edit("/w/b.lua", VALUES));
}

TEST(GlobalsPatch, ALayerInstalledElsewhereOrNewStubsEndThePatchBasis) {
  Workspace w({{"/w/a.lua", FILE_A}, {"/w/b.lua", FILE_B}});
  set_file(w.state, "/w/b.lua", replaced(FILE_B, "OwnB(", "NewB("));
  w.state.refresh_merged_tables();
  ASSERT_TRUE(patch_workspace_globals(w.state));
  // Another path put a layer in place: the basis no longer describes it.
  const workspace::StoreRef current = w.state.workspace_globals;
  w.state.workspace_globals = workspace::build_workspace_globals(w.state.collect_globals_inputs());
  EXPECT_FALSE(patch_workspace_globals(w.state));
  w.state.workspace_globals = current;
  ASSERT_TRUE(patch_workspace_globals(w.state));
  // The rename undone: every table is the basis's again, but neither another layer nor other
  // settings are the ones it was built with.
  set_file(w.state, "/w/b.lua", FILE_B);
  w.state.refresh_merged_tables();
  ASSERT_TRUE(patch_workspace_globals(w.state));
  w.state.workspace_globals = workspace::build_workspace_globals(w.state.collect_globals_inputs());
  EXPECT_FALSE(patch_workspace_globals(w.state));
  w.state.workspace_globals = current;
  const auto settings = w.state.config;
  w.state.replace_config_set(engine::config::ConfigSet{});
  EXPECT_FALSE(patch_workspace_globals(w.state));
  w.state.config = settings;
  ASSERT_TRUE(patch_workspace_globals(w.state));
  workspace::LoadedStubs stubs;
  stubs.globals = stubs::stub_store_of(FRAME_API);
  w.state.adopt_stubs(std::move(stubs));
  EXPECT_FALSE(patch_workspace_globals(w.state));
}


// What a reader of a layer sees: its stored encoding and the values of the working fields a
// copy of it shares until a patch writes them.
struct LayerSeen {
  std::vector<std::uint8_t> stored;
  decltype(workspace::PreResolvedGlobals::class_field_sites)::value_type class_field_sites;
  decltype(workspace::PreResolvedGlobals::workspace_global_sites)::value_type workspace_global_sites;
  decltype(workspace::PreResolvedGlobals::workspace_class_sites)::value_type workspace_class_sites;
  decltype(workspace::PreResolvedGlobals::class_writer_files)::value_type class_writer_files;
  friend bool operator==(const LayerSeen&, const LayerSeen&) = default;
};

LayerSeen seen(const workspace::PreResolvedGlobals& layer) {
  return LayerSeen{stored_bytes(layer), layer.class_field_sites.to_map(), layer.workspace_global_sites.to_map(),
                   layer.workspace_class_sites.to_map(), layer.class_writer_files.get()};
}

TEST(GlobalsPatch, APatchLeavesTheLayerItCopiedAsReadersSawIt) {
  struct Case {
    const char* what;
    std::string before;  // the old text of /w/b.lua
    std::string after;   // its new text
  };
  const std::string classes = MIDDLE + LATER_CLASSES;
  const std::string records = MIDDLE + LATER_RECORDS;
  const std::vector<Case> cases = {
      {"later classes and class fields moved", classes, replaced(classes, "Middle(", "MiddleLonger(")},
      {"later globals moved", records, replaced(records, "Middle(", "MiddleLonger(")},
      {"a value renamed", VALUES, replaced(VALUES, "CountB =", "CountOfB =")},
      {"a value's literal", VALUES, replaced(VALUES, "CountB = 1", "CountB = 7")},
      {"a parameter renamed", SIGNATURES, replaced(SIGNATURES, "Untyped(a, b)", "Untyped(a, c)")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Workspace w({{"/w/a.lua", FILE_A}, {"/w/b.lua", c.before}, {"/w/c.lua", FILE_C}});
    const workspace::StoreRef previous = w.state.workspace_globals;
    const LayerSeen was = seen(*previous);
    set_file(w.state, "/w/b.lua", c.after);
    w.state.refresh_merged_tables();
    const workspace::StoreRef patched = patch_workspace_globals(w.state);
    ASSERT_TRUE(patched);
    EXPECT_FALSE(seen(*patched) == was);
    EXPECT_TRUE(seen(*previous) == was);
    // The fields only a full build writes are the copied layer's own, not copies of them.
    EXPECT_EQ(&patched->number_literals.get(), &previous->number_literals.get());
    EXPECT_EQ(&patched->stub_class_names.get(), &previous->stub_class_names.get());
    EXPECT_EQ(&patched->deferred_value_exprs.get(), &previous->deferred_value_exprs.get());
    EXPECT_EQ(&patched->root_restricted_exprs.get(), &previous->root_restricted_exprs.get());
    EXPECT_EQ(&patched->indexed_value_exprs.get(), &previous->indexed_value_exprs.get());
    EXPECT_EQ(&patched->class_field_writer_exprs.get(), &previous->class_field_writer_exprs.get());
    // A copy of a patched layer shares what that patch changed, too: patching back to the old
    // text leaves the installed layer as readers saw it, and reads as the first layer did.
    w.state.rebuild_workspace_globals();
    const workspace::StoreRef installed = w.state.workspace_globals;
    const LayerSeen installed_was = seen(*installed);
    set_file(w.state, "/w/b.lua", c.before);
    w.state.refresh_merged_tables();
    const workspace::StoreRef back = patch_workspace_globals(w.state);
    ASSERT_TRUE(back);
    EXPECT_TRUE(seen(*back) == was);
    EXPECT_TRUE(seen(*installed) == installed_was);
  }
}

}  // namespace
}  // namespace orvane::server::lsp
