// The word before the cursor, the visibility keyword, the type-name builders' one seen set,
// and the field names of neighbouring `---@field` lines.
#include "engine/analysis/queries/completion/type_name_items.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/analysis/queries/support/query_snippet.hpp"
#include "engine/analysis/support/test_store_builder.hpp"
#include "syntax/parser.hpp"

namespace orvane::engine::analysis::queries {
namespace {

TEST(TypeNameItems, WordBeforeAndVisibility) {
  struct WordCase {
    std::string_view text;
    std::string_view word;
  };
  // The word runs back from the end of the text over letters, digits, "_", "." and the bytes of
  // non-ASCII letters, so "My.Cla" stays whole and "string|fo_1" is cut at the bar. A text that
  // ends in a blank or in "?" has an empty word, which is a valid answer and no failure.
  const std::vector<WordCase> words = {
      {"---@param x My.Cla", "My.Cla"},
      {"---@param x ", ""},
      {"---@type string|fo_1", "fo_1"},
      {"---@type \xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
      {"", ""},
      {"---@type x?", ""},
  };
  for (const WordCase& c : words) EXPECT_EQ(completion_word_before(c.text), c.word) << c.text;

  // The keyword goes together with all the blanks after it, be they two spaces or a tab.
  EXPECT_EQ(strip_visibility_keyword("private  name number"), "name number");
  EXPECT_EQ(strip_visibility_keyword("protected\tname"), "name");
  EXPECT_EQ(strip_visibility_keyword("public name"), "name");
  // Without a blank after it the keyword is part of a longer name, or is itself the name being
  // typed, so the text stays as it is.
  EXPECT_EQ(strip_visibility_keyword("privateer number"), "privateer number");
  EXPECT_EQ(strip_visibility_keyword("private"), "private");
}

TEST(TypeNameItems, OneSeenSetAcrossBuilders) {
  analysis::testing::TestStoreBuilder builder;
  builder.class_table("Shared");
  builder.class_table("StubOnly");
  // "Shared" is now a class in the snippet, a class in the store and an alias in the store, so
  // three of the builders meet it.
  builder.alias("Shared", core::ValueType::string());
  builder.alias("Sx", core::ValueType::number());
  const testing::QuerySnippet s = testing::analyze_snippet("---@class Shared\n---@class Mine\nlocal x = 1\n", builder.build());
  // All five calls share this set, and the first to add a name decides its kind. The class
  // builders must run before the alias builders, or "Shared" would come out as an interface.
  // "Mine" is dropped by the typed "S".
  StringSet seen;
  std::vector<CompletionItem> items;
  add_class_items(s.file.classes, "S", CompletionItemKind::Class, seen, items);
  add_shared_class_items(s.file.shared->classes, "S", CompletionItemKind::Class, seen, items);
  add_alias_items(s.file.aliases, "S", CompletionItemKind::Interface, seen, items);
  add_shared_alias_items(s.file.shared->aliases, "S", CompletionItemKind::Interface, seen, items);
  add_parameterized_alias_items(s.file.parameterized_aliases, "S", CompletionItemKind::Interface, seen, items);
  std::vector<std::string> lines;
  for (const CompletionItem& item : items) {
    lines.push_back(item.label + (item.kind == CompletionItemKind::Class ? ":c" : ":i"));
    // These builders fill in the label and the kind and leave the other fields checked here unset.
    EXPECT_FALSE(item.detail || item.sort_text || item.insert_text || item.data);
  }
  // Sorted so that the check does not depend on the order in which the builders list their names.
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{"Shared:c", "StubOnly:c", "Sx:i"}));
}

std::vector<std::string> fields_from(std::string_view source, std::size_t token, TokenWalk direction) {
  // The tree lives only in this function, which is fine because the returned names are strings of
  // their own.
  const syntax::SyntaxTree tree = syntax::parser::parse(std::string(source));
  return neighbour_field_names(&tree, static_cast<std::uint32_t>(token), direction);
}

// The index of the first token whose text begins with `text`.
std::size_t token_starting(const syntax::SyntaxTree& tree, std::string_view text) {
  const syntax::TokenTable tokens = tree.tokens();
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    // The comparison reads the source from the token's start onward, so `text` may be longer than
    // the token itself.
    if (tree.source().substr(tokens.start(i)).starts_with(text)) return i;
  }
  // This marks the test as failed but does not stop it. The 0 returned below only lets the caller
  // go on.
  ADD_FAILURE() << text;
  return 0;
}

TEST(TypeNameItems, NeighbourFieldNames) {
  // The lines vary in form: a visibility keyword before the name, a blank before the "@", and a
  // "?" after the name. The names found are still the bare a, b and c. The field d lies past the
  // empty line and is not reached from above.
  const std::string source =
      "---@class A\n---@field public a number\n--- @field b? string\n   \n---@field c number\n\n---@field d number\n";
  const syntax::SyntaxTree tree = syntax::parser::parse(source);
  // From the class line forward: the blank-only line does not end the block, the empty one does.
  EXPECT_EQ(neighbour_field_names(&tree, static_cast<std::uint32_t>(token_starting(tree, "---@class")),
                                  TokenWalk::Forward),
            (std::vector<std::string>{"a", "b", "c"}));
  // Backward from the `c` line, nearest first.
  EXPECT_EQ(neighbour_field_names(&tree, static_cast<std::uint32_t>(token_starting(tree, "---@field c")),
                                  TokenWalk::Backward),
            (std::vector<std::string>{"c", "b", "a"}));
  EXPECT_EQ(neighbour_field_names(nullptr, 0, TokenWalk::Forward), std::vector<std::string>{});
  // Code ends the walk; a "?" name and other comments add nothing.
  EXPECT_EQ(fields_from("---@field ?x number\n-- plain\n---@fieldx y\nlocal z\n---@field e number\n", 0,
                        TokenWalk::Forward),
            std::vector<std::string>{});
  // A token index past the end of the file gives no names instead of reading out of range.
  EXPECT_EQ(fields_from("x = 1", 100, TokenWalk::Forward), std::vector<std::string>{});
}

}  // namespace
}  // namespace orvane::engine::analysis::queries
