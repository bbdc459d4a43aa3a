// An optional parameter's type with nil: the short cuts give union building's own result.
#include "engine/pre_globals/function_records.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane::engine::pre_globals {
namespace {

using core::TypeKind;
using core::ValueType;

// Kind by kind and member by member: union equality may not see the order the stored form keeps.
void expect_same_form(const ValueType& got, const ValueType& want) {
  // The fatal checks return from this helper only, so a caller goes on to its next case. They come
  // first because the member loop makes sense only for equal kinds and equal member counts.
  ASSERT_EQ(got.kind(), want.kind());
  ASSERT_TRUE(got.eq(want));
  if (!want.is(TypeKind::Union)) return;
  ASSERT_EQ(got.members().size(), want.members().size());
  for (std::size_t i = 0; i < want.members().size(); ++i) {
    // Comparing by position catches a result with the right members in another order, which the
    // equality check above might accept.
    EXPECT_EQ(got.members()[i].kind(), want.members()[i].kind()) << "member " << i;
    EXPECT_TRUE(got.members()[i].eq(want.members()[i])) << "member " << i;
  }
}

TEST(WithNil, MatchesUnionBuildingWithNil) {
  const ValueType s = ValueType::string();
  const ValueType nil = ValueType::nil();
  struct Case {
    const char* name;
    ValueType type;
  };
  // The rows made with `union_unchecked` supply awkward inputs, such as nil in front, repeated
  // members, nested unions and a lone nil, where simply appending nil or returning the input could
  // differ from a full rebuild.
  const std::vector<Case> cases = {
      {"nil", nil},
      {"any", ValueType::any()},
      {"plain string", s},
      {"string literal", ValueType::string_literal("x")},
      {"plain boolean", ValueType::boolean()},
      {"true literal", ValueType::boolean_literal(true)},
      {"number literal", ValueType::number_literal("1")},
      {"indexed table", ValueType::table(TableIndex::global(3))},
      {"type variable", ValueType::type_variable("T")},
      {"secret", ValueType::secret(s)},
      {"string or nil", ValueType::union_of({s, nil})},
      {"nil first", ValueType::union_unchecked({nil, s, ValueType::number()})},
      {"union without nil", ValueType::union_of({s, ValueType::number()})},
      {"union with boolean", ValueType::union_unchecked({ValueType::boolean(), nil, s})},
      {"literal beside its plain kind", ValueType::union_unchecked({s, ValueType::string_literal("x"), nil})},
      {"repeated member", ValueType::union_unchecked({s, s, nil})},
      {"secret member", ValueType::union_unchecked({ValueType::secret(s), s, nil})},
      {"nested union", ValueType::union_unchecked({ValueType::union_unchecked({s, nil}), nil})},
      {"lone nil member", ValueType::union_unchecked({nil})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The expected value is computed by `union_of` instead of being written out, so the short cuts
    // are held to whatever form union building gives.
    expect_same_form(with_nil(c.type), ValueType::union_of({c.type, nil}));
  }
}

TEST(WithNil, OnlyOptionalTypesChange) {
  const ValueType n = ValueType::number();
  // A missing type stays missing even when optional; it does not turn into plain nil.
  EXPECT_EQ(with_nil_if(std::nullopt, true), std::nullopt);
  expect_same_form(*with_nil_if(n, false), n);
  // Only here do both conditions hold, a type and the optional flag, so number becomes number or
  // nil.
  expect_same_form(*with_nil_if(n, true), ValueType::union_of({n, ValueType::nil()}));
}

}  // namespace
}  // namespace orvane::engine::pre_globals
