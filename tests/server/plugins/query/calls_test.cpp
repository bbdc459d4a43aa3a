// Call parts of initializers, argument descriptions and the literals of constants.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/analysis/support/test_store_builder.hpp"
#include "server/plugins/query/calls.hpp"
#include "server/plugins/query/query_file.hpp"

namespace orvane::server::plugins::query::testing {
namespace {

// The whole text has to be a numeral: a trailing space, a second point or an exponent without
// digits gives no value, and so does hexadecimal. A sign is accepted, but only one. Numerals too
// large for a double become infinity and those too small become 0, so both still count as numbers.
TEST(PluginCalls, DecimalNumerals) {
  struct Case {
    const char* text;
    std::optional<double> value;
  };
  const Case cases[] = {
      {"5", 5},         {"5.", 5},        {".5", 0.5},      {"1e3", 1000},    {"2.5E-1", 0.25},
      {"+7", 7},        {"-2", -2},       {"1e+2", 100},    {"0x10", {}},     {"0X1F", {}},
      {".", {}},        {"", {}},         {"e5", {}},       {"1e", {}},       {"1e+", {}},
      {"1.2.3", {}},    {"5 ", {}},       {"+", {}},        {"--1", {}},      {"1e999", HUGE_VAL},
      {"1e-999", 0.0},
  };
  for (const Case& c : cases) EXPECT_EQ(read_decimal_numeral(c.text), c.value) << '"' << c.text << '"';
}

// Joins the kinds in argument order, so one comparison checks both their number and their order.
std::string kinds(const std::vector<ArgDescription>& args) {
  std::string out;
  for (const ArgDescription& a : args) out += (out.empty() ? "" : " ") + std::string(a.kind);
  return out;
}

TEST(PluginCalls, ArgumentKindsAndLiterals) {
  // After C++ unescaping, the last argument is the Lua string "a\\n" with two backslashes. Its
  // literal keeps both, where decoding would leave one.
  QueryFile f("local function make(...) end\nlocal fr = make('Frame', nil, parent, 1, true, -10, 0x10, 1e3, {}, function() end, \"a\\\\n\")");
  const auto call = initializer_call(f.snapshot(), f.init_of("fr"));
  // The lines below dereference the result, so a missing call has to stop the test here.
  ASSERT_TRUE(call);
  // A call through a plain local name reports that name as the receiver and has no method.
  EXPECT_EQ(call->receiver, std::optional<std::string>("make"));
  EXPECT_EQ(call->method, std::nullopt);
  const auto args = describe_args(f.snapshot(), call->args, call->arg_ranges);
  EXPECT_EQ(kinds(args), "string nil other number boolean other number number table function string");
  // Guards the indexing below, which goes up to args[10].
  ASSERT_EQ(args.size(), 11u);
  EXPECT_EQ(args[0].literal, LiteralValue::string("Frame"));
  EXPECT_EQ(args[1].literal, LiteralValue::nil());
  EXPECT_EQ(args[2].literal, std::nullopt);
  EXPECT_EQ(args[3].literal, LiteralValue::of_number(1));
  EXPECT_EQ(args[4].literal, LiteralValue::of_boolean(true));
  EXPECT_EQ(args[5].literal, std::nullopt);  // a negation, not a constant
  EXPECT_EQ(args[6].literal, std::nullopt);  // hexadecimal
  EXPECT_EQ(args[7].literal, LiteralValue::of_number(1000));
  // A string's text as written, escapes undecoded.
  EXPECT_EQ(args[10].literal, LiteralValue::string("a\\\\n"));
  // The range covers the quotes, while the literal of the same argument leaves them out.
  EXPECT_EQ(f.text_of(args[0].range), "'Frame'");
  EXPECT_EQ(f.text_of(args[2].range), "parent");
}

TEST(PluginCalls, ReceiverAndMethodByCalleeShape) {
  struct Case {
    const char* source;  // the initializer of `x`
    std::optional<std::string> receiver;
    std::optional<std::string> method;
  };
  // A receiver is given only when the object is a plain variable of the file. In `a.b:c()` the
  // object is itself a field, so just the method "c" remains; an indexed callee or a called result
  // gives neither. Colon and dot calls read the same.
  const Case cases[] = {
      {"local obj = {}\nlocal x = obj:Get()", "obj", "Get"},
      {"local obj = {}\nlocal x = obj.Get()", "obj", "Get"},
      {"local a = {b = {}}\nlocal x = a.b:c()", {}, "c"},
      {"local t = {}\nlocal k = 1\nlocal x = t[k]()", {}, {}},
      {"local function f() end\nlocal x = f()()", {}, {}},
      // A game API function and a method on a game API table: no receiver.
      {"local x = CreateFrame(\"Frame\", nil, UIParent)", {}, {}},
      {"local x = C_Timer.After(1)", {}, "After"},
  };
  // The declared globals make these names part of the game API. That is why CreateFrame yields no
  // receiver, while a local function called the same way yields its name.
  engine::analysis::testing::TestStoreBuilder builder;
  builder.global("CreateFrame");
  builder.global("UIParent");
  builder.global("C_Timer");
  const auto store = builder.build();
  for (const Case& c : cases) {
    QueryFile f(c.source, store);
    const auto call = initializer_call(f.snapshot(), f.init_of("x"));
    ASSERT_TRUE(call) << c.source;
    EXPECT_EQ(call->receiver, c.receiver) << c.source;
    EXPECT_EQ(call->method, c.method) << c.source;
  }
}

// UIParent is a declared global here, yet it is described like an unknown name: kind "other" and
// no literal. Only constants carry one.
TEST(PluginCalls, GameApiCallArguments) {
  engine::analysis::testing::TestStoreBuilder builder;
  builder.global("CreateFrame");
  builder.global("UIParent");
  QueryFile f("local x = CreateFrame(\"Frame\", nil, UIParent)", builder.build());
  const auto call = initializer_call(f.snapshot(), f.init_of("x"));
  ASSERT_TRUE(call);
  const auto args = describe_args(f.snapshot(), call->args, call->arg_ranges);
  EXPECT_EQ(kinds(args), "string nil other");
  ASSERT_EQ(args.size(), 3u);
  EXPECT_EQ(args[0].literal, LiteralValue::string("Frame"));
  EXPECT_EQ(args[1].literal, LiteralValue::nil());
  EXPECT_EQ(args[2].literal, std::nullopt);
}

TEST(PluginCalls, NoCallAndBadPositions) {
  QueryFile f("local x = 5\nlocal t = {}");
  EXPECT_FALSE(initializer_call(f.snapshot(), f.init_of("x")));
  // The all-ones position lies outside every list and must give an empty result, not a read out of
  // bounds.
  EXPECT_FALSE(initializer_call(f.snapshot(), ~std::uint64_t{0}));
  EXPECT_FALSE(literal_value(f.snapshot(), std::uint64_t{1} << 60));
  // A table constructor is an initializer but not a constant, so it has no literal.
  EXPECT_FALSE(literal_value(f.snapshot(), f.init_of("t")));
  EXPECT_EQ(literal_value(f.snapshot(), f.init_of("x")), LiteralValue::of_number(5));
  // Bad argument positions describe as "other"; the shorter list decides the count.
  const std::vector<std::uint64_t> args = {~std::uint64_t{0}, f.init_of("x")};
  // One range against two arguments gives one description, that of the bad position; `x` is never
  // described.
  const std::vector<model::TextRange> ranges = {{0, 1}};
  const auto described = describe_args(f.snapshot(), args, ranges);
  ASSERT_EQ(described.size(), 1u);
  EXPECT_EQ(described[0].kind, "other");
  EXPECT_FALSE(described[0].literal);
}

}  // namespace
}  // namespace orvane::server::plugins::query::testing
