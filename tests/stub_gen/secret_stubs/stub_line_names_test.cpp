// The numeric parameter of a stub line and the titles of structure pages.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "stub_gen/secret_stubs/stub_line_names.hpp"

namespace orvane::stub_gen {
namespace {

// Pins which stub lines yield the name of a numeric parameter, and how structure names become page
// titles.
TEST(NumericParamName, ReadsOnlyParamLinesWhoseTypeIsNumeric) {
  const struct {
    const char* line;
    std::optional<std::string> name;
  } cases[] = {
      {"---@param count number", "count"},
      {"---@param count? integer|nil", "count"},
      {"---@param count number? the amount", "count"},
      {"---@param mode number|\"all\"", "mode"},
      {"---@param  \u3000 spaced \t integer", "spaced"},
      {"---@param ?? number", ""},
      {"---@param mode \"a\"|\"b\"", std::nullopt},
      {"---@param x number|string", std::nullopt},
      {"---@param x number||nil", std::nullopt},
      {"---@param x number?|nil", std::nullopt},
      {"---@param x", std::nullopt},
      {"---@return number", std::nullopt},
      {"--@param x number", std::nullopt},
      {"---@param\tx number", std::nullopt},
      {"---@param x \"\xff\"|number", "x"},
  };
  for (const auto& c : cases) EXPECT_EQ(numeric_param_name(c.line), c.name) << c.line;
}

// Order is kept and nothing is sorted: "ExampleInfo" stays before "B".
TEST(StructurePageTitles, PrefixesEachNameInOrder) {
  EXPECT_EQ(structure_page_titles({"ExampleInfo", "B"}), (std::vector<std::string>{"Structure ExampleInfo", "Structure B"}));
  EXPECT_TRUE(structure_page_titles({}).empty());
}

}  // namespace
}  // namespace orvane::stub_gen
