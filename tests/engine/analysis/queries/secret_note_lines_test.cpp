// Secret predicate lines: with and without a doc, in order.
#include "engine/analysis/queries/secret_note_lines.hpp"

#include <gtest/gtest.h>

namespace orvane::engine::analysis::queries {
namespace {

TEST(SecretNoteLines, OneLinePerPredicateWithItsDoc) {
  // One predicate has no doc and one has, so the expected lines show that the dash and the text
  // after it appear only with a doc.
  const core::SecretPredicate predicates[] = {{"InCombat", std::nullopt}, {"Restricted", "while the map is hidden"}};
  const std::vector<std::string> expected = {"- Payload may be secret: `InCombat`",
                                             "- Payload may be secret: `Restricted` \u2014 while the map is hidden"};
  EXPECT_EQ(payload_secret_lines(predicates), expected);
  EXPECT_TRUE(payload_secret_lines({}).empty());
  // The label is the caller's; the payload lines use the same layout with their own label.
  EXPECT_EQ(secret_predicate_line("May return secret values", predicates[0]),
            "- May return secret values: `InCombat`");
}

}  // namespace
}  // namespace orvane::engine::analysis::queries
