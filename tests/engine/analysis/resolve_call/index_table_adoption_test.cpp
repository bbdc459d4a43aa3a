// An instance takes the declared typing of its index class's fields for its untyped
// fields, and nothing else.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analysis/resolve_call/call_resolution.hpp"
#include "engine/analysis/support/context_builder.hpp"

namespace orvane::engine::analysis::resolve_call {
namespace {

using annotations::AnnotationType;
using testing::ContextBuilder;

// Typing of the field on one side, the instance or its index class. A type without annotated
// stands for an inferred type, and annotated without a type for a declaration that is not
// resolved. A weak field is one that is kept out of copies.
struct Side {
  std::optional<ValueType> type;
  bool annotated = false;
  bool optional = false;
  bool weak = false;
};

// Each side passes its own text, "Own" or "Declared", so the signature text shows afterwards where
// the typing came from.
FieldInfo side_field(const Side& side, std::string_view annotation_text) {
  FieldInfo field;
  field.ty = side.type;
  if (side.annotated) field.annotation = AnnotationType::simple(std::string(annotation_text));
  if (side.type) field.signature_text = std::string(annotation_text);
  field.optional = side.optional;
  field.weak = side.weak;
  return field;
}

// A field is adopted only if the instance has neither a type nor an annotation for it and the
// class field is annotated and not weak. With adoption, optional is kept from either side: a plain
// number on the class leaves an optional instance field optional, and an optional class field
// makes the instance field optional.
TEST(IndexTableAdoption, UntypedInstanceFieldsTakeTheClassesDeclaredTyping) {
  const ValueType num = ValueType::number();
  const ValueType str = ValueType::string();
  struct Case {
    const char* name;
    Side instance;
    Side declared;
    bool in_parent;
    Side expected;
  };
  const std::vector<Case> cases = {
      {"declared field copied", {}, {num, true}, false, {num, true}},
      {"found in a parent of the index class", {}, {num, true}, true, {num, true}},
      {"typed instance field kept", {str}, {num, true}, false, {str}},
      {"annotated instance field kept", {std::nullopt, true}, {num, true}, false, {std::nullopt, true}},
      {"inferred class type not copied", {}, {num}, false, {}},
      {"field excluded from copies", {}, {num, true, false, true}, false, {}},
      {"optional on the class", {}, {num, true, true}, false, {num, true, true}},
      {"optional on the instance stays", {std::nullopt, false, true}, {num, true}, false, {num, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContextBuilder cb;
    AnalysisContext& ctx = cb.ctx();
    const TableIndex parent = cb.table();
    const TableIndex klass = cb.table();
    // The parent is linked in every case; in_parent only decides which of the two tables holds the
    // field, so a field in the parent is found only by searching beyond the index class.
    ctx.table_mut(klass).parents.push_back(parent);
    ctx.table_mut(c.in_parent ? parent : klass).fields.insert_or_assign("count", side_field(c.declared, "Declared"));
    const TableIndex instance = cb.table();
    FieldInfo own = side_field(c.instance, "Own");
    // The value belongs to the instance and has to survive: adoption takes over the typing of a
    // field, not what is assigned to it.
    own.value_expr = cb.constant(ValueType::number());
    ctx.table_mut(instance).fields.insert_or_assign("count", own);
    // Adoption finds the class through base, so the link must be in place before the call below.
    ctx.table_mut(instance).base = klass;

    adopt_index_table_fields(ctx, instance);
    const FieldInfo& after = *ctx.table(instance).fields.find("count");
    EXPECT_EQ(after.ty, c.expected.type);
    EXPECT_EQ(after.annotation.has_value(), c.expected.annotated);
    EXPECT_EQ(after.optional, c.expected.optional);
    EXPECT_EQ(after.value_expr, own.value_expr);
    // Leaves out the case where the instance kept its own annotation, since its text does not come
    // from the class.
    if (c.expected.annotated && !c.instance.annotated) {
      EXPECT_EQ(after.signature_text, "Declared");
    }
  }
}

TEST(IndexTableAdoption, TablesWithoutAnIndexClassAndSharedTablesStayUnchanged) {
  testing::TestStoreBuilder store;
  const TableIndex shared = store.table();
  ContextBuilder cb(store.build());
  const TableIndex plain = cb.table();
  cb.ctx().table_mut(plain).fields.insert_or_assign("count", FieldInfo{});
  // A copy and not a reference, which would compare the table with itself after the call.
  const TableInfo before = cb.ctx().table(plain);
  adopt_index_table_fields(cb.ctx(), plain);
  EXPECT_EQ(cb.ctx().table(plain), before);
  // setmetatable on a store table: nothing is written, nothing stops.
  adopt_index_table_fields(cb.ctx(), shared);
  EXPECT_TRUE(cb.ctx().field_overlay.empty());
}

// The index lies five past the end of the file's own tables, so it is a broken id and not a shared
// table. It has to throw, whereas a shared table is passed over in silence.
TEST(IndexTableAdoption, AnOwnIdOutsideTheFilesTablesStops) {
  ContextBuilder cb;
  EXPECT_THROW(adopt_index_table_fields(cb.ctx(), TableIndex(cb.ctx().tables.size() + 5)), platform::InvariantError);
}

}  // namespace
}  // namespace orvane::engine::analysis::resolve_call
