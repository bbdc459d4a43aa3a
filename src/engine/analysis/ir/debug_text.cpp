// Debug text of the analysis records: one writer per record type, composed by overloads.
#include "engine/analysis/ir/debug_text.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "core/value_type.hpp"
#include "engine/annotations/annotation_debug.hpp"

namespace orvane::engine::analysis::ir {

namespace {

// One writer per value type; records list their fields through `Record`.
std::string text(bool v) { return v ? "true" : "false"; }
// An argument of type int or std::uint8_t fits the bool, 64-bit and 32-bit overloads equally well,
// so the call is ambiguous and does not compile. A record field of another integer width needs its
// own overload or a cast.
std::string text(std::uint64_t v) { return std::to_string(v); }
std::string text(std::uint32_t v) { return std::to_string(v); }
// Callers must hand over a real std::string. A string literal would pick the bool overload and
// print true, because pointer to bool is a standard conversion and beats the user-defined one to
// std::string. A std::string_view does not convert implicitly, hence the std::string(...) wraps
// below.
std::string text(const std::string& v) { return core::debug_quote(v); }
std::string text(const core::ValueType& v) { return core::to_debug_string(v); }
std::string text(const annotations::AnnotationType& v) { return annotations::to_debug_string(v); }
// The id writers keep the type's name in the text, so a scope and a symbol that both hold 7 stay
// apart as ScopeIndex(7) and SymbolIndex(7).
std::string text(ScopeIndex id) { return "ScopeIndex(" + std::to_string(id.value()) + ")"; }
std::string text(SymbolIndex id) { return "SymbolIndex(" + std::to_string(id.value()) + ")"; }
std::string text(FunctionIndex id) { return "FunctionIndex(" + std::to_string(id.value()) + ")"; }
std::string text(core::NodeId id) { return "NodeId(" + std::to_string(id.value()) + ")"; }
// The set prints as its raw bits in decimal, not as a list of members: bits of 5 give
// FlavorSet(5).
std::string text(core::FlavorSet v) { return "FlavorSet(" + std::to_string(v.bits()) + ")"; }

// The container writers are declared here because the record writers below call them, and defined
// after those writers because their bodies must see every element overload. Argument-dependent
// lookup would not help: it searches the element type's namespaces, such as core, and not this
// unnamed one.
template <class T>
std::string text(const std::optional<T>& v);
template <class T>
std::string text(const std::vector<T>& v);
template <class A, class B>
std::string text(const std::pair<A, B>& v);
// Boxed members read as the optional or list they stand for.
template <class T>
std::string text(const core::BoxedOptional<T>& v);
template <class T>
std::string text(const core::BoxedVector<T>& v);
std::string text(const annotations::OptionalTextList& v);
std::string text(const model::FlagList& v);

// Builds one record's text by chaining: Record("R").field("a", "1").field("b", "2").done() gives R
// { a: 1, b: 2 }. Fields appear in call order, so moving a field call changes the dump. The chain
// may run on a temporary, which lives until the full expression ends.
class Record {
 public:
  explicit Record(std::string_view name) : out_(name) { out_ += " { "; }
  // `value` is the field's rendered text.
  Record& field(std::string_view name, const std::string& value) {
    // The separator goes in front of a field rather than behind it, so the last field leaves no
    // trailing comma to remove.
    if (!first_) out_ += ", ";
    first_ = false;
    out_ += name;
    out_ += ": ";
    out_ += value;
    return *this;
  }
  // Moves the buffer out and appends to it, so the record is spent afterwards and done() is the
  // last call of a chain.
  std::string done() { return std::move(out_) + " }"; }

 private:
  std::string out_;
  bool first_ = true;
};

// Two alternatives are handled: what is not UtilityParams is taken as UtilityReturns. A third
// alternative would still compile here, but std::get would throw std::bad_variant_access when it
// turned up.
std::string text(const annotations::UtilityReference& v) {
  if (const auto* p = std::get_if<annotations::UtilityParams>(&v)) return "Params(" + text(p->generic) + ")";
  const auto& r = std::get<annotations::UtilityReturns>(v);
  return "Return(" + text(r.generic) + ", " + text(r.index) + ")";
}

std::string text(const core::GuardCondition& v) {
  // There is no default case, so a compiler that warns about unhandled enumerators points here
  // when a kind is added. The ? after the switch is what such a value prints until it gets a case;
  // the enum writers below work the same way.
  switch (v.kind()) {
    case core::GuardCondition::Kind::Truthy: return "Truthy";
    case core::GuardCondition::Kind::Falsy: return "Falsy";
    case core::GuardCondition::Kind::NonNil: return "NonNil";
    case core::GuardCondition::Kind::Nil: return "Nil";
    // The two type tests carry a type name and print it quoted in parentheses; the other four
    // kinds print as a bare word.
    case core::GuardCondition::Kind::TypeIs: return "TypeIs(" + text(std::string(v.type_name())) + ")";
    case core::GuardCondition::Kind::TypeIsNot: return "TypeIsNot(" + text(std::string(v.type_name())) + ")";
  }
  return "?";
}
std::string text(const core::GuardFact& v) {
  return Record("GuardFact").field("param", text(std::string(v.param))).field("chain", text(v.chain.vector())).field("kind", text(v.kind)).done();
}
std::string text(const core::InferredGuard& v) {
  return Record("InferredGuard").field("when_true", text(v.when_true)).field("when_false", text(v.when_false)).done();
}

std::string text(core::SecretArgPolicy v) {
  switch (v) {
    case core::SecretArgPolicy::NotAllowed: return "NotAllowed";
    case core::SecretArgPolicy::AllowedWhenUntainted: return "AllowedWhenUntainted";
    case core::SecretArgPolicy::AllowedWhenTainted: return "AllowedWhenTainted";
  }
  return "?";
}
std::string text(core::SecretGuardKind v) {
  switch (v) {
    case core::SecretGuardKind::IsSecret: return "IsSecret";
    case core::SecretGuardKind::Accessible: return "Accessible";
    case core::SecretGuardKind::AnySecret: return "AnySecret";
  }
  return "?";
}
std::string text(core::SecretFailure v) {
  switch (v) {
    case core::SecretFailure::ReturnNothing: return "ReturnNothing";
    case core::SecretFailure::ReturnWithError: return "ReturnWithError";
    case core::SecretFailure::Error: return "Error";
  }
  return "?";
}
std::string text(const core::SecretPredicate& v) {
  return Record("SecretPredicate").field("name", text(v.name)).field("doc", text(v.doc)).done();
}
std::string text(const core::SecretArgs& v) {
  return Record("SecretArgs").field("policy", text(v.policy)).field("params", text(v.params)).done();
}
std::string text(const core::SecretGuard& v) {
  return Record("SecretGuard").field("param", text(v.param)).field("kind", text(v.kind)).done();
}
std::string text(const core::SecretExemption& v) {
  return Record("SecretExemption").field("param", text(v.param)).field("values", text(v.values)).done();
}
std::string text(const core::SecretArgBinding& v) {
  return Record("SecretArgBinding").field("guard_param", text(v.guard_param)).field("callee_params", text(v.callee_params)).done();
}
std::string text(const core::SecretClears& v) {
  return Record("SecretClears")
      .field("predicates", text(v.predicates))
      .field("all", text(v.all))
      .field("bindings", text(v.bindings))
      .field("equals", text(v.equals))
      .done();
}
std::string text(const core::SecretRestrictionGuard& v) {
  return Record("SecretRestrictionGuard").field("restriction", text(v.restriction)).field("equals", text(v.equals)).done();
}
std::string text(const core::SecretSatisfies& v) {
  return Record("SecretSatisfies").field("precondition", text(v.precondition)).field("bindings", text(v.bindings)).done();
}
std::string text(const core::SecretPrecondition& v) {
  return Record("SecretPrecondition").field("name", text(v.name)).field("failure", text(v.failure)).field("doc", text(v.doc)).done();
}
// A member of the struct reaches the dump through its line here, so a new member needs a new field
// call at its declared place.
std::string text(const core::SecretMeta& v) {
  return Record("SecretMeta")
      .field("when", text(v.when))
      .field("args", text(v.args))
      .field("aspects", text(v.aspects))
      .field("guard", text(v.guard))
      .field("unless", text(v.unless))
      .field("clears", text(v.clears))
      .field("restriction_guard", text(v.restriction_guard))
      .field("satisfies", text(v.satisfies))
      .field("preconditions", text(v.preconditions))
      .done();
}
std::string text(const core::SecretMetaBox& v) { return v ? "Some(" + text(*v) + ")" : "None"; }

// A held annotation type prints bare, without the Some(...) that optionals get. When the box
// yields no AnnotationType the text is None.
std::string text(const core::AnnotationTypeBox& v) {
  if (const auto* a = v.get<annotations::AnnotationType>()) return text(*a);
  return "None";
}
std::string text(const core::ResolvedOverloadParam& v) {
  return Record("ResolvedOverloadParam").field("name", text(v.name)).field("typ", text(v.typ)).field("optional", text(v.optional)).done();
}
std::string text(const core::ResolvedOverload& v) {
  return Record("ResolvedOverload")
      .field("params", text(v.params))
      .field("returns", text(v.returns))
      .field("returns_raw", text(v.returns_raw))
      .field("is_return_only", text(v.is_return_only))
      .field("description", text(v.description))
      .field("has_vararg_tail", text(v.has_vararg_tail))
      .field("is_vararg", text(v.is_vararg))
      .field("returns_self_type_args", text(v.returns_self_type_args))
      .done();
}

// These small records print as positional tuples without type or field names, so the order of the
// members is the one clue to their meaning. A generic T without a constraint reads ("T", None).
std::string text(const GenericParam& v) { return "(" + text(v.name) + ", " + text(v.constraint) + ")"; }
std::string text(const GenericConstraintText& v) { return "(" + text(v.name) + ", " + text(v.constraint) + ")"; }
std::string text(const BuildsField& v) { return "(" + text(v.param) + ", " + text(v.type) + ", " + text(v.flag) + ")"; }
std::string text(const TypeNarrows& v) { return "(" + text(v.subject) + ", " + text(v.class_name) + ")"; }
std::string text(const EventParams& v) { return "(" + text(v.family) + ", " + text(v.position) + ")"; }
std::string text(const RequiresConstraint& v) { return "(" + text(v.type_param) + ", " + text(v.constraint) + ")"; }
// Forwards to the public writer, so that a DefNode can also be rendered as a field or as an
// element of a container, which look for an overload called text.
std::string text(const DefNode& v) { return debug_text(v); }

// A map as {k: v}, sorted by key.
template <class Map>
std::string map_text(const Map& map) {
  // The keys are copied out and sorted so that the text does not depend on the map's own iteration
  // order, which for a hash map may differ between builds. The key type therefore needs operator<
  // as well as a text overload. An empty map gives {}.
  std::vector<typename Map::key_type> keys;
  for (const auto& entry : map) keys.push_back(entry.first);
  std::sort(keys.begin(), keys.end());
  std::string out = "{";
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (i) out += ", ";
    out += text(keys[i]) + ": " + text(map.at(keys[i]));
  }
  return out + "}";
}

// This template is not among the forward declarations above, so the record writers before this
// point cannot render an OptionalBox. The container templates below and the public writers can.
template <class T>
std::string text(const model::OptionalBox<T>& v) {
  return v ? "Some(" + text(*v) + ")" : "None";
}
template <class T>
std::string text(const std::optional<T>& v) {
  // Nesting stays visible: an optional that holds an empty optional prints Some(None), while an
  // empty outer one prints None.
  return v ? "Some(" + text(*v) + ")" : "None";
}
template <class T>
std::string text(const std::vector<T>& v) {
  std::string out = "[";
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (i) out += ", ";
    // Indexing a const std::vector<bool> does not give a reference to a stored element. The cast
    // turns whatever it gives into a const bool&, so the bool overload is chosen; for other
    // element types it changes nothing.
    out += text(static_cast<const T&>(v[i]));
  }
  return out + "]";
}
template <class T>
std::string text(const core::BoxedOptional<T>& v) {
  return v ? "Some(" + text(*v) + ")" : "None";
}
template <class T>
std::string text(const core::BoxedVector<T>& v) {
  return text(v.vector());
}
std::string text(const annotations::OptionalTextList& v) { return text(v.vector()); }
std::string text(const model::FlagList& v) { return text(v.to_vector()); }
template <class A, class B>
std::string text(const std::pair<A, B>& v) {
  return "(" + text(v.first) + ", " + text(v.second) + ")";
}

}  // namespace

std::string debug_text(const DefNode& def) {
  return Record("DefNode").field("start", text(def.start)).field("end", text(def.end)).field("node_id", text(def.node_id)).done();
}

// The kinds are told apart by which accessor returns a pointer, tried in turn, and the one left
// over is the file's return value. A plain symbol x gives Name("x"). A new kind of name would be
// printed as FileReturn until it is tested for here.
std::string debug_text(const SymbolName& name) {
  if (const std::string* t = name.text()) return "Name(" + core::debug_quote(*t) + ")";
  if (const auto* r = name.function_ret()) return "FunctionRet(" + text(r->function) + ", " + text(r->index) + ")";
  return "FileReturn";
}

// Each line picks its writer by the member's type, so changing a type in Function can change its
// text or stop this from compiling without an edit here. return_projections goes through map_text
// by name because no text overload takes a map. A member added to Function stays out of the dump
// until it is listed.
std::string debug_text(const Function& f) {
  return Record("Function")
      .field("def_node", text(f.def_node))
      .field("scope", text(f.scope))
      .field("args", text(f.args))
      .field("rets", text(f.rets))
      .field("return_annotations", text(f.return_annotations))
      .field("return_annotations_raw", text(f.return_annotations_raw))
      .field("return_labels", text(f.return_labels))
      .field("return_descriptions", text(f.return_descriptions))
      .field("overloads", text(f.overloads))
      .field("doc", text(f.doc))
      .field("deprecated", text(f.deprecated))
      .field("deprecated_message", text(f.deprecated_message))
      .field("nodiscard", text(f.nodiscard))
      .field("noreturn", text(f.noreturn))
      .field("generics", text(f.generics))
      .field("generic_constraints_raw", text(f.generic_constraints_raw))
      .field("param_annotations", text(f.param_annotations))
      .field("param_descriptions", text(f.param_descriptions))
      .field("defclass", text(f.defclass))
      .field("defclass_parent", text(f.defclass_parent))
      .field("is_vararg", text(f.is_vararg))
      .field("vararg_annotation", text(f.vararg_annotation))
      .field("vararg_description", text(f.vararg_description))
      .field("param_optional", text(f.param_optional))
      .field("returns_self", text(f.returns_self))
      .field("explicit_void_return", text(f.explicit_void_return))
      .field("implicit_nil_return", text(f.implicit_nil_return))
      .field("constructor", text(f.constructor))
      .field("builds_field", text(f.builds_field))
      .field("built_name", text(f.built_name))
      .field("built_extends", text(f.built_extends))
      .field("returns_built", text(f.returns_built))
      .field("returns_built_parent", text(f.returns_built_parent))
      .field("type_narrows", text(f.type_narrows))
      .field("type_narrows_class", text(f.type_narrows_class))
      .field("has_vararg_return", text(f.has_vararg_return))
      .field("see", text(f.see))
      .field("flavors", text(f.flavors))
      .field("flavor_guard", text(f.flavor_guard))
      .field("return_projections", map_text(f.return_projections))
      .field("vararg_projection", text(f.vararg_projection))
      .field("event_params", text(f.event_params))
      .field("narrows_arg", text(f.narrows_arg))
      .field("stores_into", text(f.stores_into))
      .field("requires_constraints", text(f.requires_constraints))
      .field("returns_self_type_args", text(f.returns_self_type_args))
      .field("returns_class_name", text(f.returns_class_name))
      .field("returns_enum", text(f.returns_enum))
      .field("secret", text(f.secret))
      .field("inferred_guard", text(f.inferred_guard))
      .done();
}

}  // namespace orvane::engine::analysis::ir
