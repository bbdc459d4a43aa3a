// A narrowing kind applied to a type: nothing, not nil, truthy.
#include <gtest/gtest.h>

#include "core/value_type.hpp"
#include "engine/analysis/ir/narrow_kind.hpp"

namespace orvane::engine::analysis::ir {
namespace {

using core::ValueType;

// Every row applies one kind to one input and compares the complete result type. When nothing of
// the input is left, the result is the empty union and not nil: kind 1 on plain nil and kind 2 on
// the literal `false` both end there. Kind 2 on boolean-or-nil loses nil and the `false` half,
// which leaves the literal `true`, and the same cut reaches inside a secret type.
TEST(ApplyNarrowKind, Cases) {
  const ValueType string_or_nil = ValueType::union_of({ValueType::string(), ValueType::nil()});
  const ValueType boolean_or_nil = ValueType::union_of({ValueType::boolean(), ValueType::nil()});
  struct Case {
    std::uint8_t kind;
    ValueType input;
    ValueType expected;
  };
  const Case cases[] = {
      {0, ValueType::nil(), ValueType::nil()},
      {0, string_or_nil, string_or_nil},
      {1, string_or_nil, ValueType::string()},
      {1, ValueType::nil(), ValueType::empty_union()},
      // `false` stays: only nil is known to be gone.
      {1, ValueType::boolean(), ValueType::boolean()},
      {2, boolean_or_nil, ValueType::boolean_literal(true)},
      {2, ValueType::boolean_literal(false), ValueType::empty_union()},
      {2, ValueType::number(), ValueType::number()},
      {2, ValueType::nil(), ValueType::empty_union()},
      {2, ValueType::secret(ValueType::boolean()), ValueType::secret(ValueType::boolean_literal(true))},
      // Every kind but 0 and 1 is truthy.
      {7, boolean_or_nil, ValueType::boolean_literal(true)},
      {255, string_or_nil, ValueType::string()},
  };
  for (const auto& c : cases) {
    const ValueType got = apply_narrow_kind(c.kind, c.input);
    // The kind is cast to int because a `std::uint8_t` streams as a character, so 7 would print as
    // a control code.
    EXPECT_EQ(got, c.expected) << "kind " << int(c.kind) << " on " << core::to_debug_string(c.input) << " gave "
                               << core::to_debug_string(got);
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::ir
