// Documentation of types and tables, and the literal values of a symbol's versions.
#include "engine/analysis/queries/hover_docs.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/type_builders.hpp"
#include "engine/analysis/queries/support/query_snippet.hpp"
#include "engine/analysis/query_fallbacks.hpp"
#include "engine/analysis/support/context_builder.hpp"

namespace orvane::engine::analysis::queries {
namespace {

using namespace core::test;
using testing::ContextBuilder;
using testing::TestStoreBuilder;

// The file's first symbol of that name.
std::optional<SymbolIndex> own_symbol_named(const FileAnalysis& file, std::string_view name) {
  for (std::size_t i = 0; i < file.symbols.size(); ++i) {
    // The text comes as a pointer and may be null, so it is checked before the comparison. Symbols
    // are scanned by rising index, and a shadowing symbol of the same name further on is not
    // reached.
    const std::string* text = file.symbols[i].name.text();
    if (text && *text == name) return SymbolIndex(i);
  }
  return std::nullopt;
}

TEST(JoinParagraphs, BlankLineBetweenEntries) {
  // The empty entry is kept, not skipped: "a", two newlines, nothing, two newlines, "b" makes four
  // newlines in a row. An empty list gives no text at all rather than an empty one.
  const std::vector<std::string> entries = {"a", "", "b"};
  EXPECT_EQ(join_paragraphs(entries), "a\n\n\n\nb");
  EXPECT_EQ(join_paragraphs({}), std::nullopt);
}

TEST(TableDocs, OwnDocumentationThenFurtherParagraphs) {
  struct Case {
    const char* what;
    std::optional<std::string> description;
    std::vector<std::string> further;
    std::optional<std::string> docs;
  };
  // Only a table with neither part has no documentation. An empty description counts as present
  // and comes back as "", so callers must not treat the two results alike.
  const Case cases[] = {
      {"neither", std::nullopt, {}, std::nullopt},
      {"an empty description is still one", "", {}, ""},
      {"both", "Main.", {"@see A", "@see B"}, "Main.\n\n@see A\n\n@see B"},
      {"further paragraphs alone", std::nullopt, {"@see A"}, "@see A"},
  };
  for (const Case& c : cases) {
    ContextBuilder b;
    TableInfo info;
    info.description = c.description;
    info.decl_strings = c.further;
    const TableIndex id = b.table(std::move(info));
    EXPECT_EQ(table_docs(b.ctx(), id), c.docs) << c.what;
    // Going through the table's type has to give the same answer as asking for the table by its
    // index.
    EXPECT_EQ(type_docs(b.ctx(), Tbl(id.value())), c.docs) << c.what;
  }
}

// A file's class Foo without documentation takes the store's Foo documentation only when
// some declaration of Foo lies in another file.
TEST(TableDocs, StoreClassDocumentationForAClassDeclaredElsewhere) {
  struct Case {
    const char* what;
    std::vector<std::string> declared_in;
    std::optional<std::string> current_path;
    std::optional<std::string> docs;
  };
  // Paths are compared by the file they name, not by spelling: "addon\a.lua" and "addon/./a.lua"
  // are one file, so the store's text is withheld. Without a current path no declaration can be
  // matched to this file, so even a single one counts as lying elsewhere.
  const Case cases[] = {
      {"declared here and in another file", {"addon/a.lua", "addon/b.lua"}, "addon/a.lua", "Store Foo."},
      {"declared only here", {"addon/a.lua"}, "addon/a.lua", std::nullopt},
      {"declared only here, another spelling of the path", {"addon\\a.lua"}, "addon/./a.lua", std::nullopt},
      {"a file without a path", {"addon/a.lua"}, std::nullopt, "Store Foo."},
  };
  for (const Case& c : cases) {
    TestStoreBuilder s;
    TableInfo store_foo;
    store_foo.description = "Store Foo.";
    s.class_table("Foo", store_foo);
    model::StringMap<std::vector<core::ExternalLocation>> sites;
    for (const std::string& path : c.declared_in) sites["Foo"].push_back(testing::location(path));
    s.fields().workspace_class_sites = std::move(sites);
    ContextBuilder b(s.build());
    b.ctx().current_path = c.current_path;
    // The file's own Foo has no description, so any text returned below can only come from the
    // store.
    const TableIndex foo = b.named_table("Foo");
    EXPECT_EQ(table_docs(b.ctx(), foo), c.docs) << c.what;
  }
}

TEST(TypeDocs, FunctionsAndTablesOnly) {
  ContextBuilder b;
  Function f;
  f.doc = "Does it.";
  const FunctionIndex id = b.function(std::move(f));
  EXPECT_EQ(type_docs(b.ctx(), Fn(id.value())), "Does it.");
  // A function or table type that names no particular function or table has nothing to look up, so
  // it gives no documentation, the same as a string type.
  EXPECT_EQ(type_docs(b.ctx(), Fn()), std::nullopt);
  EXPECT_EQ(type_docs(b.ctx(), Tbl()), std::nullopt);
  EXPECT_EQ(type_docs(b.ctx(), Str()), std::nullopt);
}

// The literal values of the version a reference reads, through the analysis pipeline.
TEST(LiteralValues, VersionAtTheReference) {
  struct Case {
    const char* what;
    const char* lua;
    std::optional<std::string> string_value;
    std::optional<std::string> value_text;
  };
  // The offset picks the version. In the first row the print reads version 5, in the third it
  // stands before x = 5 and still reads 'a'. The two queries divide the literals between them: a
  // string fills only string_value, a number only value_text, and a table constructor neither.
  const Case cases[] = {
      {"a string, then a number", "local x = 'a'\nx = 5\nprint(<|>x)\n", std::nullopt, "5"},
      {"a number, then a string", "local x = 5\nx = 'a'\nprint(<|>x)\n", "a", std::nullopt},
      {"the first version, read before the second", "local x = 'a'\nprint(<|>x)\nx = 5\n", "a", std::nullopt},
      {"no literal", "local x = {}\nprint(<|>x)\n", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const testing::QuerySnippet s = testing::analyze_snippet(c.lua);
    const std::optional<SymbolIndex> x = own_symbol_named(s.file, "x");
    // Fatal for the test, because the symbol is dereferenced in each check below.
    ASSERT_TRUE(x) << c.what;
    EXPECT_EQ(string_value_at(s.file, *x, s.offset), c.string_value) << c.what;
    EXPECT_EQ(value_text_at(s.file, *x, s.offset), c.value_text) << c.what;
    // The production services answer the value-text row with it.
    EXPECT_EQ(value_text_suffix(s.file, std::nullopt, *x, s.offset),
              c.value_text ? std::optional<std::string>(" = " + *c.value_text) : std::nullopt)
        << c.what;
  }
}

TEST(LiteralValues, StoreSymbolsReadTheStoreTables) {
  TestStoreBuilder s;
  const SymbolIndex answer = s.global("ANSWER");
  const SymbolIndex name = s.global("NAME");
  // Store values are kept per symbol, in separate tables for numbers and strings. The number is
  // stored as its text, "42", and the string query still gives nothing for it.
  s.fields().number_values[answer] = "42";
  s.fields().string_values[name] = "Orvane";
  ContextBuilder b(s.build());
  // This context has no source text to read from; the offset is just 0, and the answer comes from
  // the symbol's entry in the store.
  EXPECT_EQ(value_text_at(b.ctx(), answer, 0), "42");
  EXPECT_EQ(string_value_at(b.ctx(), answer, 0), std::nullopt);
  EXPECT_EQ(string_value_at(b.ctx(), name, 0), "Orvane");
}

}  // namespace
}  // namespace orvane::engine::analysis::queries
