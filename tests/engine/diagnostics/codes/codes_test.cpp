// Code table: order, default severities, aliases and the known-name list.
#include "engine/diagnostics/codes/codes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace orvane::engine::diagnostics {
namespace {

// Pins the diagnostic code table and the functions built around it: positions, severity counts,
// known names, aliases and the helpers that append a diagnostic. Counts and indexes are literal,
// so adding, removing or moving a code means updating them here. The table holds codes with
// descriptors, while the list of known names is longer and also contains names that have none.
TEST(DiagnosticCodes, TableOrderAndSeverities) {
  EXPECT_EQ(DIAGNOSTIC_CODES.front().code, "deprecated");
  EXPECT_EQ(DIAGNOSTIC_CODES[70].code, "safety-limit");
  EXPECT_EQ(DIAGNOSTIC_CODES.back().code, "secret-access");
  int errors = 0, hints = 0, warnings = 0, other = 0;
  std::set<std::string_view> unique;
  for (const auto& c : DIAGNOSTIC_CODES) {
    unique.insert(c.code);
    switch (c.severity) {
      case SEVERITY_ERROR: ++errors; break;
      case SEVERITY_WARNING: ++warnings; break;
      case SEVERITY_HINT: ++hints; break;
      default: ++other;
    }
  }
  // The severity counts add up to the same number, 1 + 23 + 58 = 82, so every entry has a distinct
  // code.
  EXPECT_EQ(unique.size(), 82u);
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(hints, 23);
  EXPECT_EQ(warnings, 58);
  EXPECT_EQ(other, 0);
  EXPECT_EQ(codes::SAFETY_LIMIT.severity, SEVERITY_ERROR);
  EXPECT_EQ(codes::TRAILING_SPACE.severity, SEVERITY_HINT);
  EXPECT_EQ(codes::UNDEFINED_GLOBAL.severity, SEVERITY_WARNING);
}

TEST(DiagnosticCodes, KnownNames) {
  auto known = known_diagnostic_codes();
  // The list has 26 names beyond the 82 table codes, and index 82 is the first position past that
  // count. The size is asserted first because fixed indexes are read next.
  ASSERT_EQ(known.size(), 108u);
  EXPECT_EQ(known[82], "syntax");
  EXPECT_EQ(known[83], "invisible");
  EXPECT_EQ(known[86], "ambiguity-1");
  EXPECT_EQ(known.back(), "unused-label");
  std::set<std::string_view> unique(known.begin(), known.end());
  EXPECT_EQ(unique.size(), 108u);
  for (auto name : known) EXPECT_TRUE(is_known_diagnostic_code(name)) << name;
  // Matching is case-sensitive.
  EXPECT_FALSE(is_known_diagnostic_code("Undefined-Global"));
  EXPECT_FALSE(is_known_diagnostic_code(""));
}

TEST(DiagnosticCodes, LookupsHaveDescriptorsOnlyForTableCodes) {
  for (const auto& c : DIAGNOSTIC_CODES) {
    const DiagnosticCode* found = find_diagnostic_code(c.code);
    ASSERT_NE(found, nullptr) << c.code;
    EXPECT_EQ(found->code, c.code);
  }
  // Three of these names are known yet have no descriptor, so a null result does not mean that a
  // name is unknown.
  for (std::string_view name : {"syntax", "invisible", "unused-label", "nope"})
    EXPECT_EQ(find_diagnostic_code(name), nullptr) << name;

  // One alias can stand for several codes, and their order is checked too. A name without an alias
  // yields an empty list.
  auto invisible = diagnostic_code_alias("invisible");
  ASSERT_EQ(invisible.size(), 2u);
  EXPECT_EQ(invisible[0], "access-private");
  EXPECT_EQ(invisible[1], "access-protected");
  ASSERT_EQ(diagnostic_code_alias("return-type-mismatch").size(), 1u);
  EXPECT_EQ(diagnostic_code_alias("return-type-mismatch")[0], "return-mismatch");
  EXPECT_TRUE(diagnostic_code_alias("type-mismatch").empty());
}

TEST(DiagnosticCodes, PushTakesCodeAndSeverityFromDescriptor) {
  std::vector<Diagnostic> out;
  // The call passes no severity: the hint checked below comes from the descriptor.
  push_diagnostic(codes::UNUSED_LOCAL, out, "Unused local `x`", 3, 4);
  push_diagnostic_with_related(codes::REDEFINED_LOCAL, out, "m", 5, 9,
                               {RelatedInfo{"First occurrence here", std::nullopt, 1, 2}});
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].code, "unused-local");
  EXPECT_EQ(out[0].severity, SEVERITY_HINT);
  EXPECT_TRUE(out[0].related.empty());
  EXPECT_EQ(out[1].severity, SEVERITY_WARNING);
  ASSERT_EQ(out[1].related.size(), 1u);
  EXPECT_EQ(out[1].related[0].message, "First occurrence here");
  EXPECT_EQ(out[1].start, 5u);
  EXPECT_EQ(out[1].end, 9u);
}

}  // namespace
}  // namespace orvane::engine::diagnostics
