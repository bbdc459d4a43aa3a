// Code table: order, default severities, aliases and the known-name list.
#include "engine/diagnostic_codes/codes.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::engine::diagnostic_codes {
namespace {

// Pins the diagnostic code table against copies kept in this test, so that a change to the table
// has to be made in both places. The expected codes, aliases and foreign names are first compared
// with the real tables entry by entry, then joined to check the list of known names. Further tests
// cover the lookups and the two push functions, which take code and severity from a descriptor.
// The one-letter constants only keep the expected table narrow.
constexpr std::uint32_t E = SEVERITY_ERROR, W = SEVERITY_WARNING, H = SEVERITY_HINT;

// The published table, written out by hand: any swap, rename or severity change shows here.
constexpr std::array<DiagnosticCode, 82> EXPECTED_CODES = {{
    {"deprecated", W}, {"discard-returns", W}, {"access-private", W}, {"access-protected", W},
    {"type-mismatch", W}, {"return-mismatch", W}, {"field-type-mismatch", W},
    {"duplicate-index", W}, {"redundant-parameter", W}, {"missing-parameter", W},
    {"undefined-global", W}, {"undefined-field", W}, {"unused-local", H}, {"redefined-local", W},
    {"assign-type-mismatch", W}, {"missing-return-value", W}, {"missing-return", W},
    {"unreachable-code", H}, {"code-after-break", H}, {"inject-field", H}, {"need-check-nil", W},
    {"nil-index", W}, {"undefined-doc-param", W}, {"duplicate-doc-param", W},
    {"duplicate-doc-field", W}, {"duplicate-doc-alias", W}, {"unknown-diag-code", W},
    {"redundant-return-value", W}, {"redundant-value", W}, {"unbalanced-assignments", W},
    {"duplicate-set-field", W}, {"unused-function", H}, {"generic-constraint-mismatch", W},
    {"param-constraint-mismatch", W}, {"doc-field-no-class", W}, {"doc-func-no-function", W},
    {"undefined-doc-class", W}, {"undefined-doc-name", W}, {"unknown-cast-variable", W},
    {"missing-fields", W}, {"malformed-annotation", W}, {"circle-doc-class", W},
    {"grouped-return-mismatch", W}, {"builds-field-not-self", W}, {"return-self-class-name", H},
    {"implicit-nil-return", H}, {"create-global", W}, {"duplicate-constructor", W},
    {"constructor-return", W}, {"count-down-loop", W}, {"unused-vararg", H},
    {"incomplete-signature-doc", H}, {"missing-param-annotation", H},
    {"missing-return-annotation", H}, {"empty-block", H}, {"trailing-space", H},
    {"redundant-return", H}, {"not-precedence", H}, {"wrong-flavor-api", W},
    {"unknown-param-type", H}, {"unknown-return-type", H}, {"unknown-local-type", H},
    {"unknown-field-type", H}, {"redundant-class-generic", W}, {"cannot-call", W},
    {"shadowed-local", H}, {"mixed-enum-values", W}, {"invalid-class-parent", W}, {"invalid-op", W},
    {"nil-table-key", W}, {"safety-limit", E}, {"redundant-or", H}, {"redundant-and", H},
    {"redundant-condition", H}, {"unknown-callback-event", W}, {"class-shadows-builtin", W},
    {"secret-comparison", W}, {"secret-arithmetic", W}, {"secret-condition", W},
    {"secret-table-key", W}, {"secret-argument", W}, {"secret-access", W},
}};

// These names are accepted as known but have no descriptor, hence no severity here. The array is
// compared as a whole, so the order counts as well.
constexpr std::array<std::string_view, 22> EXPECTED_FOREIGN = {
    "ambiguity-1", "await-in-sync", "cast-local-type", "cast-type-mismatch", "close-non-object",
    "codestyle-check", "different-requires", "global-element", "global-in-nil-env",
    "lowercase-global", "missing-global-doc", "missing-local-export-doc", "name-style-check",
    "newfield-call", "newline-call", "no-unknown", "not-yieldable", "spell-check",
    "undefined-env-child", "unknown-operator", "unnecessary-assert", "unused-label",
};

// An alias may stand for several codes at once, as "invisible" does for the two access codes, so
// the right-hand side is a list.
struct ExpectedAlias {
  std::string_view alias;
  std::vector<std::string_view> codes;
};

const std::vector<ExpectedAlias> EXPECTED_ALIASES = {
    {"invisible", {"access-private", "access-protected"}},
    {"param-type-mismatch", {"type-mismatch"}},
    {"return-type-mismatch", {"return-mismatch"}},
};

TEST(DiagnosticCodes, TableMatchesThePublishedOrderAndSeverities) {
  // The sizes must agree before the loop, which indexes both tables by the same position.
  ASSERT_EQ(DIAGNOSTIC_CODES.size(), EXPECTED_CODES.size());
  for (std::size_t i = 0; i < EXPECTED_CODES.size(); ++i) {
    // A wrong code is reported by its position, since the name itself is in doubt; a wrong
    // severity below is reported by the expected code.
    EXPECT_EQ(DIAGNOSTIC_CODES[i].code, EXPECTED_CODES[i].code) << "entry " << i;
    EXPECT_EQ(DIAGNOSTIC_CODES[i].severity, EXPECTED_CODES[i].severity) << EXPECTED_CODES[i].code;
  }
}

// Rules push `codes::NAME`; the name must spell the code it stands for.
TEST(DiagnosticCodes, NamedConstantsSpellTheirCode) {
  struct Named {
    std::string_view name;
    DiagnosticCode code;
  };
  // The list is included with a local macro definition, so each of its entries becomes a pair of
  // the identifier as text and the constant of that name. A code added to the list is therefore
  // covered without touching this test. The macro is undefined right after, leaving the name free
  // for another inclusion.
  const Named named[] = {
#define ORVANE_DIAGNOSTIC_CODE(ident, text, sev) {#ident, codes::ident},
#include "engine/diagnostic_codes/code_list.inc"
#undef ORVANE_DIAGNOSTIC_CODE
  };
  for (const auto& n : named) {
    std::string spelled(n.code.code);
    // Dashes become underscores and the rest is upper-cased, so "unused-local" must give
    // UNUSED_LOCAL. The cast to unsigned char is needed because toupper is undefined for negative
    // char values.
    for (char& c : spelled) c = c == '-' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(n.name, spelled);
  }
}

TEST(DiagnosticCodes, AliasesAndForeignCodesMatchThePublishedLists) {
  ASSERT_EQ(DIAGNOSTIC_CODE_ALIASES.size(), EXPECTED_ALIASES.size());
  for (std::size_t i = 0; i < EXPECTED_ALIASES.size(); ++i) {
    const auto& alias = DIAGNOSTIC_CODE_ALIASES[i];
    EXPECT_EQ(alias.alias, EXPECTED_ALIASES[i].alias) << "alias " << i;
    // Both sides are copied into vectors of the same type, which compares the codes in order
    // whatever container the table uses.
    EXPECT_EQ(std::vector<std::string_view>(alias.codes.begin(), alias.codes.end()), EXPECTED_ALIASES[i].codes)
        << alias.alias;
    // The lookup by name must agree with the table entry just checked.
    auto looked_up = diagnostic_code_alias(EXPECTED_ALIASES[i].alias);
    EXPECT_EQ(std::vector<std::string_view>(looked_up.begin(), looked_up.end()), EXPECTED_ALIASES[i].codes);
  }
  // A real code is not an alias of itself: the lookup gives an empty list, even though
  // "type-mismatch" is the target of one.
  EXPECT_TRUE(diagnostic_code_alias("type-mismatch").empty());
  EXPECT_EQ(FOREIGN_DIAGNOSTIC_CODES, EXPECTED_FOREIGN);
}

TEST(DiagnosticCodes, KnownNames) {
  // The expected order is part of the check: table codes first, then "syntax", then the aliases,
  // then the foreign names.
  std::vector<std::string_view> expected;
  for (const auto& c : EXPECTED_CODES) expected.push_back(c.code);
  expected.push_back("syntax");
  for (const auto& a : EXPECTED_ALIASES) expected.push_back(a.alias);
  expected.insert(expected.end(), EXPECTED_FOREIGN.begin(), EXPECTED_FOREIGN.end());
  // 82 table codes, 1 for "syntax", 3 aliases and 22 foreign names make 108.
  ASSERT_EQ(expected.size(), 108u);

  auto known = known_diagnostic_codes();
  EXPECT_EQ(known, expected);
  // A set drops repeats, so keeping all 108 shows that no name occurs twice, neither within a
  // group nor across two of them.
  std::set<std::string_view> unique(known.begin(), known.end());
  EXPECT_EQ(unique.size(), 108u);
  for (auto name : known) EXPECT_TRUE(is_known_diagnostic_code(name)) << name;
  // Matching is exact, including case.
  EXPECT_FALSE(is_known_diagnostic_code("Undefined-Global"));
  EXPECT_FALSE(is_known_diagnostic_code(""));
}

TEST(DiagnosticCodes, LookupsHaveDescriptorsOnlyForTableCodes) {
  for (const auto& c : EXPECTED_CODES) {
    const DiagnosticCode* found = find_diagnostic_code(c.code);
    ASSERT_NE(found, nullptr) << c.code;
    EXPECT_EQ(found->code, c.code);
    EXPECT_EQ(found->severity, c.severity) << c.code;
  }
  // The first three are known names, one from each group outside the table, and still have no
  // descriptor; "nope" is not known at all. Callers that need a severity must therefore allow for
  // null even after a name has passed as known.
  for (std::string_view name : {"syntax", "invisible", "unused-label", "nope"})
    EXPECT_EQ(find_diagnostic_code(name), nullptr) << name;
}

TEST(DiagnosticCodes, PushTakesCodeAndSeverityFromDescriptor) {
  std::vector<Diagnostic> out;
  push_diagnostic(codes::UNUSED_LOCAL, out, "Unused local `x`", 3, 4);
  push_diagnostic_with_related(codes::REDEFINED_LOCAL, out, "m", 5, 9,
                               {RelatedInfo{"First occurrence here", std::nullopt, 1, 2}});
  // Both pushes append to the same vector, so the first entry must still be there, and the size is
  // settled before anything is indexed.
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].code, "unused-local");
  EXPECT_EQ(out[0].severity, SEVERITY_HINT);
  // The plain push leaves the related list empty; the entry pushed after it carries the one note
  // it was given.
  EXPECT_TRUE(out[0].related.empty());
  EXPECT_EQ(out[1].severity, SEVERITY_WARNING);
  ASSERT_EQ(out[1].related.size(), 1u);
  EXPECT_EQ(out[1].related[0].message, "First occurrence here");
  EXPECT_EQ(out[1].start, 5u);
  EXPECT_EQ(out[1].end, 9u);
}

}  // namespace
}  // namespace orvane::engine::diagnostic_codes
