// The global scan's prepass and local declaration pass: the namespace variable, the statement
// list, string constants, and the maps that say what the file's locals are.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/annotations/scan_fixture.hpp"

namespace orvane::engine::annotations {
namespace {

using syntax::Statement;
using testing::Scanned;

// The name is the second one of a plain vararg declaration, or the first one of select with a
// decimal 2, where 02 passes but 2.0 and 0x2 do not. Only top-level declarations count. The last
// match wins, and a later declaration that does not match leaves the earlier name in place.
TEST(ScanPrepass, NamespaceVariableForms) {
  struct Case {
    const char* source;
    const char* expected;  // "" for none
  };
  const Case cases[] = {
      {"local addonName, ns = ...", "ns"},
      {"local ns = select(2, ...)", "ns"},
      {"local ns, other = select(2, ...)", "ns"},
      {"local ns = select(02, ...)", "ns"},
      {"local ns = ...", ""},
      {"local a, b = ..., x", ""},
      {"local a, b", ""},
      {"do local a, b = ... end", ""},
      {"local function f() local a, b = ... end", ""},
      {"local ns = select(2.0, ...)", ""},
      {"local ns = select(0x2, ...)", ""},
      {"local ns = select('2', ...)", ""},
      {"local ns = select(2, ..., x)", ""},
      {"local ns = select(3, ...)", ""},
      {"local a, first = ...\nlocal b, second = ...", "second"},
      {"local a, first = ...\nlocal b = ...", "first"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Scanned s(c.source);
    EXPECT_EQ(std::string(s.state.addon_ns_var.value_or("")), c.expected);
  }
}

// Statements come in source order, with an if or while listed before its contents. The do block
// gets no entry of its own though Z = 3 does, and the function is listed without its body, so W =
// 4 is absent.
TEST(ScanPrepass, StatementListEntersControlFlowButNotFunctions) {
  Scanned s("if c then X = 1 else Y = 2 end\ndo Z = 3 end\nfunction f() W = 4 end\nwhile c do V = 5 end");
  std::vector<std::string> texts;
  // Six characters tell the statements apart; substr stops at the end of shorter ones, so "X = 1"
  // comes back whole.
  for (const Statement& st : s.state.file_statements) texts.emplace_back(st.node().text().substr(0, 6));
  EXPECT_EQ(texts, (std::vector<std::string>{"if c t", "X = 1", "Y = 2", "Z = 3", "functi", "while ", "V = 5"}));
}

// A name qualifies only if nothing else in the file binds it, and a parameter, a loop variable or
// a local inside a function is enough to disqualify it. T.K = 1 and T[K] = 2 bind nothing, so K
// survives them. Quotes are stripped from the value through both layers, turning "'X'" into X, but
// long brackets are kept.
TEST(ScanPrepass, StringConstantsAreSingleBindings) {
  struct Case {
    const char* source;
    const char* name;
    const char* expected;  // "-" for none
  };
  const Case cases[] = {
      {"local K = \"Foo\"", "K", "Foo"},
      {"local K = \"Foo\"\nK = \"Bar\"", "K", "-"},
      {"local K = \"Foo\"\nlocal function f(K) end", "K", "-"},
      {"local K = \"Foo\"\nfor K = 1, 2 do end", "K", "-"},
      {"local K = \"Foo\"\nfunction g() local K = 1 end", "K", "-"},
      {"local K = \"Foo\"\nT.K = 1\nT[K] = 2", "K", "Foo"},
      {"local K = \"X\"\nlocal K = \"Y\"", "K", "-"},
      {"local A = \"'X'\"", "A", "X"},
      {"local A = [[X]]", "A", "[[X]]"},
      {"local A, B = \"X\", \"Y\"", "A", "-"},
      {"local A = \"X\" .. \"Y\"", "A", "-"},
      {"local A = 5", "A", "-"},
      {"function f() local A = \"X\" end", "A", "-"},
      // Only the file's own statements are candidates, not those of its blocks.
      {"do local A = \"X\" end", "A", "-"},
      {"if c then local A = \"X\" end", "A", "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Scanned s(c.source);
    auto it = s.state.string_constants.find(c.name);
    EXPECT_EQ(it == s.state.string_constants.end() ? std::string("-") : it->second, c.expected);
  }
}

TEST(LocalDeclarationPass, DeclaredReassignedAndFirstOffsets) {
  Scanned s("local x\nx = 1\nlocal a = 1\nlocal a = 2\nlocal function f() end\nt[k] = 1\nf().y = 2\n");
  const ScanState& st = s.state;
  EXPECT_TRUE(s.has(st.reassigned_names, "x"));
  // A declaration without a value leaves no first offset, even though x is assigned later.
  EXPECT_EQ(s.at(st.local_first_decl, "x"), nullptr);
  // Declaring a name again counts as reassigning it, and the offset stays at the first
  // declaration.
  EXPECT_TRUE(s.has(st.reassigned_names, "a"));
  EXPECT_EQ(*s.at(st.local_first_decl, "a"), s.offset("local a = 1"));
  EXPECT_NE(s.at(st.local_first_decl, "f"), nullptr);
  EXPECT_TRUE(s.has(st.function_locals, "f"));
  // Writing into a table (or a call's result) reassigns no name.
  EXPECT_FALSE(s.has(st.reassigned_names, "t"));
  EXPECT_FALSE(s.has(st.reassigned_names, "y"));
}

// The local remains in table_locals in every row; what it can lose is its recorded constructor. A
// second assignment or a class or type annotation drops it, while writes to the table's fields do
// not.
TEST(LocalDeclarationPass, TableConstructorsStayOnlyForPlainTables) {
  struct Case {
    const char* source;
    bool constructor_kept;
  };
  const Case cases[] = {
      {"local t = {}", true},
      {"local t = {}\nt = {}", false},
      {"---@class T\nlocal t = {}", false},
      {"---@type T\nlocal t = {}", false},
      {"local t = {}\nt.x = 1\nt[k] = 2", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Scanned s(c.source);
    EXPECT_TRUE(s.has(s.state.table_locals, "t"));
    EXPECT_EQ(s.at(s.state.local_table_constructors, "t") != nullptr, c.constructor_kept);
  }
}

// A class name comes from an annotation above or trailing the statement, from a type annotation
// equal to the variable's own name, or from the string passed to a class-creating call. In a chain
// the last call decides, so New("A"):Extend("B") gives B. An intersection yields its first part as
// the type name, but a union or an array yields none.
TEST(LocalDeclarationPass, ClassAndTypeNames) {
  struct Case {
    const char* source;
    const char* name;
    const char* cls;        // local_classes, "-" for none
    const char* type_name;  // local_type_names, "-" for none
  };
  // The NAME row depends on the string constants being collected first: NAME resolves to Widget,
  // and the call is then read as if it held that literal.
  const Case cases[] = {
      {"---@class Foo\nlocal Foo = {}", "Foo", "Foo", "-"},
      {"---@class Foo\nFoo = {}", "Foo", "Foo", "-"},
      {"local Foo = {} -- @class Foo", "Foo", "Foo", "-"},
      {"local Foo = {};  -- @class Foo", "Foo", "Foo", "-"},
      {"local Foo = { -- @class Foo\n  a = 1,\n}", "Foo", "Foo", "-"},
      {"---@type Foo\nlocal Foo = x", "Foo", "Foo", "Foo"},
      {"---@type Foo\nlocal bar = x", "bar", "-", "Foo"},
      {"---@type Foo & Bar\nlocal bar = x", "bar", "-", "Foo"},
      {"---@type Foo|Bar\nlocal bar = x", "bar", "-", "-"},
      {"---@type Foo[]\nlocal bar = x", "bar", "-", "-"},
      // A blank line ends the run above; a doc block belongs to the statement below it only.
      {"---@class Foo\n\nlocal Foo = {}", "Foo", "-", "-"},
      {"local bar = x\n---@type Foo\nlocal baz = y", "bar", "-", "-"},
      {"local bar = x\n---@type Foo\nlocal baz = y", "baz", "-", "Foo"},
      {"local W = Lib.NewClass(\"Widget\")", "W", "Widget", "-"},
      {"local W = Lib.NewClass(\"\")", "W", "-", "-"},
      {"local NAME = \"Widget\"\nlocal W = NewClass(NAME)", "W", "Widget", "-"},
      {"local W = Lib:New(\"A\"):Extend(\"B\")", "W", "B", "-"},
      {"local W = F(\"A\"):Extend(\"B\")", "W", "-", "-"},
      {"local W = obj:Get(name):Extend(\"B\")", "W", "-", "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Scanned s(c.source);
    // A null pointer means the map has no entry for the name, which the expectations below turn
    // into "-".
    const std::string* cls = s.at(s.state.local_classes, c.name);
    const std::string* type = s.at(s.state.local_type_names, c.name);
    EXPECT_EQ(cls ? *cls : "-", c.cls);
    EXPECT_EQ(type ? *type : "-", c.type_name);
  }
}

// One annotation above a declaration of several names applies to each of them here, the
// placeholder included.
TEST(LocalDeclarationPass, NamespaceClassGoesToBothNames) {
  Scanned s("---@class NS\nlocal _, ns = ...");
  EXPECT_EQ(*s.at(s.state.local_classes, "ns"), "NS");
  EXPECT_EQ(*s.at(s.state.local_classes, "_"), "NS");
}

// The recorded constructor is the last part of the callee, so Lib.NewClass is stored as NewClass.
// K has its class from the annotation, and being initialised by a call does not make it a
// constructed class.
TEST(LocalDeclarationPass, ClassCreatingCallsRecordTheirConstructor) {
  Scanned s("local W = Lib.NewClass(\"Widget\")\n---@class K\nlocal K = Make(a)");
  EXPECT_TRUE(s.has(s.state.constructed_class_locals, "W"));
  EXPECT_EQ(*s.at(s.state.class_constructor_names, "W"), "NewClass");
  EXPECT_FALSE(s.has(s.state.constructed_class_locals, "K"));
}

TEST(LocalDeclarationPass, LiteralKindsTypesAnnotationsAndNameAliases) {
  Scanned s("local n = \"text\"\n---@type integer\nlocal m = 5\nlocal b = true\nlocal x = y\nlocal z = t[k]\n");
  const ScanState& st = s.state;
  // The literal kind keeps the source text with its quotes, unlike the string constants, which
  // hold the bare text.
  EXPECT_EQ(*s.at(st.local_literal_kinds, "n"), FieldValueKind(value_kind::String{"\"text\""}));
  EXPECT_EQ(*s.at(st.local_literal_types, "n"), AnnotationType::simple("string"));
  EXPECT_EQ(*s.at(st.local_type_annotations, "m"), AnnotationType::simple("integer"));
  // An annotated local gets no literal type, so the declared integer for m has no competing number
  // from the 5.
  EXPECT_EQ(s.at(st.local_literal_types, "m"), nullptr);
  EXPECT_EQ(*s.at(st.local_literal_types, "b"), AnnotationType::simple("boolean"));
  EXPECT_EQ(*s.at(st.local_name_aliases, "x"), "y");
  // An indexed value aliases the table it is read from, so t[k] records t and drops the key.
  EXPECT_EQ(*s.at(st.local_name_aliases, "z"), "t");
}

// A local is recorded only when it is the sole name in its declaration, has no annotation and is
// bound once in the file. The order of the bindings does not matter: a second declaration of f
// disqualifies it whether it comes before or after the call.
TEST(LocalDeclarationPass, CallInitialisedLocals) {
  struct Case {
    const char* source;
    bool recorded;
  };
  const Case cases[] = {
      {"local f = CreateThing()", true},
      {"local f = CreateThing()\nf = 1", false},
      {"local f = CreateThing()\nlocal f = 2", false},
      {"local f = 1\nlocal f = CreateThing()", false},
      {"---@type Frame\nlocal f = CreateThing()", false},
      {"---@class F\nlocal f = CreateThing()", false},
      {"local f, g = CreateThing()", false},
      {"local f = CreateThing()\nlocal g, f = 1, 2", false},
      {"local g = 1\nlocal f = CreateThing()", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Scanned s(c.source);
    const syntax::TextSize* at = s.at(s.state.call_initialised_locals, "f");
    EXPECT_EQ(at != nullptr, c.recorded);
    // The stored offset is that of the call and not of the statement: in the first row it is 10,
    // just past "local f = ", rather than 0.
    if (at) { EXPECT_EQ(*at, s.offset("CreateThing")); }
  }
}

}  // namespace
}  // namespace orvane::engine::annotations
