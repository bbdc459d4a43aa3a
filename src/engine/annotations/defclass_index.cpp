// Building the class-defining function index.
#include "engine/annotations/defclass_index.hpp"

#include <algorithm>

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
void for_each_class(const DefclassInput& input, const Visit& visit) {
  for (const StubClass& c : input.stub_index.classes) visit(ClassView{c.name, c.parents, c.fields, c.constructor_methods});
  for (const ClassDeclaration* c : input.classes) {
    visit(ClassView{c->name, c->parents, c->members, c->constructor_names});
  }
}

template <class Visit>
void for_each_global(const DefclassInput& input, const Visit& visit) {
  for (const ExternalGlobal& g : input.stub_index.annotated) visit(g);
  for (const ExternalGlobal* g : input.globals) visit(*g);
}

// Position (not counting "...") of the first parameter passing `test`.
template <class Test>
std::optional<std::uint64_t> position_of(const std::vector<ParamInfo>& params, std::size_t skip, const Test& test) {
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

DefclassFunction defclass_function(const ExternalGlobal& g, const std::string& generic,
                                   const std::unordered_map<std::string, AnnotationType>& index_value_types) {
  DefclassFunction f;
  for (const GenericDoc& entry : g.generics) {
    if (auto base = generic_base_name(entry, generic)) f.constraint_names.push_back(std::move(*base));
    if (auto split = split_generic_type_text(entry, generic)) {
      f.parameterized_constraints.emplace_back(std::move(split->base), std::move(split->args));
    }
  }
  f.name_position = position_of(g.params, 0, [&](const AnnotationType& t) { return t.is_simple(generic); });
  if (g.defclass_parent) {
    const std::string& parent = *g.defclass_parent;
    f.parent_generic = parent;
    f.parent_position = position_of(g.params, 0, [&](const AnnotationType& t) {
      return t.is_simple(parent) || is_backtick_of(t, parent);
    });
  }
  for (const std::string& constraint : f.constraint_names) {
    if (auto it = index_value_types.find(constraint); it != index_value_types.end()) {
      f.element_type = it->second;
      break;
    }
  }
  const auto has_backtick = [](const AnnotationType& t) { return contains_backtick(t); };
  f.first_name_position = position_of(g.params, 0, has_backtick);
  if (f.first_name_position) f.name_positions.push_back(*f.first_name_position);
  for (const OverloadSig& overload : g.overloads) {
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

}  // namespace

DefclassIndex discover_defclass_classes(const DefclassInput& input) {
  DefclassIndex index;
  std::unordered_map<std::string, AnnotationType> index_value_types;
  for_each_class(input, [&](const ClassView& c) {
    const auto field = std::find_if(c.fields.begin(), c.fields.end(),
                                    [](const FieldDoc& f) { return f.name == "[string]" || f.name == "[number]"; });
    if (field != c.fields.end()) index_value_types.insert_or_assign(c.name, field->typ);
  });
  for_each_global(input, [&](const ExternalGlobal& g) {
    if (!g.defclass) return;
    auto path = g.full_path();
    if (!path) return;
    index.defclass_functions.insert_or_assign(std::move(*path), defclass_function(g, *g.defclass, index_value_types));
  });
  for_each_class(input, [&](const ClassView& c) {
    index.constructor_names.insert(c.constructor_methods.begin(), c.constructor_methods.end());
  });
  // Only constructor bodies read the returns.
  if (!index.constructor_names.empty()) {
    index.function_returns.reserve(input.stub_index.returns.size() + input.globals.size());
    for (const StubFunctionReturns& r : input.stub_index.returns) index.function_returns.insert_or_assign(r.path, r.returns);
    for (const ExternalGlobal* g : input.globals) {
      if (g->types.empty()) continue;
      if (auto path = g->full_path()) index.function_returns.insert_or_assign(std::move(*path), g->types);
    }
  }
  index.name_param_by_path = collect_name_param_by_path(input.stub_index, input.globals);
  index.class_field_types.reserve(input.stub_index.classes.size() + input.classes.size());
  for_each_class(input, [&](const ClassView& c) {
    // One lookup per class; a class without a concrete field gets no entry.
    std::unordered_map<std::string, AnnotationType>* fields = nullptr;
    for (const FieldDoc& field : c.fields) {
      if (field.typ.is_simple("any")) continue;
      if (!fields) fields = &index.class_field_types[c.name];
      fields->insert_or_assign(field.name, field.typ);
    }
  });
  for_each_class(input, [&](const ClassView& c) {
    if (c.parents.empty()) return;
    auto& parents = index.class_parents[c.name];
    parents.insert(parents.end(), c.parents.begin(), c.parents.end());
  });
  index.event_generators = collect_event_generators(input.stub_index, input.globals);
  if (!index.event_generators.empty()) {
    for_each_class(input, [&](const ClassView& c) { index.known_class_names.insert(c.name); });
  }
  return index;
}

}  // namespace orvane::engine::annotations
