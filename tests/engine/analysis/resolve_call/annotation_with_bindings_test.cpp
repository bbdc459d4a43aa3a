// Annotation lowering with bindings: member by member, substituted at the leaves.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/analysis/resolve_call/call_resolution.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "engine/analysis/support/printers.hpp"

namespace orvane::engine::analysis::resolve_call {
namespace {

using A = AnnotationType;
using V = ValueType;

// Annotations are lowered to value types while names of generics are replaced by their bound
// types. The list of generics decides which names are variables, and the binding map supplies the
// types. A result of std::nullopt means that nothing could be lowered. The last test covers
// reading an annotation back out of its type-erased box.
TEST(AnnotationWithBindings, ByForm) {
  testing::TestStoreBuilder store;
  const TableIndex frame = store.class_table("Frame");
  const TableIndex button = store.class_table("Button");
  testing::ContextBuilder b(store.build());
  const std::vector<std::string> generics = {"T"};
  BindingMap bindings;
  // Bound to a union that contains nil, so that the non-nil form has something to remove: T first
  // becomes string or nil, then string.
  bindings.insert_or_assign("T", V::union_of({V::string(), V::nil()}));
  // A name no class, alias or generic has.
  const A unknown = A::simple("NoSuchType");

  struct Case {
    const char* name;
    A annotation;
    std::optional<V> expected;
  };
  // A union loses the members that cannot be lowered, and has no type at all once none is left.
  // That differs from non-nil around nil, which does lower and leaves the empty union.
  const std::vector<Case> cases = {
      {"a leaf is substituted", A::simple("T"), V::union_of({V::string(), V::nil()})},
      {"a member that cannot be lowered is left out", A::union_of({A::simple("number"), unknown}), V::number()},
      {"non-nil around a bound variable", A::non_nil(A::simple("T")), V::string()},
      {"non-nil around nil is the empty union", A::non_nil(A::simple("nil")), V::empty_union()},
      {"non-nil around other types keeps them", A::non_nil(A::simple("number")), V::number()},
      {"intersection in written order", A::intersection({A::simple("Button"), A::simple("Frame")}),
       V::intersection({V::table(button), V::table(frame)})},
      {"nothing lowered", unknown, std::nullopt},
      {"a union of nothing lowered", A::union_of({unknown, unknown}), std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lower_annotation_with_bindings(b.ctx(), c.annotation, generics, bindings), c.expected) << c.name;
  }
}

TEST(AnnotationWithBindings, UnlistedGenericIsNotAVariable) {
  testing::ContextBuilder b;
  BindingMap bindings;
  bindings.insert_or_assign("T", V::number());
  EXPECT_EQ(lower_annotation_with_bindings(b.ctx(), A::simple("T"), std::vector<std::string>{"T"}, bindings),
            V::number());
  // The binding is still in the map, but T is missing from the generics, so it is read as an
  // ordinary type name.
  EXPECT_NE(lower_annotation_with_bindings(b.ctx(), A::simple("T"), {}, bindings), V::number());
}

TEST(BoxedAnnotation, EmptyHeldOrForeign) {
  EXPECT_EQ(boxed_annotation(core::AnnotationTypeBox{}), nullptr);
  const core::AnnotationTypeBox held(A::simple("number"));
  ASSERT_NE(boxed_annotation(held), nullptr);
  EXPECT_EQ(*boxed_annotation(held), A::simple("number"));
  // A box holding some other type throws, while an empty box gives a null pointer, so a caller has
  // to handle only the empty case as absence.
  EXPECT_THROW(boxed_annotation(core::AnnotationTypeBox(std::string("number"))), platform::InvariantError);
}

}  // namespace
}  // namespace orvane::engine::analysis::resolve_call
