// Probe answers are equal to the cached types; small ones hold nodes of their own.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/analysis/deferred/probes.hpp"

namespace orvane::engine::analysis::deferred {
namespace {

using core::TypeKind;

// Checks that types returned by the probes equal the cached ones, that small ones share no node
// with them, and that a wide one is shared instead. The builders make one sample harvest, which is
// stored in a DeferredState under the key of b.lua and read back through the probes. The test
// keeps the harvest too, so each answer can be compared with what was stored.
ValueType small_type() {
  return ValueType::union_of({ValueType::secret(ValueType::string_literal("a")), ValueType::number()});
}

// Gives the one type in the sample that the cases treat as not small: a shape of 100 fields, each
// with a freshly built type.
ValueType wide_shape() {
  std::vector<core::TableShapeField> fields;
  for (int i = 0; i < 100; ++i) fields.push_back({"f" + std::to_string(i), small_type()});
  return ValueType::table_shape(core::TableShape::create(std::move(fields), {}));
}

// Sets flags, a description and a parameter without a type besides the typed parts, so that
// comparing whole signatures covers more than their types.
core::ResolvedOverload sample_overload() {
  core::ResolvedOverload o;
  o.params.push_back(core::ResolvedOverloadParam{"x", small_type(), true});
  o.params.push_back(core::ResolvedOverloadParam{"y", std::nullopt, false});
  o.returns = {small_type()};
  o.is_return_only = true;
  o.description = "makes one";
  o.has_vararg_tail = true;
  o.is_vararg = true;
  return o;
}

// Uses different numbers in the number-keyed maps (1 and 2, 3, 5), so a probe that read the wrong
// one of them would find nothing instead of passing by luck.
std::shared_ptr<const FileHarvest> sample_harvest() {
  auto h = std::make_shared<FileHarvest>();
  h->global_types[1] = small_type();
  h->global_types[2] = wide_shape();
  h->call_site_types[3] = small_type();
  h->call_returns[{"Lib", "New"}] = std::vector<ValueType>{small_type(), wide_shape()};
  h->path_writes[{0, 4}] = PathWriteHarvest{{small_type()}, false, false};
  MergedField field;
  field.type = small_type();
  field.writer_types = {WriterFieldType{"a.lua", 0, ValueType::number()},
                        WriterFieldType{"b.lua", 0, small_type()}};
  h->table_fields["Cfg"]["size"] = field;
  h->function_signatures[5] = HarvestedSignature{{small_type()}, {sample_overload()}, {small_type(), std::nullopt}, {"T"}};
  return h;
}

// True when the two share a node at the top or one level down.
bool shares_any_node(const ValueType& a, const ValueType& b) {
  if (a.shares_node(b)) return true;
  // Members are paired by position below, which needs equal counts; types of different shape end
  // here as not sharing.
  if (a.kind() != b.kind() || a.members().size() != b.members().size()) return false;
  for (std::size_t i = 0; i < a.members().size(); ++i) {
    if (a.members()[i].shares_node(b.members()[i])) return true;
  }
  return false;
}

TEST(ProbeCopies, EqualAnswersAndOwnNodesForSmallTypes) {
  DeferredState state;
  const DeferredKey key = DeferredKey::file("b.lua");
  const auto cached = sample_harvest();
  state.store_entry(key, DeferredEntry{HarvestRef::of_file(cached), {}, {}, nullptr});

  struct Case {
    std::string name;
    // This is a copy of the harvested type. The wide case relies on a copied ValueType still
    // sharing its node with the source, since the answer is compared with this copy.
    ValueType cached;
    // Held as a function so that the probe runs inside the loop, where a failure is reported with
    // the name of its case.
    std::function<ValueType()> probe;
    bool small;
  };
  const std::vector<Case> cases = {
      {"global type", *cached->global_types.at(1), [&] { return *probe_global_type(state, key, nullptr, 1).value; },
       true},
      // A wide shape is shared: rebuilding it on every probe would cost more than sharing.
      {"wide global type", *cached->global_types.at(2),
       [&] { return *probe_global_type(state, key, nullptr, 2).value; }, false},
      {"call site type", *cached->call_site_types.at(3),
       [&] { return *probe_call_site_type(state, key, nullptr, 3).value; }, true},
      {"call return", cached->call_returns.at({"Lib", "New"})->at(0),
       [&] { return probe_call_returns(state, key, nullptr, "Lib", "New").value->at(0); }, true},
      {"keyed return", cached->path_writes.at({0, 4}).types.at(0),
       [&] { return probe_keyed_returns(state, key, nullptr, 0, 4).value.types.at(0); }, true},
      {"table field", *cached->table_fields.at("Cfg").at("size").type,
       [&] { return **probe_table_field_type(state, key, nullptr, "Cfg", "size"); }, true},
      // The other writer's type, joined with nothing else, is the answer itself.
      {"other writers", small_type(),
       [&] { return *probe_table_member_a(state, key, nullptr, "Cfg", "size", "a.lua")->type; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ValueType answer = c.probe();
    EXPECT_EQ(answer, c.cached);
    if (c.small) {
      // Checks the members as well as the top, because a new union around the cached members would
      // still share their nodes.
      EXPECT_FALSE(shares_any_node(answer, c.cached));
    } else {
      EXPECT_TRUE(answer.shares_node(c.cached));
    }
  }
}

TEST(ProbeCopies, SignaturesComeOutWhole) {
  DeferredState state;
  const DeferredKey key = DeferredKey::file("b.lua");
  const auto cached = sample_harvest();
  state.store_entry(key, DeferredEntry{HarvestRef::of_file(cached), {}, {}, nullptr});
  const auto result = probe_function_signature(state, key, nullptr, 5);
  ASSERT_TRUE(result.is_found());
  const HarvestedSignature& want = cached->function_signatures.at(5);
  const HarvestedSignature& got = result.value;
  // Every field of the record and of its overloads, flags and texts included.
  EXPECT_EQ(got, want);
  // Index 0 is used throughout because it holds a type. The sample leaves the second parameter
  // type and the overload's parameter y empty, and dereferencing those would be undefined.
  EXPECT_FALSE(shares_any_node(got.return_annotations[0], want.return_annotations[0]));
  EXPECT_FALSE(shares_any_node(*got.param_types[0], *want.param_types[0]));
  EXPECT_FALSE(shares_any_node(*got.overloads[0].params[0].typ, *want.overloads[0].params[0].typ));
  EXPECT_FALSE(shares_any_node(got.overloads[0].returns[0], want.overloads[0].returns[0]));
}

}  // namespace
}  // namespace orvane::engine::analysis::deferred
