// Building the class-defining function index.
#include "engine/annotations/defclass_index.hpp"

#include <algorithm>
#include <span>

#include "engine/annotations/index_scan_steps.hpp"
#include "engine/annotations/scan_built_name.hpp"
#include "engine/annotations/type_queries.hpp"

namespace orvane::engine::annotations {

namespace {

constexpr std::string_view kVarargName = "...";

// What the index reads of a class, stub or workspace.
struct ClassView {
  const std::string& name;
  const std::vector<std::string>& parents;
  const std::vector<FieldDoc>& fields;
  const std::vector<std::string>& constructor_methods;
};

template <class Visit>
void for_each_input_global(const DefclassInput& input, const Visit& visit) {
  for (const ExternalGlobal& g : input.stub_index.annotated) visit(g);
  for (const ExternalGlobal* g : input.globals) visit(*g);
}

// Position (not counting "...") of the first parameter passing `test`.
template <class Test>
std::optional<std::uint64_t> position_of(std::span<const ParamInfo> params, std::size_t skip, const Test& test) {
  std::uint64_t position = 0;
  for (std::size_t i = skip; i < params.size(); ++i) {
    if (params[i].name == kVarargName) continue;
    if (test(params[i].typ)) return position;
    ++position;
  }
  return std::nullopt;
}

bool is_backtick_of(const AnnotationType& type, std::string_view name) {
  const auto* backtick = type.as<ty::Backtick>();
  return backtick && backtick->inner->is_simple(name);
}

// `value_type_of(class)`: the class's index value type, or null.
template <class ValueTypeOf>
DefclassFunction defclass_function(const ExternalGlobal& g, const std::string& generic, const ValueTypeOf& value_type_of) {
  DefclassFunction f;
  for (const GenericDoc& entry : g.rare().generics) {
    if (auto base = generic_base_name(entry, generic)) f.constraint_names.push_back(std::move(*base));
    if (auto split = split_generic_type_text(entry, generic)) {
      f.parameterized_constraints.emplace_back(std::move(split->base), std::move(split->args));
    }
  }
  f.name_position = position_of(g.params, 0, [&](const AnnotationType& t) { return t.is_simple(generic); });
  if (g.rare().defclass_parent) {
    const std::string& parent = *g.rare().defclass_parent;
    f.parent_generic = parent;
    f.parent_position = position_of(g.params, 0, [&](const AnnotationType& t) {
      return t.is_simple(parent) || is_backtick_of(t, parent);
    });
  }
  for (const std::string& constraint : f.constraint_names) {
    if (const AnnotationType* type = value_type_of(constraint)) {
      f.element_type = *type;
      break;
    }
  }
  const auto has_backtick = [](const AnnotationType& t) { return contains_backtick(t); };
  f.first_name_position = position_of(g.params, 0, has_backtick);
  if (f.first_name_position) f.name_positions.push_back(*f.first_name_position);
  for (const OverloadSig& overload : g.rare().overloads) {
    const std::size_t skip = !overload.params.empty() && overload.params.front().name == "self" ? 1 : 0;
    if (auto position = position_of(overload.params, skip, has_backtick)) f.name_positions.push_back(*position);
  }
  std::sort(f.name_positions.begin(), f.name_positions.end());
  f.name_positions.erase(std::unique(f.name_positions.begin(), f.name_positions.end()), f.name_positions.end());
  f.varargs_are_names = std::any_of(g.params.begin(), g.params.end(), [](const ParamInfo& p) {
    return p.name == kVarargName && p.typ.kind() == AnnotationKind::Backtick;
  });
  return f;
}

void add_index_value_type(const ClassView& c, std::unordered_map<std::string, AnnotationType>& out) {
  const auto field = std::find_if(c.fields.begin(), c.fields.end(),
                                  [](const FieldDoc& f) { return f.name == "[string]" || f.name == "[number]"; });
  if (field != c.fields.end()) out.insert_or_assign(c.name, field->typ);
}

// One lookup per class; a class without a concrete field gets no entry.
void add_class_field_types(const ClassView& c, ClassFieldTypesMap& out) {
  FieldTypeMap* fields = nullptr;
  for (const FieldDoc& field : c.fields) {
    if (field.typ.is_simple("any")) continue;
    if (!fields) fields = &out[c.name];
    fields->insert_or_assign(field.name, field.typ);
  }
}

void add_class_parents(const ClassView& c, std::unordered_map<std::string, std::vector<std::string>>& out) {
  if (c.parents.empty()) return;
  auto& parents = out[c.name];
  parents.insert(parents.end(), c.parents.begin(), c.parents.end());
}

template <class ValueTypeOf>
void add_defclass_functions(const DefclassInput& input, DefclassIndex& index, const ValueTypeOf& value_type_of) {
  for_each_input_global(input, [&](const ExternalGlobal& g) {
    if (!g.rare().defclass) return;
    auto path = g.full_path();
    if (!path) return;
    index.defclass_functions.insert_or_assign(std::move(*path), defclass_function(g, *g.rare().defclass, value_type_of));
  });
}

const AnnotationType* find_type(const std::unordered_map<std::string, AnnotationType>& map, const std::string& name) {
  const auto found = map.find(name);
  return found == map.end() ? nullptr : &found->second;
}

}  // namespace

std::shared_ptr<const DefclassStubHalf> build_defclass_stub_half(const StubScanIndex& stub_index) {
  auto half = std::make_shared<DefclassStubHalf>();
  half->class_field_types.reserve(stub_index.classes.size());
  for (const StubClass& stub : stub_index.classes) {
    const ClassView c{stub.name, stub.parents, stub.fields, stub.constructor_methods};
    add_index_value_type(c, half->index_value_types);
    half->constructor_names.insert(c.constructor_methods.begin(), c.constructor_methods.end());
    add_class_field_types(c, half->class_field_types);
    add_class_parents(c, half->class_parents);
    half->class_names.insert(c.name);
  }
  half->function_returns.reserve(stub_index.returns.size());
  for (const StubFunctionReturns& r : stub_index.returns) half->function_returns.insert_or_assign(r.path, r.returns);
  return half;
}

DefclassIndex discover_defclass_classes(const DefclassInput& input, std::shared_ptr<const DefclassStubHalf> stub) {
  if (!stub) stub = build_defclass_stub_half(input.stub_index);
  DefclassIndex index;
  index.stub = std::move(stub);
  const DefclassStubHalf& below = *index.stub;
  std::unordered_map<std::string, AnnotationType> index_value_types;
  for (const ClassDeclaration* c : input.classes) {
    const ClassView view{c->name, c->parents, c->members, c->constructor_names};
    add_index_value_type(view, index_value_types);
    index.constructor_names.insert(c->constructor_names.begin(), c->constructor_names.end());
    add_class_field_types(view, index.class_field_types);
    add_class_parents(view, index.class_parents);
  }
  add_defclass_functions(input, index, [&](const std::string& name) {
    const AnnotationType* type = find_type(index_value_types, name);
    return type ? type : find_type(below.index_value_types, name);
  });
  if (index.has_constructor_names()) {
    for (const ExternalGlobal* g : input.globals) {
      if (g->rare().types.empty()) continue;
      if (auto path = g->full_path()) index.function_returns.insert_or_assign(std::move(*path), g->rare().types);
    }
  }
  index.name_param_by_path = collect_name_param_by_path(input.stub_index, input.globals);
  index.event_generators = collect_event_generators(input.stub_index, input.globals);
  if (!index.event_generators.empty()) {
    for (const ClassDeclaration* c : input.classes) index.known_class_names.insert(c->name);
  }
  return index;
}

bool DefclassIndex::has_constructor_names() const {
  return !constructor_names.empty() || (stub && !stub->constructor_names.empty());
}

bool DefclassIndex::is_constructor_name(const std::string& name) const {
  return constructor_names.contains(name) || (stub && stub->constructor_names.contains(name));
}

// The stub class names count only where the flat index would have listed them: beside event generators.
bool DefclassIndex::has_known_class_names() const {
  return !known_class_names.empty() || (stub && !event_generators.empty() && !stub->class_names.empty());
}

bool DefclassIndex::is_known_class_name(const std::string& name) const {
  return known_class_names.contains(name) || (stub && !event_generators.empty() && stub->class_names.contains(name));
}

bool DefclassIndex::class_declares_field(const std::string& class_name, const std::string& field) const {
  const auto declares = [&](const ClassFieldTypesMap& map) {
    const auto fields = map.find(class_name);
    return fields != map.end() && fields->second.contains(field);
  };
  return declares(class_field_types) || (stub && declares(stub->class_field_types));
}

void DefclassIndex::push_parents_reversed(const std::string& class_name, std::vector<std::string_view>& pending) const {
  // The merged list is the stub parents, then the workspace's.
  if (auto own = class_parents.find(class_name); own != class_parents.end()) {
    pending.insert(pending.end(), own->second.rbegin(), own->second.rend());
  }
  if (!stub) return;
  if (auto below = stub->class_parents.find(class_name); below != stub->class_parents.end()) {
    pending.insert(pending.end(), below->second.rbegin(), below->second.rend());
  }
}

FieldTypeMaps DefclassIndex::field_type_maps(const FieldTypeMap& field_types, const FieldClassMap& field_classes) const {
  return FieldTypeMaps{function_returns,
                       field_types,
                       field_classes,
                       class_field_types,
                       stub ? &stub->function_returns : nullptr,
                       stub ? &stub->class_field_types : nullptr};
}

DefclassIndex discover_defclass_classes(const DefclassInput& input) {
  return discover_defclass_classes(input, build_defclass_stub_half(input.stub_index));
}

}  // namespace orvane::engine::annotations
