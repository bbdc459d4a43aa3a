// Doc-comment completion: tags by block context, with and without snippets, the skeleton
// item, and the arguments of param, cast, correlated, diagnostic and type positions.
#include "engine/analysis/queries/completion/annotation_comment.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analysis/queries/completion/annotation_arguments.hpp"
#include "engine/analysis/queries/completion/annotation_tags.hpp"
#include "engine/analysis/queries/completion/completion_entry.hpp"
#include "engine/analysis/queries/support/query_snippet.hpp"
#include "engine/diagnostic_codes/codes.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::analysis::queries {
namespace {

using testing::analyze_snippet;

// The comment token before the cursor and its text up to the cursor.
std::vector<CompletionItem> complete_in_comment(const testing::QuerySnippet& s, bool snippets) {
  // Looking one byte before the cursor finds the token being typed even when the cursor stands at
  // its very end. The marker must therefore not be at offset 0.
  const syntax::TokenAtOffset at = s.tree->token_at_offset(s.offset - 1);
  // EXPECT is used because gtest's fatal ASSERT macros only work in functions returning void.
  EXPECT_EQ(at.left.kind(), syntax::SyntaxKind::Comment);
  const syntax::TextRange range = at.left.text_range();
  // The text stops at the cursor while the token passed along is the whole comment, so the
  // completion can tell what has been typed from what follows.
  const std::string_view text = s.tree->source().substr(range.start, s.offset - range.start);
  return complete_annotation_comment(s.file, text, at.left, snippets);
}

// Labels with a kind letter: k keyword, v variable, f field, e enum member, c class, i
// interface, s snippet.
std::string labelled(const std::vector<CompletionItem>& items) {
  std::string out;
  for (const CompletionItem& item : items) {
    // A kind outside the list keeps the '?', so an unexpected kind shows up in the compared string
    // instead of passing unnoticed.
    char kind = '?';
    switch (item.kind) {
      case CompletionItemKind::Keyword: kind = 'k'; break;
      case CompletionItemKind::Variable: kind = 'v'; break;
      case CompletionItemKind::Field: kind = 'f'; break;
      case CompletionItemKind::EnumMember: kind = 'e'; break;
      case CompletionItemKind::Class: kind = 'c'; break;
      case CompletionItemKind::Interface: kind = 'i'; break;
      case CompletionItemKind::Snippet: kind = 's'; break;
      default: break;
    }
    out += (out.empty() ? "" : " ") + item.label + ":" + kind;
  }
  return out;
}

// Runs a source with a cursor marker through the pipeline and returns one string, for example
// "param:k private:k". The order of the items is thus part of each expectation; insert texts are
// not visible here and are checked separately.
std::string complete_labels(std::string_view marked, bool snippets = true) {
  return labelled(complete_in_comment(analyze_snippet(marked), snippets));
}

// The string is compared as a whole, so a tag added for functions, or moved within the tag table,
// has to be added or moved here too.
const char* const kFunctionTags =
    "param:k return:k overload:k defclass:k generic:k cast:k builds-field:k built-name:k built-extends:k "
    "constructor:k deprecated:k nodiscard:k noreturn:k private:k protected:k diagnostic:k type-narrows:k "
    "returns-class-name:k returns-enum:k flavor-narrows:k narrows-arg:k stores-into:k creates-global:k "
    "requires:k secret-when:k secret-args:k secret-aspect:k secret-guard:k secret-unless:k see:k";

TEST(AnnotationComment, TagsByBlockContext) {
  struct Case {
    const char* what;
    const char* lua;
    std::string expected;
  };
  // The prefix "f" tells the contexts apart: field belongs to class blocks and flavor-narrows to
  // functions. A class block offers only the first, a function only the second, and an
  // undetermined place both. A class line wins over a param line in the same block, even with a
  // function right below.
  const std::vector<Case> cases = {
      {"above a local function: function tags, then the skeleton", "---@<|>\nlocal function f(a) end\n",
       std::string(kFunctionTags) + " Annotate function:s"},
      {"a prefix", "---@p<|>\nlocal function f(a) end\n", "param:k private:k protected:k"},
      {"above a number field: every tag of the prefix", "local t = {}\n---@c<|>\nt.x = 1\n",
       "class:k cast:k constructor:k creates-global:k correlated:k"},
      {"in a class block", "---@class A\n---@f<|>\n", "field:k"},
      {"in a class block, d", "---@class A\n---@d<|>\n", "deprecated:k diagnostic:k"},
      {"class and param lines: a class block", "---@param x number\n---@class A\n---@f<|>\nlocal function f(x) end\n",
       "field:k"},
      {"an empty line before the function: undetermined", "---@f<|>\n\nlocal function f(a) end\n",
       "field:k flavor-narrows:k"},
      {"an empty line above ends the backward scan", "---@class A\n\n---@f<|>\n", "field:k flavor-narrows:k"},
      {"a function assigned to a field", "local M = {}\n---@f<|>\nM.go = function() end\n", "flavor-narrows:k"},
      {"a space after the dashes", "--- @co<|>\n", "constructor:k correlated:k"},
  };
  for (const Case& c : cases) EXPECT_EQ(complete_labels(c.lua), c.expected) << c.what;

  // The class bit's tags.
  std::string class_tags;
  for (const AnnotationTagInfo& tag : ANNOTATION_TAGS) {
    // contexts is a set of bits, and tags such as private, diagnostic and see belong to both the
    // function and the class lists. Testing the bit with & keeps them, where an equality test
    // would drop them.
    if ((tag.contexts & TagContext::CLASS) != 0) class_tags += (class_tags.empty() ? "" : " ") + std::string(tag.name);
  }
  EXPECT_EQ(class_tags, "field overload constructor deprecated nodiscard private protected accessor diagnostic "
                        "correlated see");
}

TEST(AnnotationComment, SnippetsOnAndOff) {
  // No code follows the comment, so the context is undetermined and the empty prefix lets the full
  // tag table through.
  const testing::QuerySnippet s = analyze_snippet("local x = 1\n---@<|>\n");
  for (const bool snippets : {true, false}) {
    const std::vector<CompletionItem> items = complete_in_comment(s, snippets);
    // The loop below indexes ANNOTATION_TAGS by item position, so the count has to hold first. A
    // new tag changes this number and the 40s in the bad-input tests.
    ASSERT_EQ(items.size(), 40u) << snippets;
    for (std::size_t i = 0; i < items.size(); ++i) {
      const AnnotationTagInfo& tag = ANNOTATION_TAGS[i];
      EXPECT_EQ(items[i].label, tag.name);
      EXPECT_EQ(items[i].detail, std::string(tag.description));
      // An insert text needs both the caller's flag and a tag that has a snippet. In the other
      // cases both the text and its format stay unset.
      const bool snippet = snippets && tag.snippet.has_value();
      EXPECT_EQ(items[i].insert_text.has_value(), snippet) << tag.name;
      EXPECT_EQ(items[i].insert_text_format, snippet ? std::optional(InsertTextFormat::Snippet) : std::nullopt);
      EXPECT_FALSE(items[i].sort_text || items[i].data || items[i].filter_text);
    }
  }
  const std::vector<CompletionItem> diagnostic = complete_in_comment(analyze_snippet("---@diag<|>\n"), true);
  ASSERT_EQ(diagnostic.size(), 1u);
  // The insert text begins at the tag name, since "---@" is already typed. Its first stop is a
  // choice between enable and disable, the second a placeholder for the code.
  EXPECT_EQ(diagnostic[0].insert_text, "diagnostic ${1|enable,disable|}:${2:code}");
}

TEST(AnnotationComment, OnlyDashesOrProseOfferTheSkeleton) {
  struct Case {
    const char* what;
    const char* lua;
    const char* expected;
  };
  // The skeleton needs a function directly below and a block without annotations: a single
  // ---@param line above the cursor is enough to withhold it. Prose before the cursor does not.
  const std::vector<Case> cases = {
      {"three dashes", "---<|>\nlocal function f(a) end\n", "Annotate function:s"},
      {"dashes and a space", "--- <|>\nlocal function f(a) end\n", "Annotate function:s"},
      {"prose", "--- Adds things<|>\nlocal function f(a) end\n", "Annotate function:s"},
      {"no function below", "---<|>\nlocal x = 1\n", ""},
      {"already documented", "---@param a number\n---<|>\nlocal function f(a) end\n", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(complete_labels(c.lua), c.expected) << c.what;
}

TEST(AnnotationComment, NameArguments) {
  struct Case {
    const char* what;
    const char* lua;
    const char* expected;
  };
  // Parameters keep their declaration order, so the prefix "a" gives alpha before abc. For cast,
  // xb and xc come from the function and xa from the scope around it. For correlated, a and b are
  // already listed and left out, while c and d are found below the cursor, with the visibility
  // word and the "?" stripped from c.
  const std::vector<Case> cases = {
      {"parameters by prefix", "---@param a<|>\nlocal function f(alpha, beta, abc) end\n", "alpha:v abc:v"},
      {"parameters of an assigned function", "local M = {}\n---@param <|>\nM.go = function(x, y) end\n", "x:v y:v"},
      {"no later unrelated function", "---@param <|>\nlocal n = 1\nlocal function g(z) end\n", ""},
      {"cast: visible variables, innermost first",
       "local xa = 1\nlocal function f(xb)\n  local xc = 2\n  ---@cast x<|>\nend\n", "xb:v xc:v xa:v"},
      {"cast: a shadowed name once", "local xa = 1\ndo\n  local xa = 2\n  ---@cast x<|>\nend\n", "xa:v"},
      {"correlated: the block's fields not yet listed",
       "---@class A\n---@field a number\n---@field b number\n---@correlated a, b, <|>\n---@field private c? number\n"
       "---@field d number\n",
       "c:f d:f"},
      {"correlated with a prefix", "---@class A\n---@field alpha number\n---@field beta number\n---@correlated al<|>\n",
       "alpha:f"},
      {"diagnostic codes by prefix, listed ones left out",
       "---@diagnostic disable-next-line: undefined-global, unu<|>\n",
       "unused-local:e unused-function:e unused-vararg:e unused-label:e"},
      {"disable-line is no form", "---@diagnostic disable-line:<|>\n", ""},
      {"a word that is no form", "---@diagnostic nothing:<|>\n", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(complete_labels(c.lua), c.expected) << c.what;

  // "enable:" offers the whole list in the code table's order: the rule codes as their
  // descriptors stand, "syntax", the aliases, the foreign codes; never re-sorted.
  const std::vector<CompletionItem> all = complete_in_comment(analyze_snippet("---@diagnostic enable:<|>\n"), true);
  // The expected list is built from the code tables themselves, so this checks order and
  // completeness; the literal labels at the end pin a few positions.
  std::vector<std::string_view> expected;
  for (const diagnostic_codes::DiagnosticCode& code : diagnostic_codes::DIAGNOSTIC_CODES) expected.push_back(code.code);
  // The count is fixed because the literal indexes below depend on it: 82 rule codes fill
  // positions 0 to 81, "syntax" sits at 82 and the next group starts at 83.
  ASSERT_EQ(expected.size(), 82u);
  expected.push_back("syntax");
  for (const diagnostic_codes::DiagnosticCodeAlias& alias : diagnostic_codes::DIAGNOSTIC_CODE_ALIASES)
    expected.push_back(alias.alias);
  expected.insert(expected.end(), diagnostic_codes::FOREIGN_DIAGNOSTIC_CODES.begin(),
                  diagnostic_codes::FOREIGN_DIAGNOSTIC_CODES.end());
  // These views point into the labels owned by all, which has to outlive the comparison.
  std::vector<std::string_view> labels;
  for (const CompletionItem& item : all) labels.push_back(item.label);
  EXPECT_EQ(labels, expected);
  EXPECT_EQ(labels.front(), "deprecated");
  EXPECT_EQ(labels[82], "syntax");
  EXPECT_EQ(labels[83], "invisible");
  EXPECT_EQ(labels.back(), "unused-label");
}

TEST(AnnotationComment, TypePositions) {
  // The declarations collide on purpose. A class named number repeats a built-in, Button is both a
  // class and an alias, and Nums and numeric differ from each other in the case of their first
  // letter.
  const std::string decls =
      "---@class Button\n---@class Bar\n---@class number\n---@alias Bag table\n---@alias Button string\n"
      "---@alias Nums number|string\n---@alias numeric number\n";
  struct Case {
    const char* what;
    std::string lua;
    const char* expected;
  };
  // "nu" gives number once, as the keyword, because the built-in hides the class of that name;
  // Nums is left out since matching is case-sensitive. "Bu" gives Button as a class, which wins
  // over the alias. A name being declared, as in "---@class Fo", gets no suggestions, only the
  // types after the colon do.
  const std::vector<Case> cases = {
      {"param after the name", decls + "---@param a nu<|>\nlocal function f(a) end\n", "number:k numeric:i"},
      {"param while the name is typed falls to no result", decls + "---@param zz<|>\nlocal function f(a) end\n", ""},
      {"return after a comma", decls + "---@return string, nu<|>\n", "number:k numeric:i"},
      {"class parent", decls + "---@class Foo : Ba<|>\n", "Bag:i Bar:c"},
      {"class name alone", decls + "---@class Fo<|>\n", ""},
      {"class marker and parent", decls + "---@class (exact) Foo: Bu<|>\n", "Button:c"},
      {"alias after a marker", decls + "---@alias (opaque) Id str<|>\n", "string:k"},
      {"field after a visibility word", decls + "---@class W\n---@field private ok bo<|>\n", "boolean:k"},
      {"cast with an added type", decls + "local v = 1\n---@cast v +str<|>\n", "string:k"},
      {"type: dotted word", decls + "---@type Bu<|>\n", "Button:c"},
      {"generic constraint", decls + "---@generic T: Ba<|>\n", "Bag:i Bar:c"},
      {"generic without constraint", decls + "---@generic T<|>\n", ""},
      {"case counts", decls + "---@type bu<|>\n", ""},
      {"a tag without a type position", decls + "---@see Bu<|>\n", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(complete_labels(c.lua), c.expected) << c.what;

  // An empty prefix: every built-in first by label order, one entry per name.
  const std::string every = complete_labels(decls + "---@param a <|>\nlocal function f(a) end\n");
  // Labels sort by byte value, so the capitalised names precede the lower-case ones and numeric
  // falls between number and self. The nine keywords and five declared names make 14 entries.
  EXPECT_EQ(every,
            "Bag:i Bar:c Button:c Nums:i any:k boolean:k function:k nil:k number:k numeric:i self:k string:k table:k void:k");
}

TEST(AnnotationComment, ThroughTheCompletionEntry) {
  // A doc comment answers with tags, snippets as the flag says.
  const testing::QuerySnippet tags = analyze_snippet("local v = 1\n---@ty<|>\n");
  for (const bool no_snippets : {false, true}) {
    // The flag here has the opposite sense of the one in complete_annotation_comment: true turns
    // snippets off.
    const auto items = complete_at(tags.file, *tags.tree, tags.offset, tags.tree->source(), no_snippets, false);
    ASSERT_TRUE(items);
    EXPECT_EQ(labelled(*items), "type:k type-narrows:k");
    // The first item is the type tag, which has a snippet, so its insert text comes and goes with
    // the flag.
    EXPECT_EQ((*items)[0].insert_text.has_value(), !no_snippets);
  }
}

TEST(AnnotationComment, ACutInsideACharacterStops) {
  // The two escaped bytes are one UTF-8 character. Dropping the last byte leaves a lone lead byte,
  // which is the cut under test.
  const testing::QuerySnippet s = analyze_snippet("---@param \xC3\xA9<|>\nlocal function f(a) end\n");
  const syntax::SyntaxToken comment = s.tree->token_at_offset(s.offset - 1).left;
  const std::string_view text = comment.text();
  // Text that ends within a character breaks the function's precondition and raises InvariantError
  // instead of returning an empty list. The full text below shows that the character itself is
  // accepted.
  EXPECT_THROW(complete_annotation_comment(s.file, text.substr(0, text.size() - 1), comment, true),
               platform::InvariantError);
  EXPECT_NO_THROW(complete_annotation_comment(s.file, text, comment, true));
}

TEST(AnnotationComment, KnownCodesAreBuiltOnceInTheirListOrder) {
  const std::vector<std::string_view>& codes = completion_diagnostic_codes();
  // Equal addresses mean that both calls return the same vector, so the list is not rebuilt on
  // each request.
  EXPECT_EQ(&codes, &completion_diagnostic_codes());
  // The extra 1 is the "syntax" entry. This has to be an ASSERT, since the loops below index codes
  // without checking the end.
  ASSERT_EQ(codes.size(), diagnostic_codes::DIAGNOSTIC_CODES.size() + 1 + diagnostic_codes::DIAGNOSTIC_CODE_ALIASES.size() +
                              diagnostic_codes::FOREIGN_DIAGNOSTIC_CODES.size());
  // One running index crosses all four groups, so an entry missing from one group shifts every
  // later comparison.
  std::size_t at = 0;
  for (const auto& code : diagnostic_codes::DIAGNOSTIC_CODES) EXPECT_EQ(codes[at++], code.code);
  EXPECT_EQ(codes[at++], "syntax");
  for (const auto& alias : diagnostic_codes::DIAGNOSTIC_CODE_ALIASES) EXPECT_EQ(codes[at++], alias.alias);
  for (const std::string_view foreign : diagnostic_codes::FOREIGN_DIAGNOSTIC_CODES) EXPECT_EQ(codes[at++], foreign);
  EXPECT_EQ(diagnostic_codes::DIAGNOSTIC_CODES.size(), 82u);
}

}  // namespace
}  // namespace orvane::engine::analysis::queries
