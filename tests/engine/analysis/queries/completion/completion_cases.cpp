// Runs completion case tables.
#include "engine/analysis/queries/completion/completion_cases.hpp"

#include <gtest/gtest.h>

#include "engine/analysis/queries/query_context.hpp"

namespace orvane::engine::analysis::queries::completion_testing {

// Marks the thread's query record before each case and checks afterwards that the mark is still
// there, so a completion that leaves its own record installed fails by name. The blank record
// installed last keeps the mark from reaching later cases.
void expect_completion_cases(std::span<const CompletionCase> cases, StoreRef store) {
  for (const CompletionCase& c : cases) {
    QueryContext marked;
    marked.secrets_ruled_out = true;
    QueryContext::install(marked);
    const testing::QuerySnippet s = testing::analyze_snippet(c.snippet, store);
    EXPECT_EQ(complete_lines(s, c.flags), c.expected) << c.name;
    EXPECT_TRUE(QueryContext::current().secrets_ruled_out) << c.name << ": the query record was not put back";
    QueryContext::install(QueryContext{});
  }
}

}  // namespace orvane::engine::analysis::queries::completion_testing
