// Declaration headers of classes, enums and aliases, and the type links of hover texts.
#include "engine/analysis/queries/declaration_header.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/type_builders.hpp"
#include "engine/analysis/queries/hover_type_links.hpp"
#include "engine/analysis/queries/support/query_snippet.hpp"
#include "engine/analysis/support/test_store_builder.hpp"

namespace orvane::engine::analysis::queries {
namespace {

using namespace core::test;
using testing::analyze_snippet;
using testing::QuerySnippet;
using core::ValueType;
using testing::TestStoreBuilder;

// The tests below append their own lines to this text, so it has to end with a line break. Each
// declaration stands for one form of header.
constexpr const char* kDeclarations =
    "---@class Empty\nlocal Empty = {}\n"
    "---@class Base\n---@field id number\nlocal Base = {}\n"
    "---@class Child: Base\nlocal Child = {}\n"
    "---@class Hidden\n---@field private secret number\nlocal Hidden = {}\n"
    "--- A point in space.\n---@class Point\n---@field x number\n---@field owner Base\nlocal Point = {}\n"
    "---@enum Color\nlocal Color = { Red = 1 }\n"
    "---@enum (key) Mode\nlocal Mode = { fast = 1 }\n"
    "---@alias Handler fun(event: string, n: number): boolean\n"
    "---@alias Choice string|number\n"
    "---@alias Pair<K, V> { key: K, value: V }\n";

TEST(HoverDeclarationHeader, ClassesEnumsAliases) {
  const QuerySnippet s = analyze_snippet(kDeclarations);
  struct Case {
    const char* name;
    const char* text;  // nullptr: none
    // Rows that leave this out expect a header without docs, which is checked too.
    const char* docs = nullptr;
  };
  // Child declares no field and shows the `id` it inherits from Base. Hidden has only a private
  // field, which is left out, but the braces stay, whereas Empty has no fields and gets no braces.
  // The key enum shows its name alone, without its values. The alias texts are written anew from
  // the type, so `string|number` gains blanks around the bar.
  const Case cases[] = {
      {"Empty", "(class) Empty"},
      {"Base", "(class) Base {\n  id: number\n}"},
      {"Child", "(class) Child {\n  id: number\n}"},
      {"Hidden", "(class) Hidden {\n}"},
      {"Point", "(class) Point {\n  x: number,\n  owner: Base\n}", "A point in space."},
      {"Color", "(enum) Color {\n  Red = 1\n}"},
      {"Mode", "(enum key) Mode"},
      {"Handler", "(alias) Handler = fun(event: string, n: number): boolean"},
      {"Choice", "(alias) Choice = string | number"},
      {"Pair", "(alias) Pair<K, V> = {key: K, value: V}"},
      {"Nothing", nullptr},
  };
  for (const Case& c : cases) {
    const std::optional<HoverResult> header = hover_declaration_header(s.file, c.name);
    if (!c.text) {
      EXPECT_FALSE(header) << c.name;
      continue;
    }
    // An ASSERT, because the header is dereferenced right after it.
    ASSERT_TRUE(header) << c.name;
    EXPECT_EQ(header->text, c.text) << c.name;
    // Missing docs must be an absent value; an empty string would fail here.
    EXPECT_EQ(header->docs, c.docs ? std::optional<std::string>(c.docs) : std::nullopt) << c.name;
  }
}

TEST(AnnotationTypeHeaderAt, WordsInDocComments) {
  // Both marks stand inside a word, so the whole word around the offset has to be found, not just
  // the part before it.
  const std::string text = std::string(kDeclarations) + "---@type Ba<|>se\nlocal b\n---@type Nothing<|>Here\nlocal n\n";
  const QuerySnippet s = analyze_snippet(text);
  const std::optional<HoverResult> header = annotation_type_header_at(s.file, *s.tree, s.marks[0]);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->text, "(class) Base {\n  id: number\n}");
  // A word that names no declared type gives no header.
  EXPECT_FALSE(annotation_type_header_at(s.file, *s.tree, s.marks[1]));
}

std::vector<std::string> link_names(const std::vector<TypeLink>& links) {
  std::vector<std::string> names;
  for (const TypeLink& link : links) names.push_back(link.name);
  return names;
}

TEST(HoverTypeLinks, OwnNameRepeatsAndBuiltInsGetNone) {
  // A class named `string` is declared on purpose, to show that the built-in name gets no link
  // even when a declaration for it exists.
  const QuerySnippet s = analyze_snippet(std::string(kDeclarations) + "---@class string\nlocal S = {}\n");
  // Point is the type the header describes, so it is not linked to itself. Only the type of
  // `owner` is left.
  EXPECT_EQ(link_names(hover_type_links(s.file, "(class) Point {\n  x: number,\n  owner: Base\n}")),
            (std::vector<std::string>{"Base"}));
  // Base occurs three times and is linked once, at its first place. Aliases are linked like
  // classes, and the undeclared Unknown is passed over.
  EXPECT_EQ(link_names(hover_type_links(s.file, "(field) a: Base | Base | fun(x: Base): Choice, Pair, Unknown")),
            (std::vector<std::string>{"Base", "Choice", "Pair"}));
  EXPECT_TRUE(hover_type_links(s.file, "(local) s: string | table | nil").empty());
  // Inside quotes the word is a string literal, not the name of the class.
  EXPECT_TRUE(hover_type_links(s.file, "(local) s: \"Base\"").empty());
}

TEST(HoverTypeLinks, ClassWithoutGlobalLinksToItsDeclaration) {
  // No table is assigned to the class here, so the annotation line is the only place a link can
  // lead to.
  const QuerySnippet s = analyze_snippet("---@class Lonely\n---@field n number\n\n---@type Lonely\nlocal x\n");
  const std::vector<TypeLink> links = hover_type_links(s.file, "(local) x: Lonely");
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0].name, "Lonely");
  ASSERT_TRUE(links[0].target.as_local());
  EXPECT_EQ(s.file.class_locations.at("Lonely"), links[0].target.as_local()->range);
}

// Frame2 is declared by a.lua (its stored global location) and b.lua (a workspace site);
// b.lua declares two of its three fields.
StoreRef two_file_store() {
  // Built on the first call and then shared by both snippets of the test below.
  static const StoreRef store = [] {
    TestStoreBuilder b;
    const TableIndex table = b.class_table("Frame2");
    b.table_at(table).fields.insert_or_assign("a", FieldInfo{});
    const SymbolIndex global = b.global("Frame2", {ValueType::table(table)});
    const auto at = [](const char* path, TextSize start) {
      core::ExternalLocation location;
      location.path = path;
      location.start = start;
      location.end = start + 6;
      return location;
    };
    b.fields().symbol_locations.get_mut_copy(global) = at("/ws/a.lua", 0);
    b.fields().workspace_global_sites = model::StringMap<std::vector<core::ExternalLocation>>{{"Frame2", {at("/ws/b.lua", 10)}}};
    auto& fields = b.fields().field_locations.get_mut_copy(table);
    // Two of the three fields lie in b.lua and one in a.lua. These counts decide the target, so
    // moving a field to the other file turns the expected path around.
    fields["a"] = at("/ws/b.lua", 20);
    fields["b"] = at("/ws/b.lua", 30);
    fields["c"] = at("/ws/a.lua", 40);
    return b.build();
  }();
  return store;
}

TEST(HoverTypeLinks, ClassTargetsScoredByFieldLocations) {
  const QuerySnippet third = analyze_snippet("---@type Frame2\nlocal f\n", two_file_store());
  const std::vector<TypeLink> links = hover_type_links(third.file, "(local) f: Frame2");
  ASSERT_EQ(links.size(), 1u);
  ASSERT_TRUE(links[0].target.as_external());
  // b.lua wins by two fields to one, although the global's stored location is in a.lua.
  EXPECT_EQ(links[0].target.as_external()->location.path.view(), "/ws/b.lua");

  // This file assigns the global itself, and its own declaration comes before both stored files,
  // whatever their field counts.
  const QuerySnippet own = analyze_snippet("Frame2 = {}\n---@type Frame2\nlocal f\n", two_file_store());
  const std::vector<TypeLink> own_links = hover_type_links(own.file, "(local) f: Frame2");
  ASSERT_EQ(own_links.size(), 1u);
  ASSERT_TRUE(own_links[0].target.as_local());
  // The assignment is the first thing in the text, so its range starts at 0.
  EXPECT_EQ(own_links[0].target.as_local()->range.start, 0u);
}

}  // namespace
}  // namespace orvane::engine::analysis::queries
