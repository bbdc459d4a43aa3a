// BlizzardAPI.lua, BlizzardStructures.lua and ScriptObjectMethods.lua from the model.
#include <gtest/gtest.h>

#include <string>

#include "stub_gen/blizzard/api_stub_writers.hpp"

namespace orvane::stub_gen {
namespace {

// Leaves InnerType and Mixin unset; a test that needs them sets them on the finished field.
ApiField writer_field(const char* name, const char* type, bool nilable = false) {
  ApiField f;
  f.Name = name;
  f.Type = type;
  f.Nilable = nilable;
  return f;
}

// Pass nullopt as the namespace for a global function. Arguments, returns and flags are added by
// the caller.
ApiFunction writer_function(std::optional<std::string> ns, const char* name) {
  ApiFunction f;
  f.Namespace = std::move(ns);
  f.Name = name;
  return f;
}

// Each expected text starts with this header, and it is also the whole output when no function is
// left to write.
const char* const kApiHeader =
    "---@meta _\n-- WoW API function stubs (auto-generated from Blizzard_APIDocumentationGenerated)\n\n";

// Global functions come before those in a namespace. Plain byte order of the full names would put
// "C_ExampleSystem" ahead of "IsExampleReady", so the output order here can't come from the names
// alone.
TEST(BlizzardApiStub, WorkedExample) {
  ApiDocs docs;
  ApiFunction get = writer_function("C_ExampleSystem", "GetExampleName");
  // A nilable argument gets its question mark on the name, "includeHidden? boolean", whereas a
  // return value gets it on the type.
  get.Arguments = {writer_field("exampleID", "number"), writer_field("includeHidden", "bool", true)};
  get.Returns = {writer_field("name", "cstring")};
  ApiFunction ready = writer_function(std::nullopt, "IsExampleReady");
  ready.Returns = {writer_field("ready", "bool")};
  // The return value itself is not nilable. This flag alone turns "boolean" into "boolean?", since
  // the call may give nothing back.
  ready.MayReturnNothing = true;
  // The namespaced function is put in first, so the expected order shows that the writer sorts.
  docs.functions = {get, ready};
  testing::internal::CaptureStderr();
  std::string text = write_blizzard_api_stub(docs, {}, {});
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(text, std::string(kApiHeader) +
                      "C_ExampleSystem = {}\n"
                      "\n"
                      "---[Documentation](https://warcraft.wiki.gg/wiki/API_IsExampleReady)\n"
                      "---@return boolean? ready\n"
                      "function IsExampleReady() end\n"
                      "\n"
                      "---[Documentation](https://warcraft.wiki.gg/wiki/API_C_ExampleSystem.GetExampleName)\n"
                      "---@param exampleID number\n"
                      "---@param includeHidden? boolean\n"
                      "---@return string name\n"
                      "function C_ExampleSystem.GetExampleName(exampleID, includeHidden) end\n"
                      "\n");
  EXPECT_NE(log.find("  BlizzardAPI: 2 function stubs generated"), std::string::npos) << log;
}

TEST(BlizzardApiStub, ExistingNamesLeaveOutFunctionsAndNamespaceLines) {
  ApiDocs docs;
  docs.functions = {writer_function("C_Gone", "F"), writer_function("C_Kept", "A"), writer_function("C_Kept", "B"),
                    writer_function("C_Declared", "G"), writer_function(std::nullopt, "zGlobal")};
  // A full name such as "C_Gone.F" leaves out that function, and a namespace left without
  // functions gets no table line. The bare "C_Declared" leaves out only the table line: its
  // function G is still written, because the table exists elsewhere.
  std::string text = write_blizzard_api_stub(docs, {"C_Gone.F", "C_Kept.A", "C_Declared"}, {});
  EXPECT_EQ(text, std::string(kApiHeader) +
                      "C_Kept = {}\n\n"
                      "---[Documentation](https://warcraft.wiki.gg/wiki/API_zGlobal)\nfunction zGlobal() end\n\n"
                      "---[Documentation](https://warcraft.wiki.gg/wiki/API_C_Declared.G)\nfunction C_Declared.G() end\n\n"
                      "---[Documentation](https://warcraft.wiki.gg/wiki/API_C_Kept.B)\nfunction C_Kept.B() end\n\n");

  // Every namespace declared elsewhere: no table lines, the empty line stays.
  ApiDocs only_declared;
  only_declared.functions = {writer_function("C_Declared", "G")};
  // Two characters behind the header are enough: the line feed of the empty line, then the first
  // dash of the documentation comment. A table line would begin with "C" instead.
  EXPECT_EQ(write_blizzard_api_stub(only_declared, {"C_Declared"}, {}).substr(std::string(kApiHeader).size(), 2),
            "\n-");
  // With all five functions known there is nothing to separate, so even the empty line is gone.
  EXPECT_EQ(write_blizzard_api_stub(docs, {"C_Gone.F", "C_Kept.A", "C_Kept.B", "C_Declared.G", "zGlobal"}, {}),
            kApiHeader);
}

TEST(BlizzardStructuresStub, WorkedExampleAndOrder) {
  ApiStructure info{"ExampleInfo", {}};
  info.Fields = {writer_field("id", "number"), writer_field("label", "cstring", true), writer_field("kind", "ExampleKind"),
                 writer_field("tags", "table"), writer_field("color", "table")};
  // Fields 3 and 4 are "tags" and "color". The inner type makes "tags" an array, string[], after
  // the usual mapping of cstring to string.
  info.Fields[3].InnerType = "cstring";
  info.Fields[4].InnerType = "number";
  // The field has both an inner type and a mixin. The mixin wins, so the type is ExampleMixin and
  // not number[].
  info.Fields[4].Mixin = "ExampleMixin";
  ApiDocs docs;
  // Sorted by bytes, "ExampleInfo" comes before "b", as capitals precede small letters. The two
  // structures named "b" are both written and keep their input order, second before third; nothing
  // is merged. "Declared" is in the set of known names and is left out.
  docs.structures = {ApiStructure{"b", {writer_field("second", "number")}}, info, ApiStructure{"Declared", {}},
                     ApiStructure{"b", {writer_field("third", "number")}}};
  testing::internal::CaptureStderr();
  std::string text = write_blizzard_structures_stub(docs, {"Declared"}, {"ExampleKind"});
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(text,
            "---@meta _\n-- WoW API structure types (auto-generated from Blizzard_APIDocumentationGenerated)\n\n"
            "---@class ExampleInfo\n"
            "---@field id number\n"
            "---@field label string?\n"
            "---@field kind Enum.ExampleKind\n"
            "---@field tags string[]\n"
            "---@field color ExampleMixin\n"
            "\n"
            "---@class b\n---@field second number\n\n"
            "---@class b\n---@field third number\n\n");
  // Counts what was written: four structures went in, one was already declared.
  EXPECT_NE(log.find("  BlizzardStructures: 3 structure types generated"), std::string::npos) << log;
}

const char* const kMethodsHeader =
    "---@meta _\n"
    "-- ScriptObject widget method stubs (auto-generated from Blizzard_APIDocumentationGenerated)\n"
    "-- Methods here are missing from Pellam's vscode-wow-api stubs (e.g. new API additions).\n\n";

// The object name is mapped to a widget class, here SimpleBrowserAPI to Browser, with Frame as its
// parent. The class block is written ahead of the methods because neither the class nor its
// methods are known yet.
TEST(ScriptObjectMethodsStub, WorkedExample) {
  ApiFunction value = writer_function(std::nullopt, "SetExampleValue");
  value.Arguments = {writer_field("value", "number")};
  ApiDocs docs;
  docs.script_objects = {ApiScriptObject{"SimpleBrowserAPI", {writer_function(std::nullopt, "DoExample"), value}}};
  testing::internal::CaptureStderr();
  std::string text = write_script_object_methods_stub(docs, {}, {}, {});
  std::string log = testing::internal::GetCapturedStderr();
  // A method without documented arguments is written with "..." as its parameter list, unlike the
  // functions of BlizzardAPI.lua, which get empty parentheses.
  EXPECT_EQ(text, std::string(kMethodsHeader) +
                      "-- Browser methods from Blizzard ScriptObject API (SimpleBrowserAPI)\n"
                      "---@class Browser : Frame\n"
                      "local Browser = {}\n"
                      "\n"
                      "function Browser:DoExample(...) end\n"
                      "\n"
                      "---@param value number\n"
                      "function Browser:SetExampleValue(value) end\n"
                      "\n");
  EXPECT_NE(log.find("  ScriptObjectMethods: 2 new widget method stubs generated"), std::string::npos) << log;
}

TEST(ScriptObjectMethodsStub, VendorMethodsClassesAndUnmappedObjects) {
  ApiFunction returns = writer_function(std::nullopt, "GetSize");
  returns.Returns = {writer_field("width", "number")};
  // As for global functions, this makes the return type optional: "number?" in the text below.
  returns.MayReturnNothing = true;
  ApiDocs docs;
  // SimpleFrameAPI comes three times to show when its class block is written. The first has only a
  // known method and leaves no trace, the second brings the block, and the third gets its comment
  // line but no second block. An object without a mapped class is skipped silently in the output.
  docs.script_objects = {
      ApiScriptObject{"SimpleFrameAPI", {writer_function(std::nullopt, "Show")}},  // all known: nothing at all
      ApiScriptObject{"NotInTheTable", {writer_function(std::nullopt, "X")}},
      ApiScriptObject{"SimpleFrameAPI", {returns}},
      ApiScriptObject{"SimpleFrameAPI", {writer_function(std::nullopt, "Again")}},
      ApiScriptObject{"SimpleTextureAPI", {writer_function(std::nullopt, "Show")}},
  };
  // Known methods are pairs of class and name, so Show is left out for Frame but still written for
  // Texture. Texture is listed as a declared class, so its methods follow without a class block.
  std::string text = write_script_object_methods_stub(docs, {}, {{"Frame", "Show"}}, {"Texture"});
  EXPECT_EQ(text, std::string(kMethodsHeader) +
                      "-- Frame methods from Blizzard ScriptObject API (SimpleFrameAPI)\n"
                      "---@class Frame\nlocal Frame = {}\n\n"
                      "---@return number? width\nfunction Frame:GetSize(...) end\n\n"
                      "-- Frame methods from Blizzard ScriptObject API (SimpleFrameAPI)\n"
                      "function Frame:Again(...) end\n\n"
                      "-- Texture methods from Blizzard ScriptObject API (SimpleTextureAPI)\n"
                      "function Texture:Show(...) end\n\n");
}

}  // namespace
}  // namespace orvane::stub_gen
