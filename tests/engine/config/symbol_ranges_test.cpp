// Symbol-tree widening and failure payload texts.
#include "engine/config/symbol_ranges.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string_view>

#include "engine/config/failure_payload.hpp"
#include "platform/guard.hpp"
#include "syntax/text_range.hpp"

namespace orvane::engine::config {
namespace {

// Checks two helpers on hand-made input: widen_symbol_ranges, which grows the ranges of a symbol
// tree in place until parents cover their descendants, and failure_payload_text, which turns an
// exception_ptr into text. Node is declared here with just a range and children, so the widening
// has to accept it as a generic type. The last test compares the payload text with the message
// platform::run_guarded gives for the same exception.
struct Node {
  syntax::TextRange range;
  std::vector<Node> children;
};

TEST(SymbolRanges, ParentsCoverTheirSubtrees) {
  std::vector<Node> leaf{{{10, 20}, {}}};
  widen_symbol_ranges(leaf);
  EXPECT_EQ(leaf[0].range, (syntax::TextRange{10, 20}));

  std::vector<Node> left{{{10, 20}, {{{5, 15}, {}}}}, {{10, 20}, {{{12, 30}, {}}}}};
  widen_symbol_ranges(left);
  EXPECT_EQ(left[0].range, (syntax::TextRange{5, 20}));
  EXPECT_EQ(left[1].range, (syntax::TextRange{10, 30}));

  // The widening must work from the leaves up: {8, 40} first widens its parent {12, 18}, and only
  // then can the root {10, 20} become {8, 40}.
  std::vector<Node> grand{{{10, 20}, {{{12, 18}, {{{8, 40}, {}}}}}}};
  widen_symbol_ranges(grand);
  EXPECT_EQ(grand[0].range, (syntax::TextRange{8, 40}));
  EXPECT_EQ(grand[0].children[0].range, (syntax::TextRange{8, 40}));
}

TEST(SymbolRanges, DeepTreesNeedNoRecursion) {
  std::vector<Node> root(1);
  root[0].range = {100, 101};
  Node* at = &root[0];
  for (int i = 0; i < 100000; ++i) {
    at->children.push_back(Node{{100, 101}, {}});
    at = &at->children.back();
  }
  // Only the deepest node holds the wide range, so the root shows {0, 500} only if it climbs
  // through all 100,000 links.
  at->range = {0, 500};
  widen_symbol_ranges(root);
  EXPECT_EQ(root[0].range, (syntax::TextRange{0, 500}));
  // Tear the chain down iteratively too.
  std::vector<Node> chain = std::move(root[0].children);
  while (!chain.empty()) {
    // The children are moved out before their node dies, so its vector is empty by then; the
    // implicit Node destructor would otherwise nest calls for every level and could exhaust the
    // stack.
    std::vector<Node> next = std::move(chain[0].children);
    chain = std::move(next);
  }
}

TEST(FailurePayload, TextOrUnknown) {
  EXPECT_EQ(failure_payload_text(std::make_exception_ptr(std::string("formatted 42"))), "formatted 42");
  EXPECT_EQ(failure_payload_text(std::make_exception_ptr("literal")), "literal");
  EXPECT_EQ(failure_payload_text(std::make_exception_ptr(std::runtime_error("broken"))), "broken");
  // A payload that is neither text nor a std::exception gets the same fallback as a null pointer.
  EXPECT_EQ(failure_payload_text(std::make_exception_ptr(7)), "unknown panic");
  EXPECT_EQ(failure_payload_text(nullptr), "unknown panic");
}

// A contained failure reads the same here as under the failure guard.
TEST(FailurePayload, SameTextAsTheFailureGuard) {
  const std::exception_ptr payloads[] = {
      std::make_exception_ptr(std::string("formatted 42")),
      std::make_exception_ptr(std::string()),
      std::make_exception_ptr(std::string_view("viewed")),
      std::make_exception_ptr(platform::InvariantError("broken invariant")),
      std::make_exception_ptr(platform::InvariantError("")),
      std::make_exception_ptr(7),
  };
  for (const std::exception_ptr& payload : payloads) {
    const platform::Result<void> guarded = platform::run_guarded("unit", [&] { std::rethrow_exception(payload); });
    ASSERT_FALSE(guarded.ok());
    EXPECT_EQ(failure_payload_text(payload), guarded.failure().message);
  }
}

}  // namespace
}  // namespace orvane::engine::config
