// Pruning of placeholder fields that a parent class types.
#include "engine/pre_globals/shared/placeholder_pruning.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records.hpp"
#include "store_pair.hpp"

namespace orvane::engine::pre_globals::shared {
namespace {

using annotations::ClassDeclaration;
using core::ValueType;
using model::PreResolvedGlobals;
using testing::run_on_both;
using testing::StorePair;
using testing::TestStoreBuilder;

// A nullopt type makes an untyped field. The annotation is given as text and is needed just for
// the generic case, where it names a type parameter of the parent.
model::FieldInfo typed(std::optional<ValueType> type, std::optional<std::string> annotation = {}) {
  model::FieldInfo f;
  f.ty = std::move(type);
  if (annotation) f.annotation = testing::type(*annotation);
  return f;
}

// A child class holding the placeholder x (and a location for it) under one parent that
// declares x as `parent_field`.
struct Family {
  TestStoreBuilder builder;
  TableIndex child;
  TableIndex parent;
};
Family family(model::FieldInfo parent_field, std::vector<std::string> parent_generics = {},
              bool parent_declares = false) {
  Family f;
  model::TableInfo parent;
  parent.generic_params = std::move(parent_generics);
  parent.fields.insert_or_assign("x", std::move(parent_field));
  // The parent is registered first because the child's parent list needs its index.
  f.parent = f.builder.class_table("Parent", std::move(parent));
  model::TableInfo child;
  child.parents = {f.parent};
  child.fields.insert_or_assign("x", typed(ValueType::any()));
  f.child = f.builder.class_table("Child", std::move(child));
  // An any type on the parent decides nothing unless the field is also recorded as declared there,
  // so this flag is what separates the two any cases in the table below.
  if (parent_declares) f.builder.fields().declared_class_fields.write()["Parent"].insert("x");
  model::StringMap<core::ExternalLocation> locations;
  locations["x"] = core::ExternalLocation{"child.lua", 1, 2, 0, 0, std::nullopt};
  model::IdMap<TableIndex, model::StringMap<core::ExternalLocation>> base;
  base.emplace(f.child, locations);
  f.builder.fields().field_locations = FieldLocations::from_map(std::move(base));
  return f;
}

ClassDeclaration child_declaration() {
  ClassDeclaration d = testing::declare_class("Child");
  // Lists `x` as a member written without a type; this is how the batch tells the pruning which
  // fields to look at.
  d.untyped_members = {"x"};
  return d;
}

void prune(PreResolvedGlobals& store, std::span<const ClassDeclaration> batch) {
  prune_inherited_placeholder_fields(batch, store.classes, store.tables, store.declared_class_fields,
                                     store.field_locations);
}

TEST(PlaceholderPruning, TheFirstAncestorThatDecidesRemovesOrKeepsThePlaceholder) {
  struct Case {
    const char* what;
    model::FieldInfo parent_field;
    std::vector<std::string> parent_generics;
    bool parent_declares;
    bool removed;
  };
  TestStoreBuilder other;
  // A definite type on the parent, nil included, removes the child's placeholder. A function, a
  // missing type, or a type that depends on the parent's generic parameter `T` does not. With any
  // it depends on whether the parent declares the field.
  const std::vector<Case> cases = {
      {"number", typed(ValueType::number()), {}, false, true},
      {"nil alone", typed(ValueType::nil()), {}, false, true},
      {"table of a class", typed(ValueType::table(TableIndex::global(0))), {}, false, true},
      {"function", typed(ValueType::function()), {}, false, false},
      {"untyped", typed(std::nullopt), {}, false, false},
      {"generic", typed(ValueType::type_variable("T"), "T"), {"T"}, false, false},
      {"declared any", typed(ValueType::any()), {}, true, true},
      {"undeclared any", typed(ValueType::any()), {}, false, false},
  };
  const std::vector<ClassDeclaration> batch = {child_declaration()};
  for (const Case& c : cases) {
    Family f = family(c.parent_field, c.parent_generics, c.parent_declares);
    StorePair pair = run_on_both(f.builder, [&](PreResolvedGlobals& store) { prune(store, batch); });
    EXPECT_EQ(!pair.layer.tables.get(f.child.position()).fields.contains("x"), c.removed) << c.what;
    // The lookup is dereferenced without a null check, so the child's location map has to survive
    // even when `x`, its only entry, is removed.
    EXPECT_EQ(!pair.layer.field_locations.get(f.child)->contains("x"), c.removed) << c.what;
    EXPECT_TRUE(pair.layer.tables.get(f.parent.position()).fields.contains("x")) << c.what;
    // A removal copies one table into the layer, the child. The parent is only read, and when the
    // placeholder is kept even the child must not be copied.
    EXPECT_EQ(pair.layer.tables.copy_count(), c.removed ? 1u : 0u) << c.what;
  }
}

TEST(PlaceholderPruning, AFieldTheChildDeclaresStays) {
  Family f = family(typed(ValueType::number()));
  // The number on the parent would remove the placeholder, as the first case above shows, so this
  // declaration on the child is the only thing that keeps it.
  f.builder.fields().declared_class_fields.write()["Child"].insert("x");
  const std::vector<ClassDeclaration> batch = {child_declaration()};
  StorePair pair = run_on_both(f.builder, [&](PreResolvedGlobals& store) { prune(store, batch); });
  EXPECT_TRUE(pair.sole.tables.get(f.child.position()).fields.contains("x"));
}

TEST(PlaceholderPruning, AnUndecidedAncestorDefersToTheNext) {
  // An undeclared any leaves the question open. If the search ended at this parent, `x` would
  // stay, as in the last case of the table above.
  Family f = family(typed(ValueType::any()));
  model::TableInfo grand;
  grand.fields.insert_or_assign("x", typed(ValueType::string()));
  const TableIndex grandparent = f.builder.class_table("Grand", std::move(grand));
  // Added to the child's own list behind Parent, so it is asked second. Its string type is
  // definite and removes the placeholder.
  f.builder.table_at(f.child).parents.push_back(grandparent);
  const std::vector<ClassDeclaration> batch = {child_declaration()};
  StorePair pair = run_on_both(f.builder, [&](PreResolvedGlobals& store) { prune(store, batch); });
  EXPECT_FALSE(pair.sole.tables.get(f.child.position()).fields.contains("x"));
}

}  // namespace
}  // namespace orvane::engine::pre_globals::shared
