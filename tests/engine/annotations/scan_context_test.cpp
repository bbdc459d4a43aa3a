// The file-level name sets and return types, the scan context's questions about root names,
// and the local-name tests by position.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/annotations/local_position_tests.hpp"
#include "engine/annotations/scan_fixture.hpp"

namespace orvane::engine::annotations {
namespace {

using testing::Scanned;

// Return types are keyed by dotted path, so `Lib:Create` and `Lib.Create` share the key
// `Lib.Create`. A later declaration replaces an earlier one, only the first type of a list such as
// `Frame, string` is kept, and local functions are not recorded.
TEST(FileLevelFacts, DeclaredReturnTypes) {
  struct Case {
    const char* source;
    const char* key;
    const char* expected;  // "-" for none
  };
  const Case cases[] = {
      {"---@return Frame\nfunction Lib.Create() end", "Lib.Create", "Frame"},
      {"---@return Frame\nfunction Lib:Create() end", "Lib.Create", "Frame"},
      {"---@return Frame\nlocal function Create() end", "Create", "-"},
      {"function Lib.Create() end", "Lib.Create", "-"},
      {"---@return Frame\nfunction Lib.Create() end\n---@return Button\nfunction Lib.Create() end", "Lib.Create",
       "Button"},
      {"---@return Frame, string\nfunction A.B.c() end", "A.B.c", "Frame"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Scanned s(c.source);
    auto it = s.state.function_return_types.find(c.key);
    EXPECT_EQ(it == s.state.function_return_types.end() ? "-" : it->second.to_text(), c.expected);
  }
}

// A local counts as a cached global when it is initialised from the global of its own name,
// matched by position in a multiple declaration: `local pairs, ipairs = pairs, ipairs` caches
// both. `n = ipairs` fails because the names differ, and `print` because a later assignment makes
// its value uncertain.
TEST(FileLevelFacts, FileLocalNamesAndCachedGlobals) {
  Scanned s("local a, b\nlocal c = 1\nlocal pairs, ipairs = pairs, ipairs\nlocal x = y\nlocal print = print\n"
            "print = nil\nlocal n = ipairs\n");
  const ScanState& st = s.state;
  for (const char* name : {"a", "b", "c", "pairs", "ipairs", "x", "print", "n"}) {
    EXPECT_TRUE(st.context().is_file_local(name)) << name;
  }
  // `y` is only read, never declared, so it is not file-local.
  EXPECT_FALSE(st.context().is_file_local("y"));
  EXPECT_TRUE(s.has(st.cached_global_names, "pairs"));
  EXPECT_TRUE(s.has(st.cached_global_names, "ipairs"));
  EXPECT_FALSE(s.has(st.cached_global_names, "print"));  // assigned elsewhere
  EXPECT_FALSE(s.has(st.cached_global_names, "n"));
  EXPECT_FALSE(s.has(st.cached_global_names, "x"));
}

// Each local here stands for a different way a root name can resolve: namespace, annotated class,
// declared type, unannotated call result, cached global or field of a class. A plain local is one
// that nothing ties to a namespace, class or type, and a path rooted at it is not known.
TEST(ScanContextQuestions, PlainLocalsKnownNamesAndCanonicalRoots) {
  Scanned s("local _, NS = ...\n---@class Mixin\nlocal Mixin = {}\n---@type Frame\nlocal f = x\n"
            "local frame = GetFrame()\nlocal made = CreateFrame(\"Frame\")\nlocal print = print\nlocal W = Lib.NewClass(\"Widget\")\n"
            "---@class Core\nlocal Core = {}\nlocal L = Core.L\n");
  const ScanContext ctx = s.state.context();
  EXPECT_EQ(canonical_addon_ns_path(ctx, "NS"), "__addon_ns__");
  EXPECT_EQ(canonical_addon_ns_path(ctx, "Mixin"), "Mixin");
  EXPECT_EQ(canonical_addon_ns_path(ctx, "f"), "Frame");
  EXPECT_EQ(canonical_addon_ns_path(ctx, "other"), "other");
  EXPECT_FALSE(ctx.is_plain_local("NS"));
  EXPECT_TRUE(ctx.is_known_name(std::vector<std::string>{"NS", "x"}));
  // `print` is a local, yet its path is known because it only caches the global of the same name.
  EXPECT_TRUE(ctx.is_known_name(std::vector<std::string>{"print"}));
  EXPECT_TRUE(ctx.is_plain_local("frame"));
  EXPECT_FALSE(ctx.is_known_name(std::vector<std::string>{"frame", "x"}));
  EXPECT_FALSE(ctx.is_known_name(std::vector<std::string>{"W", "x"}));  // class from a call
  // A call with a string first argument names the class its local holds.
  EXPECT_EQ(canonical_addon_ns_path(ctx, "made"), "Frame");
  EXPECT_FALSE(ctx.is_plain_local("made"));
  EXPECT_FALSE(ctx.is_known_name(std::vector<std::string>{}));
  // A name the file never declares is taken as a global and so counts as known.
  EXPECT_TRUE(ctx.is_known_name(std::vector<std::string>{"Global"}));

  // These calls are parsed as a text of their own, while the context comes from `s`; only their
  // root names tie the two together. `frame.a.b()` still leads back to `frame`, whereas `f()()`
  // calls the result of another call and has no root name to look up.
  testing::Lua calls("frame:Show()\nf()()\nL.c()\nGlobal.x()\nframe.a.b()");
  auto call = [&](std::size_t n) { return calls.root().statements()[n].node(); };
  EXPECT_TRUE(ctx.call_on_plain_local(call(0)));
  EXPECT_FALSE(ctx.call_on_plain_local(call(1)));
  EXPECT_FALSE(ctx.call_on_plain_local(call(2)));
  EXPECT_FALSE(ctx.call_on_plain_local(call(3)));
  EXPECT_TRUE(ctx.call_on_plain_local(call(4)));
}

// Pins the order of lookups when a name fits more than one: the namespace comes first, then a
// class, then a declared type. `ns` therefore ignores its `NS` annotation, and `both` gives `Both`
// rather than `T`.
TEST(ScanContextQuestions, NamespaceVariableWinsOverItsClass) {
  Scanned s("---@class NS\nlocal _, ns = ...\n---@type T\nlocal both = x\n---@class Both\nboth = y");
  const ScanContext ctx = s.state.context();
  EXPECT_EQ(canonical_addon_ns_path(ctx, "ns"), "__addon_ns__");
  EXPECT_EQ(canonical_addon_ns_path(ctx, "both"), "Both");  // class before type name
}

// A local counts from the start of its own declaration onwards, so the offset of `local T` itself
// already matches while `A = 1` does not. Table locals and plain locals are separate groups, and
// the annotated `C` is in neither; it answers to `namespace_name_test`, which takes no position.
TEST(LocalPositionTests, DeclaredAtOrBefore) {
  Scanned s("A = 1\nlocal T = {}\nB = 2\n---@class C\nlocal C = {}\nlocal p = 1\nlocal w = Make()\nD = w\n");
  const ScanState& st = s.state;
  const syntax::TextSize before = s.offset("A = 1");
  const syntax::TextSize at = s.offset("local T");
  const syntax::TextSize after = s.offset("B = 2");
  EXPECT_FALSE(table_local_test(st, "T", before));
  EXPECT_TRUE(table_local_test(st, "T", at));
  EXPECT_TRUE(table_local_test(st, "T", after));
  EXPECT_FALSE(plain_local_test(st, "T", after));
  EXPECT_FALSE(table_local_test(st, "C", s.offset("D = w")));
  EXPECT_FALSE(plain_local_test(st, "C", s.offset("D = w")));
  EXPECT_TRUE(plain_local_test(st, "p", s.offset("D = w")));
  EXPECT_TRUE(namespace_name_test(st, "C"));

  testing::Lua values("x = w\nx = w.x\nx = T\nx = T.y");
  // Gives the first value on the right-hand side of the nth assignment. The values come from a
  // separate text, so the position passed beside them is an offset in `s`, not in `values`.
  auto value = [&](std::size_t n) {
    return values.root().statements()[n].node().call_arguments()->first_child_expression().value();
  };
  // `D = w` stands after `local w = Make()`, so the bare name `w` yields the local's name with the
  // kind of its initial value. The field read `w.x` and a position before the declaration both
  // yield nothing.
  auto made = call_local_value_kind(st, value(0), s.offset("D = w"));
  ASSERT_TRUE(made);
  EXPECT_EQ(made->first, "w");
  EXPECT_EQ(made->second.kind(), FieldValueKindIndex::FunctionCall);
  EXPECT_FALSE(call_local_value_kind(st, value(1), s.offset("D = w")));
  EXPECT_FALSE(call_local_value_kind(st, value(0), s.offset("A = 1")));
  EXPECT_EQ(table_local_of_value(st, value(2), after).value_or("-"), "T");
  // Only the bare name of a table local matches; a field read from it, `T.y`, does not.
  EXPECT_FALSE(table_local_of_value(st, value(3), after));
  EXPECT_FALSE(table_local_of_value(st, value(2), before));

  EXPECT_EQ(trimmed_literal_text("\"abc\""), "abc");
  EXPECT_EQ(trimmed_literal_text("''"), "");
  // Only quote marks are stripped; a long-bracket string comes back with its brackets.
  EXPECT_EQ(trimmed_literal_text("[[a]]"), "[[a]]");
}

}  // namespace
}  // namespace orvane::engine::annotations
