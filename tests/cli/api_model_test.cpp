// The game API model through the packed stubs and the real binary: what the vendor set, the
// game's UI source and our override stubs make known to `check`, one small add-on of cases.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/run_process.hpp"
#include "support/temp_dir.hpp"

namespace orvane::cli {
namespace {

namespace fs = std::filesystem;

// Runs the real binary once over one folder holding the files of all cases, then compares, case by
// case, the output lines that belong to that case's files with the lines expected. The table of
// cases supplies both the Lua texts and the expected lines, and the shared output is split back to
// its cases by file name. Since the cases share one workspace, a global made in one is seen by the
// others: FrameOther.lua reads the frame that FrameOwn.lua creates. File names must therefore be
// unique across the table, and a new case must not define a name that another expects to be
// undefined.
struct ModelFile {
  // Does double duty: the path below the checked folder, and the prefix by which the file's output
  // lines are found again.
  std::string name;
  std::string text;
};

// With `lines` empty the case claims that its files print nothing at all, which is how the "is
// known" cases work. With several files, `lines` follows the order of the output, not of `files`.
struct ModelCase {
  // A view, so it must point at text that outlives the table, as the string literals here do.
  std::string_view what;
  std::vector<ModelFile> files;
  // Every line `check` prints for the case's files, in the order it prints them.
  std::vector<std::string> lines;
};

// `at` is "file:line:column", counted from 1, and points at the argument: in `number_only(gen)`
// the call's name and parenthesis take 12 columns, so the position ends in 13. The parameter name
// is fixed in the text, so the Lua of a case must call its parameter `n`.
std::string model_mismatch(const std::string& at, const std::string& got) {
  return at + ": warning[type-mismatch] expected `number` for parameter 'n', got `" + got + "`";
}

// The position is the start of the name itself. For a library that is unknown as a whole the name
// is the library's: `os.exit` is expected as undefined global 'os', not as a missing field 'exit'.
std::string model_undefined(const std::string& at, const std::string& name) {
  return at + ": warning[undefined-global] undefined global '" + name + "'";
}

// The position is that of the field, not of the object before it. In
// `ApiModelTypedFrame:NoSuchOwnMethod()` the object takes 18 columns and the colon one, so the
// field is at column 20; reading through `_G.` adds three and gives 23.
std::string model_undefined_field(const std::string& at, const std::string& field, const std::string& class_name) {
  return at + ": warning[undefined-field] undefined field '" + field + "' on class '" + class_name + "'";
}

// A value passed to `number_only` shows its type in the mismatch; one that may be a number
// (an `any`) passes without a line.
const std::vector<ModelCase>& model_cases() {
  static const std::vector<ModelCase> table = {
      {"a frame created with a name is a global of the file; one named by a variable is not",
       {{"FrameOwn.lua",
         "local f = CreateFrame(\"Frame\", \"ApiModelMainFrame\", UIParent)\n"
         "f:Hide()\n"
         "ApiModelMainFrame:Show()\n"
         "local name = \"ApiModelNotMade\"\n"
         "CreateFrame(\"Frame\", name)\n"
         "ApiModelNotMade:Show()\n"}},
       {model_undefined("FrameOwn.lua:6:1", "ApiModelNotMade")}},
      {"another file reads the named frame, also through _G",
       {{"FrameOther.lua",
         "ApiModelMainFrame:SetPoint(\"CENTER\")\n"
         "_G.ApiModelMainFrame:Hide()\n"
         "local frame = _G[\"ApiModelMainFrame\"]\n"
         "frame:Show()\n"}},
       {}},
      {"a named frame is of type Frame in its own file, as is the call that makes it",
       {{"FrameTyped.lua",
         "local f = CreateFrame(\"Frame\", \"ApiModelTypedFrame\", UIParent)\n"
         "f:Hide()\n"
         "f:NoSuchLocalMethod()\n"
         "ApiModelTypedFrame:Hide()\n"
         "ApiModelTypedFrame:NoSuchOwnMethod()\n"}},
       {model_undefined_field("FrameTyped.lua:3:3", "NoSuchLocalMethod", "Frame"),
        model_undefined_field("FrameTyped.lua:5:20", "NoSuchOwnMethod", "Frame")}},
      {"another file reads the named frame as a Frame",
       {{"FrameTypedOther.lua",
         "ApiModelTypedFrame:SetPoint(\"CENTER\")\n"
         "ApiModelTypedFrame:NoSuchOtherMethod()\n"}},
       {model_undefined_field("FrameTypedOther.lua:2:20", "NoSuchOtherMethod", "Frame")}},
      {"a read through _G gives the named frame as a Frame",
       {{"FrameTypedGlobalTable.lua",
         "_G.ApiModelTypedFrame:Hide()\n"
         "_G.ApiModelTypedFrame:NoSuchGlobalTableMethod()\n"}},
       {model_undefined_field("FrameTypedGlobalTable.lua:2:23", "NoSuchGlobalTableMethod", "Frame")}},
      {"a named button is of type Button here and in another file",
       {{"ButtonTyped.lua",
         "CreateFrame(\"Button\", \"ApiModelTypedButton\", UIParent)\n"
         "ApiModelTypedButton:Click()\n"
         "ApiModelTypedButton:NoSuchOwnMethod()\n"},
        {"ButtonTypedOther.lua",
         "ApiModelTypedButton:SetText(\"x\")\n"
         "ApiModelTypedButton:NoSuchOtherMethod()\n"}},
       {model_undefined_field("ButtonTyped.lua:3:21", "NoSuchOwnMethod", "Button"),
        model_undefined_field("ButtonTypedOther.lua:2:21", "NoSuchOtherMethod", "Button")}},
      {"the coroutine library types its results",
       {{"Coroutines.lua",
         "---@param n number\n"
         "local function number_only(n) end\n"
         "local gen = coroutine.wrap(function(a)\n"
         "  local b = coroutine.yield(a)\n"
         "  return b\n"
         "end)\n"
         "local co = coroutine.create(gen)\n"
         "number_only(gen(1))\n"
         "number_only(coroutine.yield())\n"
         "number_only(gen)\n"
         "number_only(co)\n"
         "number_only(coroutine.resume(co, 1))\n"
         "number_only(coroutine.status(co))\n"
         "number_only(coroutine.running())\n"}},
       {model_mismatch("Coroutines.lua:10:13", "fun(...): ...any"), model_mismatch("Coroutines.lua:11:13", "thread"),
        model_mismatch("Coroutines.lua:12:13", "boolean"),
        model_mismatch("Coroutines.lua:13:13", "\"running\" | \"suspended\" | \"normal\" | (1 more)"),
        model_mismatch("Coroutines.lua:14:13", "thread?")}},
      {"a function ending in error() needs no return; one ending otherwise does",
       {{"Raises.lua",
         "---@param v boolean\n"
         "---@return string\n"
         "local function must(v)\n"
         "  if v then return \"x\" end\n"
         "  error(\"x\")\n"
         "end\n"
         "---@param v boolean\n"
         "---@return string\n"
         "local function maybe(v)\n"
         "  if v then return \"x\" end\n"
         "  print(\"x\")\n"
         "end\n"
         "print(must(true), maybe(true))\n"}},
       {"Raises.lua:9:1: warning[missing-return] function with return type annotation is missing a return "
        "statement"}},
      {"functions, tables and frames of the game's UI source are known",
       {{"UiSource.lua",
         "StaticPopup_Show(\"CONFIRM_RESET\")\n"
         "AnchorUtil.VerticalLayout({}, nil, 2)\n"
         "local color = RAID_CLASS_COLORS[\"MAGE\"]\n"
         "ChallengesFrame:Hide()\n"
         "GameTooltip_AddColoredLine(GameTooltip, \"x\", color)\n"}},
       {}},
      {"a callback registry knows the events it generated",
       {{"Callbacks.lua",
         "local registry = CreateFromMixins(CallbackRegistryMixin)\n"
         "registry:OnLoad()\n"
         "registry:GenerateCallbackEvents({ \"Refresh\", \"Close\" })\n"
         "registry:RegisterCallback(\"Refresh\", function() end, registry)\n"
         "registry:TriggerEvent(\"Refrsh\")\n"
         "registry:UnregisterCallback(\"Close\", registry)\n"}},
       {"Callbacks.lua:5:23: warning[unknown-callback-event] unknown callback event 'Refrsh' \xE2\x80\x94 not "
        "registered on this callback registry"}},
      // The names of Lua 5.1 that the vendor set's Lua notes do not list as removed.
      {"every Lua 5.1 name the game keeps is known",
       {{"LuaKept.lua",
         "local kept = {\n"
         "  assert, collectgarbage, error, getfenv, getmetatable, ipairs, loadstring, next, pairs, pcall,\n"
         "  print, rawequal, rawget, rawset, select, setfenv, setmetatable, tonumber, tostring, type,\n"
         "  unpack, xpcall, gcinfo, newproxy, _G, _VERSION, date, time, difftime,\n"
         "  coroutine.create, coroutine.resume, coroutine.running, coroutine.status, coroutine.wrap,\n"
         "  coroutine.yield,\n"
         "  math.abs, math.acos, math.asin, math.atan, math.atan2, math.ceil, math.cos, math.cosh,\n"
         "  math.deg, math.exp, math.floor, math.fmod, math.frexp, math.huge, math.ldexp, math.log,\n"
         "  math.log10, math.max, math.min, math.modf, math.pi, math.pow, math.rad, math.random,\n"
         "  math.sin, math.sinh, math.sqrt, math.tan, math.tanh,\n"
         "  string.byte, string.char, string.find, string.format, string.gmatch, string.gsub,\n"
         "  string.len, string.lower, string.match, string.rep, string.reverse, string.sub, string.upper,\n"
         "  table.concat, table.insert, table.maxn, table.remove, table.sort, table.foreach,\n"
         "  table.foreachi, table.getn,\n"
         "}\n"
         "print(kept)\n"}},
       {}},
      // Those the notes list as removed, and the libraries the game has no file for.
      {"every Lua 5.1 name the game removed stays unknown",
       {{"LuaRemoved.lua",
         "local removed = {\n"
         "  dofile, load, loadfile, module, require, package, io, os.exit, os.clock,\n"
         "  math.randomseed, string.dump, string.gfind, table.setn,\n"
         "}\n"
         "print(removed)\n"}},
       {"LuaRemoved.lua:3:8: warning[undefined-field] undefined field 'randomseed' on class 'mathlib'",
        "LuaRemoved.lua:3:27: warning[undefined-field] undefined field 'dump' on class 'stringlib'",
        "LuaRemoved.lua:3:40: warning[undefined-field] undefined field 'gfind' on class 'stringlib'",
        "LuaRemoved.lua:3:53: warning[undefined-field] undefined field 'setn' on class 'tablelib'",
        model_undefined("LuaRemoved.lua:2:3", "dofile"), model_undefined("LuaRemoved.lua:2:11", "load"),
        model_undefined("LuaRemoved.lua:2:17", "loadfile"), model_undefined("LuaRemoved.lua:2:27", "module"),
        model_undefined("LuaRemoved.lua:2:35", "require"), model_undefined("LuaRemoved.lua:2:44", "package"),
        model_undefined("LuaRemoved.lua:2:53", "io"), model_undefined("LuaRemoved.lua:2:57", "os"),
        model_undefined("LuaRemoved.lua:2:66", "os")}},
  };
  return table;
}

// The lines of `out` that begin with one of `files`' names and a colon, in order.
std::vector<std::string> model_lines_of(const std::string& out, const std::vector<ModelFile>& files) {
  // Keeps the order of the output, so comparing the result with a case's `lines` tests the order
  // of the diagnostics as well as their text.
  std::vector<std::string> picked;
  std::istringstream in(out);
  // getline drops the newline, which is why the expected lines are written without one.
  for (std::string line; std::getline(in, line);) {
    for (const ModelFile& file : files) {
      // The name must open the line, so a file name quoted later in some message does not count.
      // Any diagnostic of a case's own file is picked, expected or not, so an extra one fails the
      // comparison; lines that begin with no case's file name are not compared.
      if (line.starts_with(file.name + ":")) {
        picked.push_back(line);
        // Adds a line once even if two names in `files` would match it.
        break;
      }
    }
  }
  return picked;
}

// One run of `check` over every case's files: the real binary beside the stubs the build packed.
TEST(ApiModel, CheckSeesTheGameApiThroughThePackedStubs) {
  // An ASSERT, so the test ends here with the reason when the blob is absent, instead of going on
  // to report a mismatch for each case that depends on the game API.
  ASSERT_TRUE(fs::exists(fs::path(ORVANE_PACKED_STUBS_DIR) / "precomputed.bin.zst"))
      << "the build packs the stubs from the game API annotation set at ../shared/data/annotations/ "
         "(beside the project root), which must be present";
  const test::TempDir dir;
  // The case in Callbacks.lua expects an unknown-callback-event warning, so the configuration
  // names that check under `enable`. It lies in the checked folder and so applies to the files of
  // all cases.
  dir.write("ApiModel/.orvanerc.json", R"({"diagnostics": {"enable": ["unknown-callback-event"]}})");
  // All files must be on disk before the single run below, as some cases read globals that another
  // case's file defines.
  for (const ModelCase& c : model_cases()) {
    for (const ModelFile& file : c.files) dir.write(fs::path("ApiModel") / file.name, file.text);
  }
  test::ProcessOptions options;
  options.env["ORVANE_LS_LOG"] = std::nullopt;
  options.env["ORVANE_LS_LOG_STYLE"] = "never";
  // The working directory is the parent of the checked folder, yet the expected lines start with
  // the bare file name: paths are printed relative to the folder given to `check`.
  options.cwd = dir.path().string();
  const test::ProcessResult r = test::run_orvane_ls({"check", (dir.path() / "ApiModel").string()}, options);
  // Status 1 is right because the table holds cases with warnings. It proves little alone, since a
  // run that stops on a fatal error may also end with 1; the line comparisons below tell the two
  // apart. An EXPECT lets them run even if the status differs, and stderr is shown only to explain
  // a failure.
  EXPECT_EQ(r.status, 1) << r.err;
  // Each case is compared by itself, so one run names every case that fails, with `what` as its
  // label. After empty output the cases without lines would still pass, while those with expected
  // lines would fail.
  for (const ModelCase& c : model_cases()) EXPECT_EQ(model_lines_of(r.out, c.files), c.lines) << c.what << "\n" << r.out;
}

}  // namespace
}  // namespace orvane::cli
