// Members of table locals published through aliases: the deferred function records of a table
// local copied once per registration under the publishing global.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/annotations/function_record.hpp"
#include "engine/annotations/member_walk.hpp"
#include "engine/annotations/scan_fixture.hpp"
#include "engine/annotations/value_kind_text.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::annotations {
namespace {

using testing::dotted;
using testing::Scanned;
using Lines = std::vector<std::string>;

// "Lib.sub:g label=obj" for a method member (":" when written as a method), then " alias".
std::string alias_copy_text(const ExternalGlobal& g) {
  // A record of another kind gets an "other" line instead of being left out, so an unexpected copy
  // shows up as a mismatch in the expected lines.
  const auto* method = g.kind.as<global_kind::Method>();
  if (!method) return "other " + g.name;
  std::string out = g.name;
  if (!method->owner_path.empty()) out += "." + dotted(method->owner_path);
  out += (method->is_method ? ":" : ".") + method->name;
  if (g.working().owner_label) out += " label=" + *g.working().owner_label;
  if (g.via_alias) out += " alias";
  return out;
}

// Starts at `from` so that records which were in the list before the copy step can be left out of
// the comparison.
Lines alias_copies_from(const Scanned& s, std::size_t from) {
  Lines out;
  for (std::size_t i = from; i < s.state.globals.size(); ++i) out.push_back(alias_copy_text(s.state.globals[i]));
  return out;
}

// What the top-level pass keeps for `function T.f()` / `function T:g()` on a table local: the
// function's record re-homed under the local's name.
void defer_table_functions(Scanned& s, std::string_view table) {
  for (const syntax::Statement& st : s.state.file_statements) {
    if (st.kind() != syntax::Statement::Kind::FunctionDefinition) continue;
    const syntax::SyntaxNode node = st.node();
    auto name = node.first_var_child();
    if (!name) continue;
    // The path is split into table, owner path and member. `T.inner.h` gives `{T, inner, h}`: T
    // becomes the record's name, `{inner}` the owner path and `h` the member.
    std::vector<std::string> path = name->static_path();
    // A plain `function f()` has a path of one part and no member to defer. The size check also
    // protects the `front()` call from an empty path.
    if (path.size() < 2 || path.front() != table) continue;
    const bool is_method = node.is_method_syntax() || name->is_method_syntax();
    ExternalGlobal record = function_declaration_record(node, node, is_method, s.path);
    record.name = std::string(table);
    // The member has to be copied out before `pop_back()` destroys it.
    std::string member = path.back();
    path.pop_back();
    path.erase(path.begin());
    record.kind = global_kind::Method{std::move(path), std::move(member), is_method};
    s.state.table_local_members[std::string(table)].push_back(std::move(record));
  }
}

// Registers one alias with a label that lasts only for that registration. The label is reset
// afterwards so that a later registration without one does not inherit it. `out` is not looked at,
// because the tests read only what the copy step adds later.
void publish_table_local(Scanned& s, std::string_view table, std::string_view owner, std::vector<std::string> path,
             std::optional<std::string> label = std::nullopt) {
  s.state.member_walk.owner_label = std::move(label);
  std::vector<ExternalGlobal> out;
  register_member_alias(s.state, out, table, owner, path, MemberWalkMode::RegisterOnly);
  s.state.member_walk.owner_label.reset();
}

TEST(TableLocalCopies, CopiedOncePerRegistration) {
  const char* text =
      "local T = {}\nfunction T.f(a) end\nfunction T:g() end\nfunction T.inner.h() end\n"
      "local U = {}\nfunction U.u() end\nlocal E = {}\n";
  struct Case {
    const char* name;
    void (*setup)(Scanned&);
    Lines expected;
  };
  // Copies are grouped by table, in the order in which the tables were first registered, and
  // within a table they follow its registrations. Publishing U, T and then U again therefore gives
  // both U copies before those of T.
  const Case cases[] = {
      {"published once", [](Scanned& s) { publish_table_local(s, "T", "Lib", {"sub"}); },
       {"Lib.sub.f alias", "Lib.sub:g alias", "Lib.sub.inner.h alias"}},
      {"published twice, the label of each registration kept",
       [](Scanned& s) {
         // The label is already cleared from the walk state when the copies are made, so seeing it
         // in the result shows that it was stored with this registration. The second registration
         // has none, and its copies show none.
         publish_table_local(s, "T", "Lib", {"a", "b"}, "obj");
         publish_table_local(s, "T", "Other", {});
       },
       {"Lib.a.b.f label=obj alias", "Lib.a.b:g label=obj alias", "Lib.a.b.inner.h label=obj alias", "Other.f alias",
        "Other:g alias", "Other.inner.h alias"}},
      {"grouped by table in the order of first registration",
       [](Scanned& s) {
         publish_table_local(s, "U", "A", {});
         publish_table_local(s, "T", "B", {});
         publish_table_local(s, "U", "C", {});
       },
       {"A.u alias", "C.u alias", "B.f alias", "B:g alias", "B.inner.h alias"}},
      {"a table without deferred members, or never published",
       [](Scanned& s) { publish_table_local(s, "E", "Lib", {}); },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scanned s(text);
    defer_table_functions(s, "T");
    defer_table_functions(s, "U");
    s.state.globals.push_back(ExternalGlobal{});  // what the earlier passes appended stays first
    c.setup(s);
    copy_table_local_members(s.state);
    // Starting at 1 skips the placeholder pushed above. If the copies were put in front of it, the
    // placeholder would show up in the compared lines.
    EXPECT_EQ(alias_copies_from(s, 1), c.expected);
  }
}

TEST(TableLocalCopies, CopiesKeepEverythingElseAndSkipOtherKinds) {
  Scanned s("local T = {}\n---@param a number\n---@return string\nfunction T.f(a) end");
  defer_table_functions(s, "T");
  ExternalGlobal field;
  field.name = "T";
  field.kind = global_kind::Field{{}, "x", value_kind::Number{}};
  // A field record is placed among T's deferred members by hand; the size check below shows that
  // it is passed over and only the function is copied.
  s.state.table_local_members["T"].push_back(field);
  // Taken before the copy step, so the comparison at the end is against the record as it was
  // deferred.
  const ExternalGlobal original = s.state.table_local_members["T"].front();
  publish_table_local(s, "T", "Lib", {"sub"}, "obj");
  copy_table_local_members(s.state);
  ASSERT_EQ(s.state.globals.size(), 1u);
  ExternalGlobal copy = s.state.globals[0];
  EXPECT_EQ(copy.params.size(), 1u);
  EXPECT_EQ(copy.rare().types.size(), 1u);
  // Apart from the re-homing, the copy is the deferred record.
  copy.name = original.name;
  copy.kind = original.kind;
  copy.edit_working().owner_label.reset();
  copy.via_alias = false;
  EXPECT_EQ(copy, original);
}

TEST(TableLocalCopies, AnAliasTargetWithoutRegistrationsStops) {
  Scanned s("local T = {}\nfunction T.f() end");
  defer_table_functions(s, "T");
  // Names T as an alias target without going through `register_member_alias`, which leaves the
  // walk state inconsistent: a target with no registration behind it.
  s.state.member_walk.alias_targets.push_back("T");
  try {
    copy_table_local_members(s.state);
    FAIL() << "expected a stop";
  } catch (const platform::InvariantError& e) {
    EXPECT_EQ(e.message(), "no entry found for key");
  }
  // Without deferred members there is nothing to look up.
  Scanned empty("local T = {}");
  // The same inconsistent state does no harm here, because `defer_table_functions` was not called
  // and T has no deferred members that would need a registration.
  empty.state.member_walk.alias_targets.push_back("T");
  EXPECT_NO_THROW(copy_table_local_members(empty.state));
  EXPECT_TRUE(empty.state.globals.empty());
}

}  // namespace
}  // namespace orvane::engine::annotations
