// The table member walk: which fields of a constructor become member records in each mode, the
// alias registrations of table locals with their prefix rule and cap, and owner-label stamping.
#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/annotations/member_walk.hpp"
#include "engine/annotations/scan_fixture.hpp"
#include "engine/annotations/type_dump.hpp"
#include "engine/annotations/value_kind_text.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::annotations {
namespace {

using testing::dotted;
using testing::Scanned;
using Mode = MemberWalkMode;
using Lines = std::vector<std::string>;

std::string member_owner_text(const ExternalGlobal& g, const std::vector<std::string>& path) {
  return path.empty() ? g.name.str() : g.name + "." + dotted(path);
}

// "G.sub.a=? [S(number)]" for a field, "fn G.sub.f" for a function member; then " alias" and
// " prot" for the flags.
std::string member_text(const ExternalGlobal& g) {
  std::string out;
  if (const auto* field = g.kind.as<global_kind::Field>()) {
    out = member_owner_text(g, field->owner_path) + "." + field->name + "=" + testing::kind_text(field->value);
    if (!g.rare().types.empty()) out += " [" + testing::dump_list(g.rare().types) + "]";
  } else if (const auto* method = g.kind.as<global_kind::Method>()) {
    out = "fn " + member_owner_text(g, method->owner_path) + "." + method->name;
  } else {
    out = "other " + g.name;
  }
  if (g.via_alias) out += " alias";
  if (g.visibility == VISIBILITY_PROTECTED) out += " prot";
  return out;
}

Lines member_texts(const std::vector<ExternalGlobal>& records) {
  Lines out;
  for (const ExternalGlobal& g : records) out.push_back(member_text(g));
  return out;
}

// The table constructor given by the file's last statement.
syntax::SyntaxNode last_statement_table(const Scanned& s) {
  const std::size_t last = s.state.file_statements.size() - 1;
  return s.state.values(last).front().node();
}

std::vector<ExternalGlobal> walk_last_table(Scanned& s, Mode mode, std::string_view owner,
                                            std::vector<std::string> path = {}) {
  std::vector<ExternalGlobal> out;
  walk_table_members(s.state, out, mode, owner, path, last_statement_table(s));
  return out;
}

// Runs `fn` on a thread whose stack holds only a few hundred unguarded walk frames.
void run_on_small_stack(std::function<void()> fn) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 320 * 1024);
  pthread_t thread;
  auto run = [](void* p) -> void* {
    (*static_cast<std::function<void()>*>(p))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, run, &fn), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

TEST(MemberWalk, FieldsByModeAndValue) {
  struct Case {
    const char* source;
    Mode mode;
    Lines expected;
  };
  const char* annotated = "G = {\n  ---@type number\n  a = 1,\n  sub = {\n    ---@type string\n    b = x,\n  },\n}";
  const Case cases[] = {
      // Mode 0 takes only `name = value` fields.
      {"G = { [\"x\"] = function() end, y = function() end, [1] = function() end, function() end }", Mode::NamedFields,
       {"fn G.y"}},
      {"G = { [\"x\"] = function() end, y = function() end }", Mode::Global, {"fn G.x", "fn G.y"}},
      // Literal fields are no members.
      {"G = { a = 1, b = \"s\", c = true, d = f(), e = ... }", Mode::Global, {}},
      // Annotated fields: below the top level in mode 0, never in mode 1, always in modes 2 and 3.
      {annotated, Mode::NamedFields, {"G.sub.b=? [S(string)]"}},
      {annotated, Mode::Member, {}},
      {annotated, Mode::Global, {"G.a=? [S(number)]", "G.sub.b=? [S(string)]"}},
      {annotated, Mode::Alias, {"G.a=? [S(number)]", "G.sub.b=? [S(string)]"}},
      // Nested tables extend the path and make no record of their own.
      {"G = { sub = { deeper = { f = function() end }, g = function() end } }", Mode::Global,
       {"fn G.sub.deeper.f", "fn G.sub.g"}},
      // A `---@class` line above a nested table types it, and it is not walked.
      {"G = {\n  ---@class Sub\n  sub = { f = function() end },\n}", Mode::Global, {"G.sub=? [S(Sub)]"}},
      // An `@as` cast on the value.
      {"G = { x = other --[[@as Foo]] }", Mode::Global, {"G.x=? [S(Foo)]"}},
      // The field's own `@type` wins over the cast.
      {"G = {\n  ---@type Bar\n  x = other --[[@as Foo]],\n}", Mode::Global, {"G.x=? [S(Bar)]"}},
      // Function members in mode 3 come through an alias.
      {"G = { f = function() end }", Mode::Alias, {"fn G.f alias"}},
      // Registration only walks nothing.
      {"G = { f = function() end }", Mode::RegisterOnly, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    SCOPED_TRACE(static_cast<int>(c.mode));
    Scanned s(c.source);
    EXPECT_EQ(member_texts(walk_last_table(s, c.mode, "G")), c.expected);
  }
}

TEST(MemberWalk, ReferenceValues) {
  struct Case {
    const char* source;
    Mode mode;
    Lines expected;
  };
  const Case cases[] = {
      // A local function is published with its record.
      {"local function helper(a) end\nG = { h = helper }", Mode::Global, {"fn G.h"}},
      {"local helper = function() end\nG = { h = helper }", Mode::Alias, {"fn G.h alias"}},
      // References are ignored in mode 0.
      {"local function helper(a) end\nG = { h = helper, o = Other }", Mode::NamedFields, {}},
      // A typed local gives its declared type.
      {"---@type Frame\nlocal frame = CreateFrame()\nG = { frame = frame }", Mode::Global,
       {"G.frame=call(CreateFrame|-||) [S(Frame)]"}},
      {"---@class Widget\nlocal W = {}\nG = { w = W }", Mode::Global, {"G.w={} [S(Widget)]"}},
      // An object made by a class-creating call is neither typed here nor known to other files.
      {"local W = Lib.NewClass(\"Widget\")\nG = { w = W, v = W.x }", Mode::Global, {}},
      // Globals and paths others may know; plain locals and non-static references are not.
      {"local plain = f()\nG = { x = Other, y = Other.path, z = plain, w = t[k], v = (f()).x, u = t[\"s\"] }",
       Mode::Global, {"G.x=ref(Other)", "G.y=ref(Other.path)", "G.u=ref(t.s)"}},
      // A table local: a field record, then its members as aliases at the extended path.
      {"local T = { f = function() end, n = 1 }\nG = { t = T }", Mode::Global,
       {"G.t={f=F, n=N:1}", "fn G.t.f alias"}},
      {"local T = { inner = { f = function() end } }\nG = { sub = { t = T } }", Mode::Member,
       {"G.sub.t={inner={f=F}}", "fn G.sub.t.inner.f alias"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Scanned s(c.source);
    EXPECT_EQ(member_texts(walk_last_table(s, c.mode, "G")), c.expected);
  }
}

TEST(MemberWalk, RecordsCarryRangesPathAndFlags) {
  Scanned s("local function helper(a) end\nG = { sub = { n = Other, f = function(x, y) end, h = helper } }");
  const std::vector<ExternalGlobal> out = walk_last_table(s, Mode::Global, "G", {"root"});
  ASSERT_EQ(member_texts(out), (Lines{"G.root.sub.n=ref(Other)", "fn G.root.sub.f", "fn G.root.sub.h"}));
  const ExternalGlobal& field = out[0];
  EXPECT_EQ(field.decl_start, s.offset("n = Other"));
  EXPECT_EQ(field.decl_end, s.offset("n = Other") + 1);
  EXPECT_EQ(field.name_start, field.decl_start);
  EXPECT_EQ(field.name_end, field.decl_end);
  EXPECT_EQ(field.source_path, s.path);
  EXPECT_FALSE(field.in_table_constructor);
  EXPECT_FALSE(field.rare().builds_field.has_value());
  const ExternalGlobal& function = out[1];
  EXPECT_TRUE(function.in_table_constructor);
  EXPECT_EQ(function.params.size(), 2u);
  EXPECT_EQ(function.source_path, s.path);
  const ExternalGlobal& published = out[2];
  EXPECT_TRUE(published.in_table_constructor);
  ASSERT_EQ(published.params.size(), 1u);
  EXPECT_EQ(published.params[0].name, "a");
  // The local function's own record is untouched.
  EXPECT_FALSE(s.state.local_function_record("helper")->in_table_constructor);
}

TEST(MemberWalk, ImplicitProtection) {
  const char* source = "G = { _priv = function() end, pub = function() end, _ref = Other, _ = Other }";
  {
    Scanned s(source);
    EXPECT_EQ(member_texts(walk_last_table(s, Mode::Global, "G")),
              (Lines{"fn G._priv prot", "fn G.pub", "G._ref=ref(Other) prot", "G._=ref(Other) prot"}));
  }
  {
    Scanned s(source);
    s.state.implicit_protected = false;
    EXPECT_EQ(member_texts(walk_last_table(s, Mode::Global, "G")),
              (Lines{"fn G._priv", "fn G.pub", "G._ref=ref(Other)", "G._=ref(Other)"}));
  }
  // A visibility the record already carries is kept; an empty member name stays public.
  std::vector<ExternalGlobal> out;
  ExternalGlobal priv;
  priv.visibility = VISIBILITY_PRIVATE;
  push_member_record(out, "G", priv, "pub", {}, true, nullptr);
  push_member_record(out, "G", ExternalGlobal{}, "", {}, true, nullptr);
  EXPECT_EQ(out[0].visibility, VISIBILITY_PRIVATE);
  EXPECT_EQ(out[1].visibility, VISIBILITY_PUBLIC);
}

TEST(MemberWalk, PushMemberRecordRehomesAndNotesTheName) {
  std::vector<ExternalGlobal> out;
  StringKeySet names;
  ExternalGlobal record;
  record.name = "before";
  record.kind = global_kind::Method{{"old"}, "old", true};
  record.edit_rare().doc = "kept";
  push_member_record(out, "NS", record, "Sub", {"a", "b"}, true, &names);
  push_member_record(out, "NS", record, "Other", {}, true, nullptr);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].name, "NS");
  EXPECT_EQ(out[0].kind, GlobalKind(global_kind::Method{{"a", "b"}, "Sub", false}));
  EXPECT_EQ(out[0].rare().doc, "kept");
  EXPECT_EQ(names, (StringKeySet{"Sub"}));
}

// Records keep their owner paths for the workspace's life: a path holds one block of exactly its
// segments, and an empty one none, as a list converted from a vector would.
TEST(MemberWalk, OwnerPathsHoldExactBlocks) {
  const std::vector<std::string> segments = {"a", "a segment too long for in-line text", "c"};
  for (std::size_t n = 0; n <= segments.size(); ++n) {
    const std::span<const std::string> path(segments.data(), n);
    const core::SharedList<std::string> built = owner_path_of(path);
    const core::SharedList<std::string> converted = std::vector<std::string>(path.begin(), path.end());
    SCOPED_TRACE(n);
    EXPECT_EQ(built, converted);
    EXPECT_EQ(built.capacity(), converted.capacity());
    EXPECT_EQ(built.empty(), n == 0);
  }
}

TEST(MemberAliasRegistration, PrefixRuleOwnersAndLabels) {
  Scanned s("local T = { f = function() end }\nlocal U = {}");
  std::vector<ExternalGlobal> out;
  struct Step {
    const char* table;
    const char* owner;
    std::vector<std::string> path;
    bool registered;
  };
  const Step steps[] = {
      {"T", "G", {"x"}, true},
      {"T", "G", {"x"}, false},       // the same path
      {"T", "G", {"x", "y"}, false},  // below a registered path
      {"T", "G", {"y"}, true},        // beside it
      {"T", "H", {"x", "y"}, true},   // another owner
      {"T", "G", {}, true},           // above: registered paths are not prefixes of it
      {"T", "G", {"z"}, false},       // now everything of G is covered
      {"U", "G", {"x"}, true},        // another table
  };
  s.state.member_walk.owner_label = "obj";
  std::size_t expected = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.owner + dotted(step.path));
    const std::size_t before = s.state.member_walk.member_walk_aliases[step.table].size();
    register_member_alias(s.state, out, step.table, step.owner, step.path, Mode::RegisterOnly);
    EXPECT_EQ(s.state.member_walk.member_walk_aliases[step.table].size(), before + (step.registered ? 1 : 0));
    if (step.registered && std::string_view(step.table) == "T") ++expected;
  }
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(s.state.member_walk.alias_targets, (std::vector<std::string>{"T", "U"}));
  const std::vector<MemberAlias>& t = s.state.member_walk.member_walk_aliases.at("T");
  ASSERT_EQ(t.size(), expected);
  EXPECT_EQ(t[0], (MemberAlias{"G", {"x"}, "obj"}));
  EXPECT_EQ(t[2], (MemberAlias{"H", {"x", "y"}, "obj"}));
}

TEST(MemberAliasRegistration, WalksTheConstructorInTheGivenMode) {
  struct Case {
    Mode mode;
    Lines expected;
  };
  const Case cases[] = {
      {Mode::Alias, {"fn G.p.f alias", "G.p.o=ref(Other)"}},
      {Mode::Global, {"fn G.p.f", "G.p.o=ref(Other)"}},
      {Mode::NamedFields, {"fn G.p.f"}},
      {Mode::RegisterOnly, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    Scanned s("local T = { f = function() end, o = Other }\nlocal N = 1");
    std::vector<ExternalGlobal> out;
    const std::vector<std::string> path{"p"};
    register_member_alias(s.state, out, "T", "G", path, c.mode);
    // A name without a constructor is registered but has nothing to walk.
    register_member_alias(s.state, out, "N", "G", path, c.mode);
    EXPECT_EQ(member_texts(out), c.expected);
    EXPECT_EQ(s.state.member_walk.alias_targets, (std::vector<std::string>{"T", "N"}));
  }
}

TEST(MemberAliasRegistration, CappedAtSixtyFourPerTable) {
  Scanned s("local T = { f = function() end }");
  std::vector<ExternalGlobal> out;
  for (int i = 0; i < 70; ++i) {
    register_member_alias(s.state, out, "T", "Owner" + std::to_string(i), std::vector<std::string>{}, Mode::Alias);
  }
  EXPECT_EQ(s.state.member_walk.member_walk_aliases.at("T").size(), 64u);
  EXPECT_EQ(s.state.member_walk.member_walk_aliases.at("T").back().owner, "Owner63");
  EXPECT_EQ(out.size(), 64u);
  EXPECT_EQ(s.state.member_walk.alias_targets.size(), 1u);
}

TEST(MemberAliasRegistration, SelfReferencesEnd) {
  struct Case {
    std::string source;
    std::size_t records;  // what the walk of G's constructor appends
    std::size_t most_registrations;
  };
  // Each level names the next twice, so the last is reachable along 2^12 paths.
  std::string diamond;
  for (int i = 12; i >= 1; --i) {
    diamond += "local T" + std::to_string(i) + " = { a = T" + std::to_string(i + 1) + ", b = T" +
               std::to_string(i + 1) + " }\n";
  }
  diamond += "local T13 = { f = function() end }\nG = { t = T1 }";
  const Case cases[] = {
      // The table names itself: registered once at [t]; [t, me] lies below it.
      {"local T = { me = T, f = function() end }\nG = { t = T }", 3, 1},
      // Two tables naming each other.
      {"local A = { b = B }\nlocal B = { a = A }\nG = { a = A }", 3, 1},
      {diamond, 0, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source.substr(0, 40));
    Scanned s(c.source);
    const std::vector<ExternalGlobal> out = walk_last_table(s, Mode::Global, "G");
    if (c.records) {
      EXPECT_EQ(out.size(), c.records);
    }
    std::size_t most = 0;
    for (const auto& [name, registrations] : s.state.member_walk.member_walk_aliases) {
      most = std::max(most, registrations.size());
    }
    EXPECT_EQ(most, c.most_registrations);
  }
}

TEST(MemberWalkDepth, DeepConstructorsAndLongAliasChainsOnASmallStack) {
  // The parser leaves constructors nested past its own limit unanalysed; up to there the walk
  // follows every level.
  for (int nesting : {450, 5000}) {
    SCOPED_TRACE(nesting);
    std::string nested = "G = ";
    for (int i = 0; i < nesting; ++i) nested += "{ a = ";
    nested += "function() end";
    for (int i = 0; i < nesting; ++i) nested += " }";
    Scanned deep(nested);
    std::vector<ExternalGlobal> out;
    run_on_small_stack([&] { out = walk_last_table(deep, Mode::Global, "G"); });
    if (nesting == 450) {
      ASSERT_EQ(out.size(), 1u);
      const auto* method = out[0].kind.as<global_kind::Method>();
      ASSERT_NE(method, nullptr);
      EXPECT_EQ(method->owner_path.size(), static_cast<std::size_t>(nesting - 1));
    } else {
      EXPECT_LE(out.size(), 1u);
    }
  }

  // Each table local names the next: the registrations recurse once per link, down to paths of
  // 64 segments; deeper links are not registered.
  constexpr int kChain = 1000;
  std::string chain;
  for (int i = kChain; i >= 1; --i) {
    chain += "local T" + std::to_string(i) + " = { n = T" + std::to_string(i + 1) + " }\n";
  }
  chain += "local T" + std::to_string(kChain + 1) + " = { f = function() end }\nG = { t = T1 }";
  Scanned linked(chain);
  std::vector<ExternalGlobal> out;
  run_on_small_stack([&] { out = walk_last_table(linked, Mode::Global, "G"); });
  ASSERT_EQ(out.size(), 65u);
  const auto* last = out.back().kind.as<global_kind::Field>();
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->owner_path.size(), 64u);
  EXPECT_EQ(linked.state.member_walk.alias_targets.size(), 64u);

  // The same chain 40 links long is followed to its end.
  std::string short_chain;
  for (int i = 40; i >= 1; --i) {
    short_chain += "local T" + std::to_string(i) + " = { n = T" + std::to_string(i + 1) + " }\n";
  }
  short_chain += "local T41 = { f = function() end }\nG = { t = T1 }";
  Scanned shorter(short_chain);
  const std::vector<ExternalGlobal> all = walk_last_table(shorter, Mode::Global, "G");
  ASSERT_EQ(all.size(), 42u);
  const auto* method = all.back().kind.as<global_kind::Method>();
  ASSERT_NE(method, nullptr);
  EXPECT_EQ(method->owner_path.size(), 41u);
  EXPECT_TRUE(all.back().via_alias);
}

// Tables each naming the next two reach every table along many paths: the 64 registrations per
// table and the path cap keep the records few and short however long the file.
TEST(MemberWalkDepth, DiamondOfTablesStaysBounded) {
  std::size_t records[2] = {0, 0};
  for (int size : {500, 2000}) {
    std::string diamond;
    for (int i = size - 1; i >= 0; --i) {
      const std::string t = "T" + std::to_string(i);
      diamond += "local " + t + " = { f = function() end";
      if (i + 1 < size) diamond += ", a = T" + std::to_string(i + 1);
      if (i + 2 < size) diamond += ", b = T" + std::to_string(i + 2);
      diamond += " }\n";
    }
    Scanned s(diamond + "G = { t = T0 }");
    const std::vector<ExternalGlobal> out = walk_last_table(s, Mode::Global, "G");
    for (const ExternalGlobal& g : out) {
      const auto* m = g.kind.as<global_kind::Method>();
      const auto* f = g.kind.as<global_kind::Field>();
      EXPECT_LE(m ? m->owner_path.size() : f ? f->owner_path.size() : 0, 65u);
    }
    records[size == 2000] = out.size();
  }
  EXPECT_EQ(records[0], records[1]);
  EXPECT_LT(records[1], 30000u);
}

TEST(StampOwnerLabel, FromTheStartIndexOn) {
  std::vector<ExternalGlobal> out(3);
  out[0].edit_working().owner_label = "first";
  out[2].edit_working().owner_label = "old";
  stamp_owner_label(out, 1, "obj");
  EXPECT_EQ(out[0].working().owner_label, "first");
  EXPECT_EQ(out[1].working().owner_label, "obj");
  EXPECT_EQ(out[2].working().owner_label, "obj");
  stamp_owner_label(out, 0, std::nullopt);
  EXPECT_EQ(out[0].working().owner_label, "first");
  stamp_owner_label(out, 3, "none");  // the end itself is no record
  EXPECT_EQ(out[2].working().owner_label, "obj");
  EXPECT_THROW(stamp_owner_label(out, 4, "past"), platform::InvariantError);
  EXPECT_THROW(stamp_owner_label(out, 4, std::nullopt), platform::InvariantError);
}

}  // namespace
}  // namespace orvane::engine::annotations
