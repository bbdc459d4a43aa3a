// Member listings of classes declared in Lua and analysed by the real pipeline:
// inheritance, documentation, visibility and the order of definitions in the file.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/analysis/pipeline/pipeline.hpp"
#include "engine/analysis/queries/display.hpp"
#include "engine/analysis/queries/table_listing.hpp"
#include "engine/analysis/queries/type_block_text.hpp"
#include "engine/analysis/support/test_store_builder.hpp"
#include "syntax/parser.hpp"

namespace orvane::engine::analysis::queries {
namespace {

using core::ValueType;
using Lines = std::vector<std::string>;

// Both classes declare `name`, but only the one in Animal has a description. A listing of Dog that
// showed "the animal's name" would therefore have taken the base field instead of the overriding
// one.
constexpr std::string_view SOURCE = R"(---@class Animal
---@field name string the animal's name
---@field private secret number
---@field protected age number
---@field legs number
local Animal = {}

---@class Dog : Animal
---@field name string
---@field breed string the breed
local Dog = {}
)";

// The two indexes refer to tables of this `analysis` and mean nothing with another one.
struct Analysed {
  FileAnalysis analysis;
  TableIndex animal, dog;

  Analysed() {
    ir::AnalysisOptions options;
    options.file_path = ir::FilePath{"addon/main.lua"};
    analysis = pipeline::analyze_file(std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse(SOURCE)),
                                      testing::TestStoreBuilder().build(), options);
    // The lookups read `analysis.classes`, so they must come after the analysis is assigned.
    animal = class_of("Animal");
    dog = class_of("Dog");
  }
  TableIndex class_of(std::string_view name) const {
    const TableIndex* id = analysis.classes.get(name);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has to
    // return one. A missing class is recorded as a failure and yields a default index.
    EXPECT_TRUE(id) << name;
    return id ? *id : TableIndex();
  }
};

TEST(ListingThroughThePipeline, MemberLinesOfADerivedClass) {
  const Analysed a;
  // The cases hold spans, which own nothing, so these arrays have to be named locals that outlive
  // the table of cases.
  const TableIndex dog[] = {a.dog};
  const TableIndex animal[] = {a.animal};
  const std::optional<TableIndex> as_dog[] = {a.dog};
  // A viewer without a class sees neither private nor protected fields: of Animal's four fields,
  // Dog then inherits only `legs`, since `name` is replaced by its own.
  const std::optional<TableIndex> unrelated[] = {std::nullopt};
  struct Case {
    const char* what;
    std::span<const TableIndex> tables;
    std::span<const std::optional<TableIndex>> viewers;
    Lines lines;
  };
  const std::vector<Case> cases = {
      {"the derived class's own fields, then the inherited public one", dog, unrelated,
       {"  name: string,", "  breed: string, -- the breed", "  legs: number"}},
      // The viewer is the listed class: its inherited private and protected fields show.
      {"seen from the class", dog, as_dog,
       {"  name: string,", "  breed: string, -- the breed", "  secret: number,", "  age: number,", "  legs: number"}},
      {"the base class in declaration order", animal, unrelated,
       {"  name: string, -- the animal's name", "  legs: number"}},
  };
  for (const Case& c : cases) EXPECT_EQ(table_member_lines(a.analysis, c.tables, c.viewers), c.lines) << c.what;
}

TEST(ListingThroughThePipeline, BlocksAndTypeText) {
  const Analysed a;
  // Dog already includes what Animal offers, so the intersection is headed "Dog" alone although
  // Animal comes first. With no viewers given, `secret` and `age` stay hidden.
  EXPECT_EQ(type_block_text(a.analysis, ValueType::intersection({ValueType::table(a.animal), ValueType::table(a.dog)}), {}),
            "Dog {\n  name: string,\n  breed: string, -- the breed\n  legs: number\n}");
  // The type text differs from the block above in two ways: it shows the private and protected
  // fields, and it leaves out the descriptions.
  EXPECT_EQ(type_to_text(a.analysis, ValueType::table(a.dog), 0),
            "Dog {\n  name: string,\n  breed: string,\n  secret: number,\n  age: number,\n  legs: number\n}");
}

// Each class names the other as its base, so a walk up the bases has to stop at a class it has
// already visited. Each field must still appear once.
TEST(ListingThroughThePipeline, ClassesThatDeriveFromEachOther) {
  ir::AnalysisOptions options;
  const FileAnalysis analysis = pipeline::analyze_file(
      std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse("---@class A : B\n---@field a number\nlocal A = {}\n"
                                                                       "---@class B : A\n---@field b string\nlocal B = {}\n")),
      testing::TestStoreBuilder().build(), options);
  const TableIndex* a = analysis.classes.get("A");
  const TableIndex* b = analysis.classes.get("B");
  ASSERT_TRUE(a && b);
  const TableIndex both[] = {*a, *b};
  EXPECT_EQ(table_member_lines(analysis, both, {}), (Lines{"  a: number,", "  b: string"}));
  // Here neither class absorbs the other, unlike Animal and Dog, so both names stay in the
  // heading.
  EXPECT_EQ(type_block_text(analysis, ValueType::intersection({ValueType::table(*a), ValueType::table(*b)}), {}),
            "A & B {\n  a: number,\n  b: string\n}");
}

}  // namespace
}  // namespace orvane::engine::analysis::queries
