// The missing-fields and access rules over real fixtures: required fields of annotated
// locals and class-typed arguments, the choice among several classes, and private and
// protected reads from inside and outside their classes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostic_harness.hpp"
#include "engine/diagnostics/access_modifier.hpp"
#include "engine/diagnostics/missing_fields.hpp"

namespace orvane::engine::diagnostics {
namespace {

struct FieldsCase {
  std::string name;
  std::string source;
  std::vector<std::string> expected;
};

using testing::run_rule;

void expect_fields_cases(const DiagnosticRule& rule, const std::vector<FieldsCase>& cases) {
  for (const FieldsCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run_rule(rule, c.source), c.expected);
  }
}

std::string point_class(const std::string& y_field) {
  return "---@class Point\n---@field x number\n" + y_field + "\n";
}

TEST(MissingFields, AnnotatedLocals) {
  expect_fields_cases(rule_missing_fields(), {
      {"one missing", point_class("---@field y number") + "---@type Point\nlocal p = { x = 1 }\n",
       {"5:11-5:20: [missing-fields] missing required field 'y' in class 'Point'"}},
      {"optional field", point_class("---@field y? number") + "---@type Point\nlocal p = { x = 1 }\n", {}},
      {"nil-admitting field", point_class("---@field y number|nil") + "---@type Point\nlocal p = { x = 1 }\n", {}},
      {"all present", point_class("---@field y number") + "---@type Point\nlocal p = { x = 1, y = 2 }\n", {}},
      {"empty literal", point_class("---@field y number") + "---@type Point\nlocal p = {}\n", {}},
      {"several, sorted",
       "---@class Box\n---@field b number\n---@field a number\n---@field c number\n---@field d number\n"
       "---@type Box\nlocal b = { d = 1 }\n",
       {"7:11-7:20: [missing-fields] missing required fields 'a', 'b', 'c' in class 'Box'"}},
      {"plain function field is not required",
       "---@class Btn\n---@field label string\n---@field onClick function\n---@type Btn\nlocal b = { label = 'x' }\n",
       {}},
  });
}

// A field the code sets on a local of the class after making it is not required of the
// class's literals.
TEST(MissingFields, FieldsSetLaterThroughALocalOfTheClass) {
  expect_fields_cases(rule_missing_fields(), {
      {"set after the literal", point_class("---@field y number") + "---@type Point\nlocal p = { x = 1 }\np.y = 2\n",
       {}},
      {"another field set later",
       point_class("---@field y number") + "---@type Point\nlocal p = { x = 1 }\np.x = 2\n",
       {"5:11-5:20: [missing-fields] missing required field 'y' in class 'Point'"}},
      {"set on a local of no class", point_class("---@field y number") +
                                         "---@type Point\nlocal p = { x = 1 }\nlocal q = {}\nq.y = 2\n",
       {"5:11-5:20: [missing-fields] missing required field 'y' in class 'Point'"}},
  });
}

TEST(MissingFields, ArgumentsOfClassTypedParameters) {
  const std::string classes =
      "---@class A\n---@field a1 number\n---@field a2 number\n"
      "---@class B\n---@field b1 number\n";
  expect_fields_cases(rule_missing_fields(), {
      {"one class", point_class("---@field y number") + "---@param p Point\nlocal function f(p) end\nf({ x = 1 })\n",
       {"6:3-6:12: [missing-fields] missing required field 'y' in class 'Point'"}},
      {"fits one of two", classes + "---@param v A|B\nlocal function f(v) end\nf({ b1 = 1 })\n", {}},
      {"the nearer of two is examined", classes + "---@param v A|B\nlocal function f(v) end\nf({ a1 = 1 })\n",
       {"8:3-8:13: [missing-fields] missing required field 'a2' in class 'A'"}},
      {"no shared field", classes + "---@param v A|B\nlocal function f(v) end\nf({ zz = 1, yy = 2 })\n",
       {"8:3-8:21: [missing-fields] table literal cannot satisfy class 'B': 'yy' is not a field of it"}},
  });
}

// Metamethod-like names ("__" and more) are no methods a literal must provide.
TEST(MissingFields, InstanceLiteralsNeedTheMethodsOfTheClass) {
  const std::string source =
      "---@class Panel\n---@field title string\n---@field show fun(self: Panel)\n---@field hide fun(self: Panel)\n"
      "---@field fade? fun(self: Panel)\n---@field __tostring fun(self: Panel): string\n"
      "local t = { title = 'x' }\nlocal u = { title = 'x', show = function() end, hide = function() end }\n";
  const testing::AnalysedFixture fixture = testing::analyse_fixture(source);
  const analysis::TableIndex* panel = fixture.file.classes.get("Panel");
  ASSERT_NE(panel, nullptr);
  std::vector<analysis::TableIndex> literals;
  for (const auto& [range, table] : fixture.file.table_constructor_ranges) literals.push_back(table);
  std::sort(literals.begin(), literals.end());
  ASSERT_EQ(literals.size(), 2u);
  std::vector<Diagnostic> out;
  check_table_against_class(fixture.file, literals[0], *panel, out, true);
  check_table_against_class(fixture.file, literals[1], *panel, out, true);
  EXPECT_EQ(testing::diagnostic_lines(fixture, out),
            std::vector<std::string>{"7:11-7:26: [missing-fields] table literal cannot satisfy class 'Panel': it "
                                     "requires methods (e.g. 'hide') that only an instance provides"});
}

const std::string VAULT =
    "---@class Vault\n---@field private code string\n---@field protected owner string\nlocal Vault = {}\n";

TEST(AccessModifier, PrivateAndProtectedReads) {
  expect_fields_cases(rule_access_modifier(), {
      {"inside a method", VAULT + "function Vault:open()\n  return self.code, self.owner\nend\n", {}},
      {"outside any method", VAULT + "---@type Vault\nlocal v\nlocal c = v.code\nlocal o = v.owner\n",
       {"7:13-7:17: [access-private] 'code' is private and cannot be accessed here",
        "8:13-8:18: [access-protected] 'owner' is protected and cannot be accessed here"}},
      {"through the class name itself", VAULT + "local c = Vault.code\n", {}},
      {"a name with an accessor entry is not examined",
       "---@class Safe\n---@field private pin string\n---@accessor pin private\nlocal Safe = {}\n"
       "---@type Safe\nlocal s\nlocal p = s.pin\n",
       {}},
      {"the same name without the entry",
       "---@class Safe\n---@field private pin string\nlocal Safe = {}\n---@type Safe\nlocal s\nlocal p = s.pin\n",
       {"6:13-6:16: [access-private] 'pin' is private and cannot be accessed here"}},
      {"an accessor entry on the parent covers a derived instance",
       "---@class Safe\n---@field private pin string\n---@accessor pin private\nlocal Safe = {}\n"
       "---@class Vault : Safe\nlocal Vault = {}\n---@type Vault\nlocal s\nlocal p = s.pin\n",
       {}},
      {"a derived instance without the entry",
       "---@class Safe\n---@field private pin string\nlocal Safe = {}\n"
       "---@class Vault : Safe\nlocal Vault = {}\n---@type Vault\nlocal s\nlocal p = s.pin\n",
       {"8:13-8:16: [access-private] 'pin' is private and cannot be accessed here"}},
      {"protected in a derived class",
       VAULT + "---@class Bank : Vault\nlocal Bank = {}\nfunction Bank:who()\n  return self.owner\nend\n", {}},
      {"protected in an unrelated class",
       VAULT + "---@class Shop\nlocal Shop = {}\nfunction Shop:peek()\n  ---@type Vault\n  local v\n"
               "  return v.owner\nend\n",
       {"10:12-10:17: [access-protected] 'owner' is protected and cannot be accessed here"}},
  });
}

// A local that a class declaration binds stands for that class, whatever its name; the
// binding counts for the first field only.
TEST(AccessModifier, NamesBoundToAClass) {
  const std::string vault =
      "---@class Vault\n---@field private code string\n---@field protected owner string\n"
      "---@field inner Vault\nlocal V = {}\n";
  expect_fields_cases(rule_access_modifier(), {
      {"private through the bound local", vault + "local c = V.code\n", {}},
      {"protected through a local bound to a derived class",
       vault + "---@class Bank : Vault\nlocal B = {}\nlocal o = B.owner\n", {}},
      {"past the first field", vault + "local c = V.inner.code\n",
       {"6:19-6:23: [access-private] 'code' is private and cannot be accessed here"}},
      // One root name, two symbols: each chain's root is its own scope's.
      {"the bound local, then a local of the same name inside a function",
       vault + "local c = V.code\nlocal function f()\n  ---@type Vault\n  local V\n  return V.code\nend\n",
       {"10:12-10:16: [access-private] 'code' is private and cannot be accessed here"}},
      {"the inner local first, then the bound local",
       vault + "local function f()\n  ---@type Vault\n  local V\n  return V.code\nend\nlocal c = V.code\n",
       {"9:12-9:16: [access-private] 'code' is private and cannot be accessed here"}},
  });
}

// A chain's object is a chain of its own, with the chain's first names: each finding comes
// once, from the outermost chain, while chains in keys, arguments and other statements keep
// theirs.
TEST(AccessModifier, NestedChainsReportEachFindingOnce) {
  const std::string source =
      "---@class Vault\n---@field private box Vault\n---@field inner Vault\n---@field private code string\n"
      "---@field protected owner Vault\nlocal Vault = {}\nfunction Vault:open(x) return x end\n"
      "---@type Vault\nlocal v\n"
      "local a = v.box.inner.code\n"
      "local b = v.inner[v.code].owner\n"
      "local c = v.owner.inner:open(v.box.code)\n"
      "local d = v.inner.inner.inner.owner.box\n"
      "local e = v.box, v.box.code\n"
      "local f = Vault.box.code\n"
      "function Vault:peek() return self.box.code, v.owner.box end\n"
      "---@class Shop\nlocal Shop = {}\n"
      "function Shop:take() return v.inner.owner.code end\n";
  const std::string box = "[access-private] 'box' is private and cannot be accessed here";
  const std::string code = "[access-private] 'code' is private and cannot be accessed here";
  const std::string owner = "[access-protected] 'owner' is protected and cannot be accessed here";
  EXPECT_EQ(run_rule(rule_access_modifier(), source),
            (std::vector<std::string>{
                "10:13-10:16: " + box, "10:23-10:27: " + code,                         // object chains inside
                "11:21-11:25: " + code,                                                // the key's own chain
                "12:13-12:18: " + owner, "12:32-12:35: " + box, "12:36-12:40: " + code,  // an argument's chain
                "13:31-13:36: " + owner, "13:37-13:40: " + box,                        // four levels deep
                "14:13-14:16: " + box, "14:20-14:23: " + box, "14:24-14:28: " + code,  // one name, two reads
                "15:21-15:25: " + code,                         // the bound class counts for the first field
                "19:37-19:42: " + owner, "19:43-19:47: " + code,  // inside another class's method
            }));
}

// A chain's names come from its object and from the chains in its bracket keys, in source
// order, while a call at its head holds names of its own: keys two deep, a key that is a
// plain name, and a call's result read further.
TEST(AccessModifier, NamesOfKeysAndCallsInAChain) {
  const std::string source =
      "---@class Vault\n---@field private box Vault\n---@field inner Vault\n---@field private code string\n"
      "local Vault = {}\nfunction Vault:open() return self end\n"
      "---@type Vault\nlocal v\nlocal k = 1\n"
      "local a = v.inner[v.inner[v.code].box].box\n"
      "local b = v.inner[k].code\n"
      "local c = v[\"inner\"].box\n"
      "local d = v:open().box.code\n"
      "local e = v.inner.box\n";
  const std::string box = "[access-private] 'box' is private and cannot be accessed here";
  const std::string code = "[access-private] 'code' is private and cannot be accessed here";
  // The outer chains of the first two lines meet a key's root as a field of the class and
  // stop there; a string key names no field; the chain read from a call's result has no root.
  EXPECT_EQ(run_rule(rule_access_modifier(), source),
            (std::vector<std::string>{"10:29-10:33: " + code, "12:22-12:25: " + box, "14:19-14:22: " + box}));
}

TEST(AccessModifier, TheFindingPointsAtTheVisibilityDeclaration) {
  const testing::AnalysedFixture fixture = testing::analyse_fixture(VAULT + "---@type Vault\nlocal v\nlocal c = v.code\n");
  std::vector<Diagnostic> out;
  rule_access_modifier().check_file(fixture.file, *fixture.tree, out);
  ASSERT_EQ(out.size(), 1u);
  ASSERT_EQ(out[0].related.size(), 1u);
  EXPECT_EQ(out[0].related[0].message, "Visibility declared here");
  EXPECT_EQ(fixture.source.substr(out[0].related[0].start, out[0].related[0].end - out[0].related[0].start),
            "---@field private code string");
}

TEST(AccessModifier, OnlyADeclaredVisibilityCarriesADeclarationLine) {
  const testing::AnalysedFixture fixture =
      testing::analyse_fixture("---@class Lock\n---@field label string\n---@field protected key string\nlocal Lock = {}\n");
  const analysis::TableIndex* lock = fixture.file.classes.get("Lock");
  ASSERT_NE(lock, nullptr);
  EXPECT_FALSE(visibility_related_info(fixture.file, *lock, "label"));
  EXPECT_FALSE(visibility_related_info(fixture.file, *lock, "missing"));
  const std::optional<RelatedInfo> key = visibility_related_info(fixture.file, *lock, "key");
  ASSERT_TRUE(key);
  EXPECT_EQ(fixture.source.substr(key->start, key->end - key->start), "---@field protected key string");
}

// The rule stops early when no field anywhere is private or protected, so a restricted field
// that only the store, the implicit `_` prefix or a parent holds must still be found.
TEST(AccessModifier, RestrictedFieldsOutsideTheFileAnnotations) {
  const auto store_with = [](std::uint8_t visibility) {
    analysis::testing::TestStoreBuilder builder;
    analysis::TableInfo safe;
    analysis::FieldInfo pin;
    pin.ty = core::ValueType::string();
    pin.visibility = visibility;
    safe.fields.insert_or_assign("pin", pin);
    builder.class_table("Safe", safe);
    return builder.build();
  };
  const std::string reads_store = "---@type Safe\nlocal s\nlocal p = s.pin\n";
  const std::string prefixed =
      "---@class Cart\nlocal Cart = {}\nfunction Cart:fill()\n  self._load = 1\nend\n"
      "---@type Cart\nlocal c\nlocal n = c._load\n";
  struct StoreCase {
    std::string name;
    std::string source;
    testing::HarnessOptions options;
    std::vector<std::string> expected;
  };
  testing::HarnessOptions private_store;
  private_store.store = store_with(analysis::VISIBILITY_PRIVATE);
  testing::HarnessOptions protected_store;
  protected_store.store = store_with(analysis::VISIBILITY_PROTECTED);
  testing::HarnessOptions public_store;
  public_store.store = store_with(analysis::VISIBILITY_PUBLIC);
  testing::HarnessOptions implicit;
  implicit.analysis.implicit_protected_prefix = true;
  // More public fields ahead of the private one than the search looks at for one chain.
  std::string crowded = "---@class Crowd\n";
  for (int i = 0; i < 100; ++i) crowded += "---@field f" + std::to_string(i) + " number\n";
  crowded += "---@field private last number\nlocal Crowd = {}\n---@type Crowd\nlocal c\nlocal x = c.last\n";
  const std::vector<StoreCase> cases = {
      {"private in a store class", reads_store, private_store,
       {"3:13-3:16: [access-private] 'pin' is private and cannot be accessed here"}},
      {"protected in a store class", reads_store, protected_store,
       {"3:13-3:16: [access-protected] 'pin' is protected and cannot be accessed here"}},
      {"public in a store class", reads_store, public_store, {}},
      {"private in a store parent of a file class",
       "---@class Vault : Safe\nlocal Vault = {}\n---@type Vault\nlocal v\nlocal p = v.pin\n", private_store,
       {"5:13-5:16: [access-private] 'pin' is private and cannot be accessed here"}},
      {"the implicit prefix on", prefixed, implicit,
       {"8:13-8:18: [access-protected] '_load' is protected and cannot be accessed here"}},
      {"the implicit prefix off", prefixed, {}, {}},
      {"a private field behind many public ones", crowded, {},
       {"106:13-106:17: [access-private] 'last' is private and cannot be accessed here"}},
  };
  for (const StoreCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(testing::run_rule(rule_access_modifier(), testing::analyse_fixture(c.source, c.options)), c.expected);
  }
}

}  // namespace
}  // namespace orvane::engine::diagnostics
