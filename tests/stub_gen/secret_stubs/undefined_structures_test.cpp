// The structures that the documentation uses without defining them and the wiki transcludes.
#include "stub_gen/secret_stubs/undefined_structures.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane::stub_gen {
namespace {

// Builds a small set of API docs and wiki pages and checks which structure names are collected
// from them. A name must be used as a type, have no definition in the docs and be transcluded by a
// page.
ApiField undefined_test_field(std::string type, std::optional<std::string> inner = std::nullopt) {
  ApiField field;
  field.Name = "f";
  field.Type = std::move(type);
  field.InnerType = std::move(inner);
  return field;
}

TEST(CollectUndefinedStructureNames, KeepsUsedUndefinedTranscludedNamesSorted) {
  ApiDocs docs;
  docs.structures.push_back({"Defined", {undefined_test_field("FromStructure")}});
  ApiFunction function;
  function.Name = "F";
  // For the table field the wanted name sits in the inner type, so InnerOnly must be found there.
  function.Arguments = {undefined_test_field("table", std::string("InnerOnly")), undefined_test_field("number")};
  function.Returns = {undefined_test_field("Defined"), undefined_test_field("FromReturn")};
  docs.functions.push_back(function);
  ApiFunction method;
  method.Name = "M";
  method.Arguments = {undefined_test_field("FromMethod")};
  method.Returns = {undefined_test_field("FromReturn")};
  docs.script_objects.push_back({"SimpleFrameAPI", {method}});
  docs.events.push_back({"EVENT", {undefined_test_field("FromEvent")}, {}});
  // "Defined" is dropped because the docs define it, and "NotUsed" because no field has that type.
  // "FromReturn" is used twice and transcluded twice but appears once in the result.
  const TextMap pages = {
      {"A", "{{:Struct FromStructure}} {{:Struct Defined}} {{:Struct NotUsed}}"},
      {"B", "{{:Structure InnerOnly}} {{:Struct FromReturn}} {{:Struct FromMethod}} {{:Struct FromEvent}}"},
      {"C", "{{:Struct FromReturn}} {{:Struct Aa}} {{:Struct A}}"},
  };
  // Without this structure "Aa" and "A" would be transcluded but unused.
  docs.structures.push_back({"Other", {undefined_test_field("Aa"), undefined_test_field("A")}});
  EXPECT_EQ(collect_undefined_structure_names(docs, pages),
            (std::vector<std::string>{"A", "Aa", "FromEvent", "FromMethod", "FromReturn", "FromStructure", "InnerOnly"}));
  // Either side alone gives nothing, since use and transclusion are both needed.
  EXPECT_TRUE(collect_undefined_structure_names(docs, {}).empty());
  EXPECT_TRUE(collect_undefined_structure_names({}, pages).empty());
}

}  // namespace
}  // namespace orvane::stub_gen
