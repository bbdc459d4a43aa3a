// The two inferred stub texts and the OnLoad fields: the doc index over stub folders
// (return tags, stored blocks, generic and param clashes), the selection and its order,
// the fields' optional marks, and what the store's classes already declare.
#include "stub_gen/framexml/inferred_stubs.hpp"

#include <gtest/gtest.h>

#include "pass_one_store.hpp"
#include "stub_gen/framexml/stub_doc_index.hpp"
#include "support/temp_dir.hpp"

namespace orvane::stub_gen {
namespace {

// Takes the returns first, although the struct lists params before them, because most cases need
// nothing else: returning({"number"}) is a function without parameters or generics that returns
// one number.
InferredSignature returning(std::vector<std::string> returns, std::vector<std::string> params = {},
                            std::vector<GenericBinding> generics = {}) {
  return InferredSignature{std::move(params), std::move(returns), std::move(generics)};
}

// Opening text of the output as soon as the map holds an entry, even when every entry is then
// skipped.
const char* const HEADER = "---@meta _\n-- FrameXML function return types (auto-inferred by analysis engine)\n\n";

TEST(InferredReturns, EmptyMapIsTheMetaLineAlone) {
  // With no signatures the auto-inferred line is left out too, and the folder that does not exist
  // raises no error.
  EXPECT_EQ(render_inferred_returns({}, {"/no/such/folder"}), "---@meta _\n");
}

TEST(InferredReturns, SelectedFunctionsInByteOrderWithTheirDocBlocksAndBindings) {
  test::TempDir dir;
  // Make is declared with a colon here and looked up below with a dot, yet its block is found. The
  // block of Described has words but no tag, so it is not stored and the one in the second folder
  // can take its place.
  dir.write("combined/Util.lua",
            "--- Makes a thing.\n---@param a number\nfunction ExampleUtil:Make(a) end\n"
            "--- only words\nfunction Described() end\n");
  dir.write("generated/Later.lua", "---@param x string\nfunction Described(x) end\n");
  // The keys cover a stored block, a vararg, an optional return, a method and a function with two
  // generic bindings.
  const InferredSignatures signatures{
      {"lower", returning({"number"})},
      {"Zeta", returning({"string", "number?"}, {"a", "..."})},
      {"ExampleUtil.Make", returning({"ExampleUtil"}, {"a"})},
      {"Described", returning({"boolean"}, {"x"})},
      {"Wrap", returning({"T1[]", "T2"}, {"list", "extra"}, {{"T1", "list"}, {"T2", "extra"}})},
  };
  // Byte order puts capitals first, so "lower" comes after "Zeta". The stored block is written
  // before the inferred returns, and the function line uses the map's key and the signature's
  // parameters. For Wrap the two bindings share one generic line, and each bound parameter gets an
  // optional param line; the unbound parameters of Zeta get none.
  EXPECT_EQ(render_inferred_returns(signatures, {dir.path() / "combined", dir.path() / "generated"}),
            std::string(HEADER) +
                "---@param x string\n---@return boolean\nfunction Described(x) end\n\n"
                "--- Makes a thing.\n---@param a number\n---@return ExampleUtil\nfunction ExampleUtil.Make(a) end\n\n"
                "---@generic T1, T2\n---@param list? T1\n---@param extra? T2\n---@return T1[]\n---@return T2\n"
                "function Wrap(list, extra) end\n\n"
                "---@return string\n---@return number?\nfunction Zeta(a, ...) end\n\n"
                "---@return number\nfunction lower() end\n\n");
}

TEST(InferredReturns, AlreadyAnnotatedFunctionsAreSkipped) {
  test::TempDir dir;
  // Probes what counts as a return tag. Three dashes may be followed by a space, the at sign may
  // be followed by one, and the block may be indented; four dashes or two do not make a tag. The
  // last entry is declared with a dot and asked for with a colon, and is still recognised as
  // annotated.
  dir.write("combined/A.lua",
            "---@return number\nfunction Plain() end\n"
            "--- @return string\nfunction Spaced() end\n"
            "---@ return string\nfunction AfterAt() end\n"
            "----@return string\nfunction FourDashes() end\n"
            "--@return string\nfunction TwoDashes() end\n"
            "  ---@return number\n  function Owner.Method(a) end\n");
  // This later block for Plain has no return, which must not undo the one found in the first
  // folder.
  dir.write("generated/B.lua", "---@param x number\nfunction Plain(x) end\n");
  const InferredSignatures signatures{
      {"Plain", returning({"number"})},       {"Spaced", returning({"number"})},
      {"AfterAt", returning({"number"})},     {"FourDashes", returning({"number"})},
      {"TwoDashes", returning({"number"})},   {"Owner:Method", returning({"number"})},
  };
  EXPECT_EQ(render_inferred_returns(signatures, {dir.path() / "combined", dir.path() / "generated"}),
            // "----@" is no tag, so the block is neither a return nor stored.
            std::string(HEADER) + "---@return number\nfunction FourDashes() end\n\n" +
                "---@return number\nfunction TwoDashes() end\n\n");

  // The map is not empty but its single function is skipped, so the header stands alone, unlike
  // the shorter text for an empty map.
  const InferredSignatures all_annotated{{"Plain", returning({"number"})}};
  EXPECT_EQ(render_inferred_returns(all_annotated, {dir.path() / "combined"}), HEADER);
}

TEST(InferredReturns, StoredGenericOrParamLinesThatNameABindingSkipTheFunction) {
  test::TempDir dir;
  // The signatures below all bind T1 to list. The first stub already declares T1, with a
  // constraint behind it, and the third already documents list, with an optional mark; either
  // clash drops the function. K, V and other clash with nothing.
  dir.write("combined/G.lua",
            "---@generic K, T1: table\nfunction ByGeneric() end\n"
            "---@generic K, V\nfunction OtherGenerics() end\n"
            "---@param list? table\nfunction ByParam() end\n"
            "---@param other table\nfunction OtherParam() end\n");
  // Builds a fresh signature for each entry, all alike, so the stored blocks are the one thing
  // that differs between the four.
  const auto bound = [] { return returning({"T1"}, {"list"}, {{"T1", "list"}}); };
  const InferredSignatures signatures{
      {"ByGeneric", bound()}, {"OtherGenerics", bound()}, {"ByParam", bound()}, {"OtherParam", bound()}};
  const std::string text = render_inferred_returns(signatures, {dir.path() / "combined"});
  EXPECT_EQ(text.find("function ByGeneric"), std::string::npos);
  EXPECT_EQ(text.find("function ByParam"), std::string::npos);
  // The stored generic line is kept and the inferred one follows as a second line instead of being
  // merged into it.
  EXPECT_NE(text.find("---@generic K, V\n---@generic T1\n---@param list? T1\n---@return T1\nfunction OtherGenerics(list) end\n"),
            std::string::npos);
  EXPECT_NE(text.find("function OtherParam(list) end"), std::string::npos);
}

TEST(StubDocIndex, FirstTaggedBlockIsKeptAndReturnsCollectOverFolders) {
  test::TempDir dir;
  dir.write("one/a.lua", "--- words only\nfunction Thing() end\n");
  dir.write("one/b.lua", "---@param a number\nfunction Thing(a) end\n");
  dir.write("two/c.lua", "---@param b string\n---@return number\nfunction Thing(b) end\n");
  // The byte 0xFF can't occur in UTF-8. The function above it is well formed, yet nothing of this
  // file reaches the index.
  dir.write("two/bad.lua", std::string("---@return number\nfunction Bad() end\n\xff\n"));
  const StubDocIndex index = build_stub_doc_index({dir.path() / "one", dir.path() / "two"});
  ASSERT_TRUE(index.contains("Thing"));
  // The words in a.lua do not count as a block, so b.lua supplies it, and the tagged block in the
  // second folder comes too late to replace it.
  EXPECT_EQ(index.at("Thing").doc_lines, std::vector<std::string>{"---@param a number"});
  // The return tag stands in c.lua, whose block was not kept: the flag is gathered over every
  // declaration, apart from the choice of block.
  EXPECT_TRUE(index.at("Thing").has_return);
  EXPECT_FALSE(index.contains("Bad"));
}

TEST(InferredFields, OnLoadFieldsAreRequiredAndEngineOnlyFieldsOptional) {
  // "shared" is in both sets, and the OnLoad side decides, so it is written without the optional
  // mark.
  const ClassFieldSets engine{{"Frame", {"shared", "zeta", "Alpha"}}, {"engineOnly", {"x"}}};
  const ClassFieldSets onload{{"Frame", {"shared", "beta"}}, {"OnLoadOnly", {"items"}}};
  // Classes and fields of both maps are joined and written in byte order: Alpha before beta,
  // OnLoadOnly before engineOnly. A class found in just one map is still written.
  EXPECT_EQ(render_inferred_fields(engine, onload),
            "---@meta _\n-- Runtime fields discovered from wow-ui-source (auto-generated by analysis engine)\n\n"
            "---@class Frame\n---@field Alpha any?\n---@field beta any\n---@field shared any\n---@field zeta any?\n\n"
            "---@class OnLoadOnly\n---@field items any\n\n"
            "---@class engineOnly\n---@field x any?\n\n");
  // Here the comment line is written even for empty input, unlike in the returns text.
  EXPECT_EQ(render_inferred_fields({}, {}),
            "---@meta _\n-- Runtime fields discovered from wow-ui-source (auto-generated by analysis engine)\n\n");
}

TEST(OnLoadFields, OnlyFieldsNeitherTheClassNorItsParentsDeclare) {
  // Panel declares one field itself and gets another from Base, so both sources of a declaration
  // are covered.
  const auto store = framexml_test::pass_one_store({{"Frames.lua",
                                                     "---@meta _\n---@class Base\n---@field inherited number\nBase = {}\n"
                                                     "---@class Panel : Base\n---@field own string\nPanel = {}\n"
                                                     "---@class Declared\n---@field all number\nDeclared = {}\n"}});
  // "items" is listed twice and must come out once. Declared has nothing left after filtering, and
  // Unknown is not a class of the store.
  const OnLoadFields onload{{"Panel", {"own", "inherited", "items", "items", "count"}},
                            {"Declared", {"all"}},
                            {"Unknown", {"field"}}};
  const ClassFieldSets kept = filter_onload_fields(onload, *store);
  // Declared is missing altogether and not present with an empty set, so no bare class block would
  // be written for it.
  EXPECT_EQ(kept, (ClassFieldSets{{"Panel", {"count", "items"}}}));

  // With a store that holds no classes, every OnLoad class is unknown and nothing is kept.
  engine::analysis::model::PreResolvedGlobals no_classes;
  EXPECT_TRUE(filter_onload_fields(onload, no_classes).empty());
}

}  // namespace
}  // namespace orvane::stub_gen
