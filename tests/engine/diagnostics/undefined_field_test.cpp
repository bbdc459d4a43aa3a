// The undefined-field rule over fixtures through the real pipeline: which receivers are
// examined, the names conditions excuse, and the messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "diagnostic_harness.hpp"
#include "engine/analysis/undefined_field_lookup.hpp"
#include "engine/diagnostics/field_guards.hpp"
#include "engine/analysis/support/test_store_builder.hpp"
#include "engine/diagnostics/undefined_field.hpp"

namespace orvane::engine::diagnostics {
namespace {

using testing::analyse_fixture;
using testing::AnalysedFixture;
using testing::diagnostic_lines;

// Runs the rule by itself on one source and returns its problems as text. The rule is called
// directly, not through the runner, so whatever the runner decides beforehand plays no part;
// ThroughTheRunner covers that path. Tests that need particular globals or tables pass a store,
// the others leave the default.
std::vector<std::string> undefined_fields(const std::string& source, analysis::StoreRef store = {}) {
  testing::HarnessOptions options;
  options.store = std::move(store);
  const AnalysedFixture fixture = analyse_fixture(source, options);
  std::vector<Diagnostic> out;
  rule_undefined_field().check_file(fixture.file, *fixture.tree, out);
  return diagnostic_lines(fixture, out);
}

// One row of a table test. The name serves the failure message, and expected lists the complete
// output in order, so an empty list asserts that the rule stays silent.
struct UndefinedFieldCase {
  const char* name;
  std::string source;
  std::vector<std::string> expected;
};

// Uses the default store; tests that need their own store loop over the cases themselves.
// EXPECT_EQ does not stop at a failure, so the remaining rows still run, and the trace tells which
// row failed.
void run_undefined_field_cases(const std::vector<UndefinedFieldCase>& cases) {
  for (const UndefinedFieldCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(undefined_fields(c.source), c.expected) << c.source;
  }
}

const std::string kFoo = "---@class Foo\n---@field a Foo\nlocal Foo = {}\n---@type Foo\nlocal obj = Foo\n";

TEST(UndefinedField, ClassReceivers) {
  // Excuses belong to the tested path, not to the whole statement. In the `and` row, obj.opt is
  // tested on the left, so neither opt nor the value behind it is reported, but obj.a.value was
  // never tested and value is reported at column 47. The `not v or` row works alike: cache is
  // excused, and size on obj.a, at column 53, is not.
  run_undefined_field_cases({
      {"missing field of a class", kFoo + "print(obj.b)\n", {"6:11-6:12: [undefined-field] undefined field 'b' on class 'Foo'"}},
      {"declared field", kFoo + "print(obj.a)\n", {}},
      {"method name", kFoo + "obj:run()\n", {"6:5-6:8: [undefined-field] undefined field 'run' on class 'Foo'"}},
      {"tested in the condition and read in the branch", kFoo + "if obj.b then print(obj.b) end\n", {}},
      {"and: left tested, right's prefix excused",
       kFoo + "local x = obj.opt and obj.opt.value and obj.a.value\n",
       {"6:47-6:52: [undefined-field] undefined field 'value' on class 'Foo'"}},
      {"not v or v.x", kFoo + "if not obj.cache or obj.cache.size then print(obj.a.size) end\n",
       {"6:53-6:57: [undefined-field] undefined field 'size' on class 'Foo'"}},
      {"compared with nil", kFoo + "return obj.x == nil\n", {}},
      {"write is not examined", kFoo + "obj.missing = 1\nobj.a.b = 1\n", {}},
      {"union with nil is examined", kFoo + "---@type Foo|nil\nlocal m\nprint(m.zz)\n",
       {"8:9-8:11: [undefined-field] undefined field 'zz' on class 'Foo'"}},
      {"any receiver", "---@type any\nlocal v\nprint(v.zz)\n", {}},
      {"parent's field", "---@class Base\n---@field p number\n---@class Kid: Base\n---@type Kid\nlocal k\nprint(k.p, k.q)\n",
       {"6:14-6:15: [undefined-field] undefined field 'q' on class 'Kid'"}},
      // Each read is judged on its own receiver's tables, whatever the read before had.
      {"a later read of another class", kFoo + "---@class Bar\nlocal Bar = {}\n---@type Bar\nlocal bar = Bar\n"
                                               "print(obj.a, bar.a, ('s').a, obj.a)\n",
       {"10:18-10:19: [undefined-field] undefined field 'a' on class 'Bar'"}},
  });
}

// End-to-end counterpart of KeyTypeAdmitsName below: the class declares no field called any, but
// its string key type covers that name, so the read is silent.
TEST(UndefinedField, KeyTypesAdmitNames) {
  run_undefined_field_cases({
      {"string keys admit every name", "---@class Bag\n---@field [string] number\n---@type Bag\nlocal b\nprint(b.any)\n", {}},
  });
}

TEST(UndefinedField, KeyTypeAdmitsName) {
  using core::ValueType;
  const ValueType xy = ValueType::union_of({ValueType::string_literal("x"), ValueType::string_literal("y")});
  struct KeyCase {
    ValueType key;
    const char* name;
    bool admitted;
  };
  // A literal key admits exactly its own text, so "x" does not admit "xx", and a union admits a
  // name when one member does. Secret and alias wrappers are looked through to the type inside. An
  // unbound type variable admits everything, whereas a number key does not admit the name "1".
  const std::vector<KeyCase> cases = {
      {ValueType::string(), "anything", true},
      {ValueType::any(), "anything", true},
      {ValueType::type_variable("K"), "anything", true},
      {xy, "x", true},
      {xy, "z", false},
      {ValueType::string_literal("x"), "xx", false},
      {ValueType::secret(ValueType::string()), "s", true},
      {ValueType::opaque_alias("Key", xy), "y", true},
      {ValueType::number(), "1", false},
  };
  for (const KeyCase& c : cases) EXPECT_EQ(analysis::key_type_admits_name(c.key, c.name), c.admitted) << c.name;
}

// A store whose global `string` holds an (empty) method table.
analysis::StoreRef store_with_string_table() {
  // The class table is created first because the global's type refers to it by index. It has no
  // fields, so each name read on a string is absent from it.
  analysis::testing::TestStoreBuilder store;
  const analysis::TableIndex methods = store.class_table("string");
  store.global("string", {core::ValueType::table(methods)});
  return store.build();
}

TEST(UndefinedField, StringReceivers) {
  // The name foo is absent in all three rows, yet just the plain read is reported: s.foo() and
  // ('abc'):foo() are calls and stay silent. Should calls start to be examined, the last two rows
  // would fail.
  const std::vector<UndefinedFieldCase> cases = {
      {"field of a string local", "local s = 'abc'\nprint(s.foo)\n",
       {"2:9-2:12: [undefined-field] undefined field 'foo' on type 'string'"}},
      {"called access", "local s = 'abc'\ns.foo()\n", {}},
      {"method on a literal", "print(('abc'):foo())\n", {}},
  };
  for (const UndefinedFieldCase& c : cases) EXPECT_EQ(undefined_fields(c.source, store_with_string_table()), c.expected) << c.name;
}

// Covers locals without a class, judged by the fields of their table constructor. The rule speaks
// up while the local is assigned once, has at least one field and is used through field access;
// returning it, passing it on, taking its length or indexing it with a variable key silences its
// reads. Since the fields are then fully known, testing t.b in a condition excuses nothing, and
// both the test and the read in the branch are reported.
TEST(UndefinedField, PrivateLocalTables) {
  run_undefined_field_cases({
      {"used only through fields", "local t = {a = 1}\nprint(t.a, t.b)\n",
       {"2:14-2:15: [undefined-field] undefined field 'b' on 't'"}},
      {"also used as a value", "local t = {a = 1}\nprint(t.a, t.b)\nreturn t\n", {}},
      {"guards do not apply", "local t = {a = 1}\nif t.b then print(t.b) end\n",
       {"2:6-2:7: [undefined-field] undefined field 'b' on 't'", "2:21-2:22: [undefined-field] undefined field 'b' on 't'"}},
      {"empty table", "local t = {}\nprint(t.b)\n", {}},
      {"a shadowing local used as a value", "local t = {a = 1}\ndo local t = 5 print(t) end\nprint(t.b)\n",
       {"3:9-3:10: [undefined-field] undefined field 'b' on 't'"}},
      {"method call on it", "local t = {a = 1}\nt:go()\n", {"2:3-2:5: [undefined-field] undefined field 'go' on 't'"}},
      {"indexed with a variable key", "local t = {a = 1}\nprint(t[k], t.b)\n", {}},
      {"assigned twice", "local t = {a = 1}\nt = {a = 2}\nprint(t.b)\n", {}},
      // A chain of one segment reads its first name as a value, even behind parentheses;
      // a bracket link adds a segment.
      {"read through parentheses", "local t = {a = 1}\nprint((t).a, t.b)\n", {}},
      {"passed to a call", "local t = {a = 1}\nprint(f(t).a, t.b)\n", {}},
      {"behind a bracket link", "local t = {a = 1}\nprint(t[1].a, t.b)\n",
       {"2:17-2:18: [undefined-field] undefined field 'b' on 't'"}},
      // The locals are judged one by one: one used as a value leaves the other reported.
      {"one of two used as a value", "local t = {a = 1}\nlocal u = {a = 1}\nprint(t.b, u.b, #u)\n",
       {"3:9-3:10: [undefined-field] undefined field 'b' on 't'"}},
  });
}

TEST(UndefinedField, ClassDeclaredInFileIsRelated) {
  const AnalysedFixture fixture = analyse_fixture(kFoo + "print(obj.b)\n");
  std::vector<Diagnostic> out;
  rule_undefined_field().check_file(fixture.file, *fixture.tree, out);
  // Assertions rather than expectations: the lines after them index element 0, which would be out
  // of bounds on an empty vector.
  ASSERT_EQ(out.size(), 1u);
  ASSERT_EQ(out[0].related.size(), 1u);
  EXPECT_EQ(out[0].related[0].message, "Class declared here");
  // The class is declared in the analysed source itself, and the related note then carries no
  // file.
  EXPECT_FALSE(out[0].related[0].file.has_value());
}

// Offsets of the guarded field names, as "line:col" of the name start.
std::vector<std::string> guarded_names(const std::string& source) {
  // Each result is the zero-based byte offset of a guarded name in the source, a colon and the
  // name. For "if a.b.c then end" the names b and c start at bytes 5 and 7, which gives "5:b" and
  // "7:c".
  const AnalysedFixture fixture = analyse_fixture(source);
  const GuardedOffsets guarded = guarded_field_offsets(*fixture.tree);
  std::vector<std::string> out;
  for (std::uint32_t offset : guarded) {
    // Only the start offset is known, so the end is found by scanning over letters, digits and
    // underscores. The bound is tested before the character is read, and the cast to unsigned char
    // is needed because std::isalnum is undefined for negative values.
    std::size_t end = offset;
    while (end < source.size() && (std::isalnum(static_cast<unsigned char>(source[end])) || source[end] == '_')) ++end;
    out.push_back(std::to_string(offset) + ":" + source.substr(offset, end - offset));
  }
  // Makes the result independent of the container's iteration order. The sort compares text, not
  // numbers, so "19:b" comes before "8:b"; expected lists must be written in that order.
  std::sort(out.begin(), out.end());
  return out;
}

TEST(UndefinedField, GuardedOffsets) {
  struct GuardCase {
    std::string source;
    std::vector<std::string> expected;
  };
  // A condition guards each segment of its own path, but a guarded block excuses just the tested
  // prefix: in "while a.b do x = a.b.c end" the b at 19 is listed and the c at 21 is not. The
  // guard ends with its block, so a read after `end` is absent, and a path that starts with a
  // call, as in f().b, gives no guard.
  const std::vector<GuardCase> cases = {
      {"if a.b.c then end", {"5:b", "7:c"}},
      {"while a.b do x = a.b.c end", {"19:b", "8:b"}},
      {"repeat until a.b", {"15:b"}},
      {"x = a.b and a.b.c", {"14:b", "6:b"}},
      {"x = not a.b", {"10:b"}},
      {"x = a.b", {}},
      {"if f().b then end", {}},
      {"if (a.b) then end", {"6:b"}},
      {"if a.b then end x = a.b", {"5:b"}},
      // Nested guards: an outer fact still holds inside an inner guarded block, whichever
      // guard's facts the inner accesses match.
      {"if a.b then if c.d then x = a.b.e + c.d.f end end", {"17:d", "30:b", "38:d", "5:b"}},
      {"while a.b do if c.d then y = a.b end end", {"18:d", "31:b", "8:b"}},
      // The right side of an `and`, or of a `not v or`, inside a guarded block.
      {"if a.b then z = c.d and c.d.e end", {"18:d", "26:d", "5:b"}},
      {"x = not a.b or f(a.b.c)", {"10:b", "19:b"}},
  };
  for (const GuardCase& c : cases) EXPECT_EQ(guarded_names(c.source), c.expected) << c.source;
}

// Takes the runner's path, unlike the tests that call check_file directly, so it also covers the
// rule being found by its code and the treatment of ---@meta files.
TEST(UndefinedField, ThroughTheRunner) {
  testing::HarnessOptions options;
  options.codes = {"undefined-field"};
  EXPECT_EQ(testing::run_fixture(kFoo + "print(obj.b)\n", options),
            (std::vector<std::string>{"6:11-6:12: [undefined-field] undefined field 'b' on class 'Foo'"}));
  // An annotation-only file gets no field checks.
  EXPECT_TRUE(testing::run_fixture("---@meta\n" + kFoo + "print(obj.b)\n", options).empty());
}

TEST(UndefinedField, IntersectionReceivers) {
  const std::string classes = "---@class P\n---@field p number\n---@class Q\n---@field q number\n";
  // A field of either member is enough, so p and q pass and r, which neither has, is reported. The
  // message names the whole intersection instead of one class.
  run_undefined_field_cases({
      {"declared intersection", classes + "---@type P & Q\nlocal v\nprint(v.p, v.q, v.r)\n",
       {"7:19-7:20: [undefined-field] undefined field 'r' on type 'P & Q'"}},
  });
}

// Store globals: `shut` of class Shut, `open` of class Open (fields left open) whose field
// `inner` is a Shut.
analysis::StoreRef store_with_open_class() {
  using core::ValueType;
  // Shut must exist before Open's field can refer to its index. The field's info is copied into
  // Open under inner and n and moved into Shut last; the move has to stay the final use, because
  // inner may be left empty after it. Since Shut's n leads back to Shut, a chain of n links can
  // grow without limit.
  analysis::testing::TestStoreBuilder store;
  const analysis::TableIndex shut = store.class_table("Shut");
  analysis::TableInfo open_info;
  open_info.open_fields = true;
  const analysis::TableIndex open = store.class_table("Open", std::move(open_info));
  analysis::FieldInfo inner;
  inner.value_expr = store.expr(analysis::Expr::Constant{ValueType::table(shut)});
  inner.ty = ValueType::table(shut);
  store.table_at(open).fields.insert_or_assign("inner", inner);
  // `n` leads from either class to a Shut, so chains of any length stay typed.
  store.table_at(open).fields.insert_or_assign("n", inner);
  store.table_at(shut).fields.insert_or_assign("n", std::move(inner));
  store.global("shut", {ValueType::table(shut)});
  store.global("open", {ValueType::table(open)});
  return store.build();
}

TEST(UndefinedField, OpenReceivers) {
  // Shut itself is closed, so what silences open.inner.zz is the open table earlier in the same
  // chain. Reading the same table through local s starts a new chain without that table, and zz is
  // reported.
  const std::vector<UndefinedFieldCase> cases = {
      {"closed class", "print(shut.zz)\n", {"1:12-1:14: [undefined-field] undefined field 'zz' on class 'Shut'"}},
      {"open class", "print(open.zz)\n", {}},
      {"field of an open receiver's field", "print(open.inner.zz)\n", {}},
      {"the same table reached through a local", "local s = open.inner\nprint(s.zz)\n",
       {"2:9-2:11: [undefined-field] undefined field 'zz' on class 'Shut'"}},
  };
  for (const UndefinedFieldCase& c : cases) EXPECT_EQ(undefined_fields(c.source, store_with_open_class()), c.expected) << c.name;
}

TEST(UndefinedField, OpenReceiverChainIsBounded) {
  // Builds one access chain with the given number of n links before zz; chain(3) gives
  // print(open.n.n.n.zz).
  auto chain = [](int links) {
    std::string source = "print(open";
    for (int i = 0; i < links; ++i) source += ".n";
    return source + ".zz)\n";
  };
  EXPECT_TRUE(undefined_fields(chain(3), store_with_open_class()).empty());
  // The open table lies past the 64 expressions the walk looks at.
  const std::string far = chain(70);
  // Turns the zero-based position into a one-based column, so the expected range follows the
  // chain's length instead of being typed in by hand. zz is two characters wide, hence the end at
  // zz + 2.
  const std::size_t zz = far.find("zz") + 1;
  EXPECT_EQ(undefined_fields(far, store_with_open_class()),
            (std::vector<std::string>{"1:" + std::to_string(zz) + "-1:" + std::to_string(zz + 2) +
                                      ": [undefined-field] undefined field 'zz' on class 'Shut'"}));
}

TEST(UndefinedField, StrictnessAndKeylessTables) {
  using core::ValueType;
  // Builds one table for each property that matters to the two helpers: named, keyed by a type,
  // closed with a field, closed but empty, and plain. All are added before build() is called, and
  // their indices are then used against the built store.
  analysis::testing::TestStoreBuilder store;
  const analysis::TableIndex named = store.class_table("Named");
  analysis::TableInfo keyed_info;
  keyed_info.key_type = ValueType::string();
  const analysis::TableIndex keyed = store.table(std::move(keyed_info));
  analysis::TableInfo closed_info;
  closed_info.closed = true;
  analysis::FieldInfo field;
  field.value_expr = store.expr(analysis::Expr::Constant{ValueType::number()});
  closed_info.fields.insert_or_assign("f", field);
  const analysis::TableIndex closed = store.table(std::move(closed_info));
  analysis::TableInfo closed_empty_info;
  closed_empty_info.closed = true;
  const analysis::TableIndex closed_empty = store.table(std::move(closed_empty_info));
  const analysis::TableIndex plain = store.table();
  testing::HarnessOptions options;
  options.store = store.build();
  // The source is empty because the helpers are called directly; the fixture just supplies
  // analysis data that sees the store.
  const AnalysedFixture fixture = analyse_fixture("", options);
  const analysis::AnalysisData& data = fixture.file;

  // One strict candidate is enough: the plain table passes along with the named one. A closed
  // table with a field counts as strict, but an empty closed one does not, and neither does an
  // empty candidate list.
  EXPECT_TRUE(analysis::candidates_are_strict(data, {plain, named}));
  EXPECT_TRUE(analysis::candidates_are_strict(data, {closed}));
  EXPECT_FALSE(analysis::candidates_are_strict(data, {closed_empty, plain, keyed}));
  EXPECT_FALSE(analysis::candidates_are_strict(data, {}));

  struct KeylessCase {
    const char* name;
    ValueType type;
    bool succeeds;
    std::vector<analysis::TableIndex> ids;
  };
  // Success and collected ids are separate results. A keyed table succeeds yet adds no id, and the
  // intersection with a number fails although named was already collected, so a caller that gets
  // false must not assume an empty list. Ids come in member order.
  const std::vector<KeylessCase> cases = {
      {"one table", ValueType::table(named), true, {named}},
      {"keyed table succeeds but adds nothing", ValueType::table(keyed), true, {}},
      {"intersection", ValueType::intersection({ValueType::table(named), ValueType::table(plain)}), true, {named, plain}},
      {"through an alias", ValueType::opaque_alias("N", ValueType::table(named)), true, {named}},
      {"a table without id", ValueType::table(), false, {}},
      {"a number member", ValueType::intersection({ValueType::table(named), ValueType::number()}), false, {named}},
  };
  for (const KeylessCase& c : cases) {
    // Fresh for each case, since the helper fills the caller's vector and ids from an earlier row
    // would spoil the comparison.
    std::vector<analysis::TableIndex> ids;
    EXPECT_EQ(analysis::collect_keyless_table_ids(data, c.type, ids), c.succeeds) << c.name;
    EXPECT_EQ(ids, c.ids) << c.name;
  }
}

}  // namespace
}  // namespace orvane::engine::diagnostics
