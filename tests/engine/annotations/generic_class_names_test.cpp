// Generic names bound to classes become the names of those classes.
#include "engine/annotations/generic_class_names.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane::engine::annotations {
namespace {

// Replaces generic names by the class name of the table bound to them, inside unions, function
// types, type arguments and arrays. `T` is bound to table 1, which `name_of` calls `Item`; `U` is
// bound to table 9, which gets no name, so `U` stays as written.
TEST(GenericClassNames, BoundNamesBecomeClassNamesThroughAllMembers) {
  const std::vector<std::pair<std::string, core::TableIndex>> bindings = {{"T", core::TableIndex::global(1)},
                                                                          {"U", core::TableIndex::global(9)}};
  const ClassNameOfTable name_of = [](core::TableIndex id) -> std::optional<std::string> {
    if (id == core::TableIndex::global(1)) return "Item";
    return std::nullopt;
  };
  EXPECT_EQ(substitute_generic_class_names(parse_annotation_type("T | fun(a: T): U | List<T> | T[]"), bindings, name_of),
            parse_annotation_type("Item | fun(a: Item): U | List<Item> | Item[]"));
  // The name before `<` is not replaced, even when it is bound.
  EXPECT_EQ(substitute_generic_class_names(parse_annotation_type("T<number>"), bindings, name_of),
            parse_annotation_type("T<number>"));
  EXPECT_EQ(substitute_generic_class_names(parse_annotation_type("T"), {}, name_of), parse_annotation_type("T"));
}

}  // namespace
}  // namespace orvane::engine::annotations
