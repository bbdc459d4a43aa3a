// A narrowed type takes on the secrecy of the type fact it is combined with.
#include <gtest/gtest.h>

#include "core/value_type.hpp"

namespace orvane::core {
namespace {

TEST(InheritSecrecy, OnlyASecretFactMakesTheTypeSecret) {
  const ValueType secret_any = ValueType::secret(ValueType::any());
  EXPECT_EQ(ValueType::inherit_secrecy(ValueType::number(), secret_any), ValueType::secret(ValueType::number()));
  EXPECT_EQ(ValueType::inherit_secrecy(ValueType::union_of({ValueType::number(), ValueType::string()}), secret_any),
            ValueType::union_of({ValueType::secret(ValueType::number()), ValueType::secret(ValueType::string())}));
  EXPECT_EQ(ValueType::inherit_secrecy(ValueType::number(), ValueType::string()), ValueType::number());
  // A union holding a secret member is not a secret fact.
  EXPECT_EQ(ValueType::inherit_secrecy(ValueType::number(), ValueType::union_of({secret_any, ValueType::nil()})),
            ValueType::number());
}

}  // namespace
}  // namespace orvane::core
