// Number literal texts, last path segments and the add-on namespace forms of dotted paths.
#include "engine/annotations/name_paths.hpp"

#include <gtest/gtest.h>

#include "engine/annotations/lua_fixture.hpp"

namespace orvane::engine::annotations {
namespace {

using syntax::SyntaxKind;
using testing::Lua;

TEST(NamePaths, NumberTextsAndLastSegments) {
  struct Case {
    const char* expr;
    const char* number;   // "" for none
    const char* segment;  // "" for none
  };
  // A single minus belongs to the number, a doubled one does not. A key that is not a string
  // literal is passed over, so `a[k]` gives `a`, while a long-bracket string keeps its brackets.
  const Case cases[] = {
      {"-5", "-5", ""},        {"5", "5", ""},          {"-0x1F", "-0x1F", ""},   {"- -5", "", ""},
      {"-x", "", ""},          {"'s'", "", "s"},        {"\"''\"", "", ""},        {"a.b.c", "", "c"},
      {"a['k']", "", "k"},     {"f().x", "", "x"},      {"f()", "", ""},           {"[[long]]", "", "[[long]]"},
      {"x", "", "x"},          {"a['k'].m", "", "m"},   {"a.b['k']", "", "k"},     {"a[k]", "", "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expr);
    Lua lua(std::string("local v = ") + c.expr + "\n");
    // `value_or` folds a missing result into the table's empty string, so these checks cannot tell
    // no text from an empty one.
    EXPECT_EQ(signed_number_literal_text(lua.first_value()).value_or(""), c.number);
    EXPECT_EQ(last_path_segment(lua.first_value()).value_or(""), c.segment);
  }
}

TEST(NamePaths, AddonNamespaceForms) {
  // The add-on prefix needs both a name and a first segment that is exactly `__addon_ns__`;
  // otherwise the path comes back unchanged.
  EXPECT_EQ(addon_ns_field_path("__addon_ns__.Config", "MyAddon"), "MyAddon::__addon_ns__.Config");
  EXPECT_EQ(addon_ns_field_path("__addon_ns__", "MyAddon"), "MyAddon::__addon_ns__");
  EXPECT_EQ(addon_ns_field_path("__addon_ns_", "MyAddon"), "__addon_ns_");
  EXPECT_EQ(addon_ns_field_path("__addon_ns__.Config", std::nullopt), "__addon_ns__.Config");
  EXPECT_EQ(addon_ns_field_path("Other.Config", "MyAddon"), "Other.Config");

  // Only the first segment is compared with the namespace variable, so `ns` in second place stays
  // as written. An empty list gives no path at all, not an empty string.
  EXPECT_EQ(join_addon_ns_path({"ns", "Config", "Defaults"}, "ns"), "__addon_ns__.Config.Defaults");
  EXPECT_EQ(join_addon_ns_path({"a", "ns"}, "ns"), "a.ns");
  EXPECT_EQ(join_addon_ns_path({"ns", "x"}, std::nullopt), "ns.x");
  EXPECT_EQ(join_addon_ns_path({}, "ns"), std::nullopt);
}

}  // namespace
}  // namespace orvane::engine::annotations
