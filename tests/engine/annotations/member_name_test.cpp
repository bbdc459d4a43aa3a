// The 7-byte member name: in-line and block texts read back, copy, move, compare and order like their text; the kinds and
// fields that hold it in their value kind's tail stay small, and a change of the value never touches the name.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/small_string.hpp"
#include "engine/annotations/external_global.hpp"
#include "engine/annotations/member_name.hpp"

namespace orvane::engine::annotations {
namespace {

static_assert(sizeof(global_kind::Field) <= 24, "a member field's kind widens every record past 104 bytes");
static_assert(sizeof(global_kind::Method) <= 24, "a method's kind widens every record past 104 bytes");
static_assert(sizeof(GlobalKind) <= 32, "GlobalKind grew past one 24-byte alternative and its index");
static_assert(sizeof(ExternalGlobal) <= 104, "ExternalGlobal grew: the small members must sit in the kind's tail");
static_assert(sizeof(ScannedField) <= 24, "ScannedField grew: its key must sit in the kind's tail");
static_assert(sizeof(TableFieldKind) <= 16, "TableFieldKind grew: its key must sit in the kind's tail");

// Around the in-line limits (6 bytes with a size byte, 7 without), with last bytes that would pass for the size
// byte or the long mark, and the string index key with a near miss.
const std::string kNameTexts[] = {
    "",     "k",      "OnShow", "Update1",   std::string("a\0b", 3), std::string(6, '\0'), std::string(6, '\xff'),
    std::string(7, '\xff'), std::string(7, '\0'), std::string("abcdef\x06", 7), std::string("abcdef\x07", 7),
    "[string]", "[strinG]", std::string(300, 'q'),
};

TEST(MemberName, TextsReadBackThroughCopiesMovesAndAssignments) {
  for (const std::string& text : kNameTexts) {
    SCOPED_TRACE(::testing::PrintToString(text));
    const MemberName n = text;
    EXPECT_EQ(n.view(), text);
    EXPECT_EQ(n.size(), text.size());
    EXPECT_EQ(n.empty(), text.empty());
    EXPECT_EQ(std::string_view(n.data(), n.size()), text);
    EXPECT_EQ(std::string(n), text);

    MemberName copy = n;
    EXPECT_EQ(copy, n);
    MemberName moved = std::move(copy);
    EXPECT_TRUE(copy.empty());  // NOLINT: moved from on purpose
    EXPECT_EQ(moved.view(), text);

    // Assignment replaces a held text of either form and leaves the source alone.
    MemberName target = std::string(20, 'z');
    target = n;
    EXPECT_EQ(target.view(), text);
    target = "abc";
    EXPECT_EQ(target.view(), "abc");
    EXPECT_EQ(n.view(), text);
    // A view of its own block, and a name grown past the in-line limit.
    target = std::string(40, 'w');
    target = target.view().substr(3);
    EXPECT_EQ(target.view(), std::string(37, 'w'));
    MemberName grown = n;
    grown += "suffix";
    EXPECT_EQ(grown.view(), text + "suffix");
  }
}

TEST(MemberName, ComparesAndOrdersAsItsTextAcrossForms) {
  for (const std::string& a : kNameTexts) {
    for (const std::string& b : kNameTexts) {
      const MemberName x = a;
      const MemberName y = b;
      EXPECT_EQ(x == y, a == b) << ::testing::PrintToString(a) << " " << ::testing::PrintToString(b);
      EXPECT_EQ(x < y, a < b) << ::testing::PrintToString(a) << " " << ::testing::PrintToString(b);
    }
  }
  const MemberName name = "value";
  EXPECT_TRUE(name == std::string("value"));
  EXPECT_TRUE(name == std::string_view("value"));
  EXPECT_TRUE(name == core::SmallString("value"));
  EXPECT_TRUE(core::SmallString("value") == name);
  EXPECT_EQ(name + ".x", "value.x");
  EXPECT_EQ("T:" + name, "T:value");
  EXPECT_EQ(std::hash<MemberName>{}(name), std::hash<std::string_view>{}("value"));
  // Every string index key reads the one static block, copies too.
  const MemberName key = std::string("[string]");
  const MemberName copy = key;
  EXPECT_EQ(copy.data(), MemberName("[string]").data());
}

// Values of every width and kind, assigned over one another: the name after the value's index byte must survive each.
TEST(MemberName, ValueChangesLeaveTheNameInTheTail) {
  const FieldValueKind values[] = {
      value_kind::Unknown{},
      value_kind::String{std::string("\"x\"")},
      value_kind::Number{std::string("123456789")},
      value_kind::Boolean{},
      value_kind::Table{{TableFieldKind{"k", value_kind::Nil{}}, TableFieldKind{std::string(9, 'e'), value_kind::Function{}}}},
      value_kind::FunctionCall{{"Make"}, core::SmallString("arg"), {}, {}},
      value_kind::FieldRef{{"A", "b"}},
      value_kind::Injected{},
  };
  for (const std::string& name : {std::string("hidden"), std::string(30, 'n')}) {
    global_kind::Field f{std::vector<std::string>{"p", "q"}, name, values[0]};
    ScannedField scanned{name, values[0], {3, 4}};
    TableFieldKind entry{name, values[0]};
    for (const FieldValueKind& v : values) {
      for (const FieldValueKind& w : values) {
        f.value = v;
        scanned.kind = v;
        entry.kind = v;
        f.value = FieldValueKind(w);
        scanned.kind = FieldValueKind(w);
        entry.kind = FieldValueKind(w);
        ASSERT_EQ(f.name.view(), name);
        ASSERT_EQ(scanned.key.view(), name);
        ASSERT_EQ(entry.key.view(), name);
        ASSERT_EQ(f.value, w);
        ASSERT_EQ(scanned.kind, w);
        ASSERT_EQ(entry.kind, w);
      }
    }
    EXPECT_EQ(f.owner_path, (std::vector<std::string>{"p", "q"}));
    EXPECT_EQ(scanned.key_range, (syntax::TextRange{3, 4}));
    // Whole kinds moved through a growing list and a variant keep all three parts.
    std::vector<GlobalKind> kinds;
    for (int i = 0; i < 40; ++i) kinds.emplace_back(global_kind::Field{{"p"}, name, values[i % 8]});
    for (int i = 0; i < 40; ++i) {
      const auto* held = kinds[i].as<global_kind::Field>();
      ASSERT_NE(held, nullptr);
      EXPECT_EQ(held->name.view(), name);
      EXPECT_EQ(held->value, values[i % 8]);
    }
  }
  EXPECT_EQ(global_kind::Field{}, global_kind::Field({}, "", value_kind::Unknown{}));
}

}  // namespace
}  // namespace orvane::engine::annotations
