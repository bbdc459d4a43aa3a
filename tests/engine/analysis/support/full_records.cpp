// Test helper: analysis records with every member set.
#include "engine/analysis/support/full_records.hpp"

#include <string>
#include <vector>

#include "core/overload.hpp"

namespace orvane::engine::analysis::testing {

using namespace model;
using annotations::AnnotationType;
using core::ValueType;

// Builds filled example records of a symbol version, a field, a function and a table, for tests
// that need members away from their defaults. The values are fixed, so repeated calls give
// separate records with the same content. full_table embeds a full_field, and the version and the
// function get their definition nodes from def_at. That helper derives everything from the start:
// 10 gives the range 10 to 14 and node 5, 20 gives 20 to 24 and node 10. The indices point at
// nothing created here.
DefNode def_at(std::uint32_t start) { return DefNode{start, start + 4, core::NodeId(start / 2)}; }

SymbolVersion full_version() {
  SymbolVersion v;
  v.def = def_at(10);
  v.source = ExprId(4);
  v.resolved = ValueType::number();
  v.alt_types = {ValueType::string(), ValueType::nil()};
  v.scope = ScopeIndex(2);
  v.order = 9;
  // Made with global, while `source` above is a plain id, so the version carries both forms.
  v.link = ExprId::global(1);
  return v;
}

FieldInfo full_field() {
  FieldInfo f;
  f.value_expr = ExprId(1);
  f.other_exprs = {ExprId(2), ExprId::global(3)};
  f.visibility = VISIBILITY_PROTECTED;
  f.ty = ValueType::string();
  f.signature_text = "fun(): string";
  f.annotation = AnnotationType::simple("string");
  f.optional = true;
  f.name_range = TextRange{3, 7};
  // 200 is above 127, so it would not survive a trip through a signed byte.
  f.flag_c = 200;
  f.weak = true;
  f.description = "unstored";
  return f;
}

Function full_function() {
  Function f;
  f.def_node = def_at(20);
  f.scope = ScopeIndex(1);
  f.args = {SymbolIndex(1), SymbolIndex(2), SymbolIndex(3)};
  f.rets = {SymbolIndex(4)};
  f.return_annotations = {ValueType::number()};
  f.return_annotations_raw = {AnnotationType::simple("number")};
  f.return_labels = {std::string("count")};
  // The list still has one entry, in step with the single return symbol, but that entry is empty:
  // a return without a description.
  f.return_descriptions = {std::nullopt};
  core::ResolvedOverload overload;
  overload.params = {{"x", ValueType::string(), true}};
  // The same return type is given twice, as a value type here and as an annotation in returns_raw,
  // so the two lists have equal length.
  overload.returns = {ValueType::nil()};
  overload.returns_raw = {core::AnnotationTypeBox(AnnotationType::simple("nil"))};
  f.overloads = {overload};
  f.doc = "docs";
  f.deprecated = true;
  f.deprecated_message = "use other";
  f.nodiscard = true;
  f.noreturn = true;
  f.generics = {{"T", ValueType::table()}};
  f.generic_constraints_raw = {{"T", std::string("table")}};
  // The second annotation is default-constructed, where the descriptions below use nullopt. Both
  // lists have two entries against three args.
  f.param_annotations = {AnnotationType::simple("T"), AnnotationType{}};
  f.param_descriptions = {std::string("first"), std::nullopt};
  f.defclass = "Made";
  f.defclass_parent = "Base";
  f.is_vararg = true;
  f.vararg_annotation = AnnotationType::simple("any");
  f.vararg_description = "rest";
  f.param_optional = {false, true};  // shorter than args: written as it is
  f.returns_self = true;
  f.explicit_void_return = true;
  f.implicit_nil_return = true;
  f.constructor = true;
  f.builds_field = BuildsField{1, ValueType::number(), true};
  f.built_name = 2;
  f.built_extends = true;
  f.returns_built = true;
  f.returns_built_parent = "Parent";
  f.type_narrows = TypeNarrows{1, 2};
  f.type_narrows_class = "Widget";
  f.has_vararg_return = true;
  f.see = {"Other"};
  f.flavors = core::FlavorSet(200);
  f.flavor_guard = core::FlavorSet::retail();
  // The two entries hold different utility types, so code that handles only one of them does not
  // get through the list.
  f.return_projections = {{0, annotations::UtilityParams{"F"}}, {1, annotations::UtilityReturns{"F", "2"}}};
  f.vararg_projection = annotations::UtilityParams{"G"};
  f.event_params = EventParams{"FRAME_EVENT", 1};
  f.narrows_arg = 1;
  f.stores_into = 2;
  f.requires_constraints = {{"T", "table"}};
  f.returns_self_type_args = std::vector<AnnotationType>{AnnotationType::simple("string")};
  f.returns_class_name = true;
  f.returns_enum = true;
  core::SecretMeta meta;
  meta.aspects = {"x"};
  f.secret = core::SecretMetaBox(meta);
  f.inferred_guard = core::InferredGuard{{core::GuardFact{"v", {}, core::GuardCondition::non_nil()}}, {}};
  return f;
}

TableInfo full_table() {
  TableInfo t;
  t.fields.insert_or_assign("x", full_field());
  t.name = "Widget";
  t.decl_strings = {"see"};
  t.generic_params = {"T"};
  t.generic_constraints_raw = {std::string("table")};
  // One plain and one global index, so both forms occur in the same list.
  t.parents = {TableIndex(1), TableIndex::global(2)};
  t.items = {ExprId(5)};
  t.key_type = ValueType::string();
  t.value_type = ValueType::number();
  t.generic_kv_annotations = KeyValueAnnotations{AnnotationType::simple("K"), AnnotationType::simple("V")};
  // This says private for `x` while the field record itself says protected, so a mix-up of the two
  // places shows.
  t.field_visibility.insert_or_assign("x", VISIBILITY_PRIVATE);
  t.call_signature = FunctionIndex(3);
  t.declared_name_set.insert("new");
  // The indices in extends, base and builder are 4, 6 and 7, all different, so values that change
  // places can be told apart.
  t.extends = TableIndex(4);
  t.kind = TABLE_STRING_ENUM;
  t.key_enum = true;
  t.paths = {{"a", "b"}};
  t.base = TableIndex(6);
  t.builder = 7;
  t.decl_strings_b = {"when"};
  // Keyed by the first entry of parents; the global parent has no type arguments.
  t.parent_type_args = {{TableIndex(1), {ValueType::string()}}};
  t.description = "unstored";
  t.extra_type = ValueType::boolean();
  // Set independently of `items`, which holds one expression, so the count cannot be taken as the
  // length of that list.
  t.item_count = 3;
  t.count_b = 2;
  // The assignments run from right to left and give each flag true. is_map_type and is_array_type
  // hold at once, so this record suits checks of single members rather than serving as a realistic
  // table. A flag added to TableInfo has to be set here by hand as well.
  t.is_map_type = t.is_array_type = t.has_declared_fields = t.is_class = true;
  t.declared_shape = t.stub_mark = t.call_via_metamethod = true;
  t.open_fields = t.open_shape = t.not_fresh = t.union_value_flag = true;
  t.marker_flag = t.closed = t.callable = true;
  return t;
}

}  // namespace orvane::engine::analysis::testing
