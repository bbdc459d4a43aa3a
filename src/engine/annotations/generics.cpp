// Generic substitution, `self` replacement, the params<F>/returns<F> forms and the expansion stack.
#include "engine/annotations/generics.hpp"

#include <algorithm>

#include "engine/annotations/deep_call.hpp"
#include "engine/annotations/text_scan.hpp"
#include "engine/annotations/type_rebuild.hpp"

namespace orvane::engine::annotations {

namespace {

// Index of the first name equal to `text`.
std::optional<std::size_t> generic_index(std::span<const std::string> names, std::string_view text) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == text) return i;
  }
  return std::nullopt;
}

// Replaces names in a single pass: a bound type is returned as it is and not searched again, so
// binding T to a type that itself mentions T does not loop.
AnnotationType substitute(const AnnotationType& t, std::span<const std::string> names,
                          std::span<const AnnotationType> bindings) {
  return detail::deep_call([&]() -> AnnotationType {
    auto bound = [&](std::string_view text) -> const AnnotationType* {
      auto i = generic_index(names, text);
      // bindings may be shorter than names; a name without a counterpart counts as unbound and
      // stays.
      return i && *i < bindings.size() ? &bindings[*i] : nullptr;
    };
    if (const auto* s = t.as<ty::Simple>()) {
      if (const AnnotationType* b = bound(s->text)) return *b;
      return t;
    }
    if (const auto* k = t.as<ty::KeyOf>()) {
      if (const AnnotationType* b = bound(k->name)) {
        // KeyOf holds a name rather than a type, so only a Simple binding can take its place. With
        // any other binding the node is returned unchanged.
        if (const std::string* text = b->simple_text()) return ty::KeyOf{*text};
      }
      return t;
    }
    AnnotationType out = detail::rebuild_children(t, [&](const AnnotationType& c) { return substitute(c, names, bindings); });
    // The name of an IndexedAccess is a plain string that the child rebuild does not substitute,
    // so it is patched afterwards: with T bound to Foo, an access on T becomes one on Foo.
    if (auto* ia = out.as<ty::IndexedAccess>()) {
      if (const AnnotationType* b = bound(ia->name)) {
        if (const std::string* text = b->simple_text()) ia->name = *text;
      }
    }
    return out;
  });
}

AnnotationType replace_self_rec(const AnnotationType& t, const AnnotationType& repl) {
  return detail::deep_call([&]() -> AnnotationType {
    // The replacement is put in without being searched, so a replacement that contains `self` does
    // not recurse.
    if (t.is_simple("self")) return repl;
    if (t.kind() == AnnotationKind::Simple || t.kind() == AnnotationKind::KeyOf) return t;
    AnnotationType out = detail::rebuild_children(t, [&](const AnnotationType& c) { return replace_self_rec(c, repl); });
    if (auto* ia = out.as<ty::IndexedAccess>()) {
      if (ia->name == "self") {
        if (const std::string* text = repl.simple_text()) {
          ia->name = *text;
        } else if (const auto* p = repl.as<ty::Parameterized>()) {
          // Only the name fits here, so for a replacement `Box<number>` the access is on Box and
          // the arguments are lost. Other non-simple replacements leave `self` standing.
          ia->name = p->name;
        }
      }
    }
    return out;
  });
}

// Position (counting parameters other than "...") of the first parameter typed exactly Simple(name).
std::optional<std::size_t> parameter_typed(std::span<const ParamInfo> params, std::string_view name) {
  // Not an index into params: with parameters a, "..." and b, a match on b gives 1.
  std::size_t pos = 0;
  for (const ParamInfo& p : params) {
    if (p.name == "...") continue;
    if (p.typ.is_simple(name)) return pos;
    ++pos;
  }
  return std::nullopt;
}

}  // namespace

bool is_generic_name(std::span<const GenericDecl> generics, std::string_view name) {
  return std::any_of(generics.begin(), generics.end(), [&](const GenericDecl& g) { return g.name == name; });
}

bool generic_stack_push(GenericExpansionStack& stack, std::string_view name, std::span<const AnnotationType> args) {
  // Popping does not lower accepted, so it counts the sibling expansions too: push A, push B, pop
  // B, push C gives 3 with two frames open. Only a push on an empty stack starts the count again.
  if (stack.frames.empty()) stack.accepted = 0;
  if (stack.frames.size() >= MAX_GENERIC_EXPANSIONS || stack.accepted >= MAX_ACCEPTED_EXPANSIONS) return false;
  for (const GenericFrame& f : stack.frames) {
    // The four-iterator equal also compares lengths. The same name with other arguments is
    // allowed, so `Box<Box<number>>` can open Box twice.
    if (f.name == name && std::equal(f.args.begin(), f.args.end(), args.begin(), args.end())) return false;
  }
  stack.frames.push_back({std::string(name), std::vector<AnnotationType>(args.begin(), args.end())});
  ++stack.accepted;
  return true;
}

// Call this only after a push that returned true. A pop after a refused push would remove the
// frame of an enclosing expansion.
void generic_stack_pop(GenericExpansionStack& stack) {
  if (!stack.frames.empty()) stack.frames.pop_back();
}

AnnotationType substitute_annotation_generics(const AnnotationType& type, std::span<const std::string> names,
                                              std::span<const AnnotationType> bindings) {
  return substitute(type, names, bindings);
}

AnnotationType replace_self(const AnnotationType& type, const AnnotationType& replacement) {
  return replace_self_rec(type, replacement);
}

// Finds `params<F>`, `returns<F>` or `returns<F, n>` where F is one of names. A union is searched
// member by member, nested unions included, and the first hit wins.
std::optional<UtilityReference> find_utility_reference(const AnnotationType& type,
                                                       std::span<const std::string> names) {
  if (const auto* u = type.as<ty::Union>()) {
    for (const AnnotationType& m : u->members) {
      if (auto r = find_utility_reference(m, names)) return r;
    }
    return std::nullopt;
  }
  const auto* p = type.as<ty::Parameterized>();
  if (!p || p->args.empty() || p->args.size() > 2) return std::nullopt;
  const std::string* g = p->args[0].simple_text();
  if (!g || !generic_index(names, *g)) return std::nullopt;
  if (p->name == "returns") {
    if (p->args.size() == 1) return UtilityReturns{*g, std::nullopt};
    // The index stays text: `returns<F, 2>` gives "2", with no check here that it is a number.
    if (const std::string* n = p->args[1].simple_text()) return UtilityReturns{*g, *n};
    return std::nullopt;
  }
  if (p->name == "params" && p->args.size() == 1) return UtilityParams{*g};
  return std::nullopt;
}

bool is_params_or_returns(const AnnotationType& type, std::span<const GenericDecl> generics) {
  const auto* p = type.as<ty::Parameterized>();
  // Exactly one argument, so `returns<F, 2>` is false here although find_utility_reference accepts
  // it.
  if (!p || (p->name != "params" && p->name != "returns") || p->args.size() != 1) return false;
  const std::string* g = p->args[0].simple_text();
  return g && is_generic_name(generics, *g);
}

std::optional<std::pair<std::string, std::size_t>> expand_params_utility(const AnnotationType& type,
                                                                        std::span<const ParamInfo> params,
                                                                        std::span<const std::string> names) {
  const auto* p = type.as<ty::Parameterized>();
  if (!p || p->name != "params" || p->args.size() != 1) return std::nullopt;
  const std::string* x = p->args[0].simple_text();
  // The reverse of find_utility_reference: X must not be a generic in scope. For `params<Handler>`
  // and parameters (id: number, cb: Handler) the result is (Handler, 1).
  if (!x || generic_index(names, *x)) return std::nullopt;
  auto pos = parameter_typed(params, *x);
  if (!pos) return std::nullopt;
  return std::make_pair(*x, *pos);
}

std::optional<std::pair<std::string, std::size_t>> lookup_generic_binding(
    const AnnotationType& type, std::span<const GenericDecl> generics, std::span<const ParamInfo> params,
    const std::unordered_set<std::string>& name_set) {
  const std::string* g = type.simple_text();
  if (!g) return std::nullopt;
  auto decl = std::find_if(generics.begin(), generics.end(), [&](const GenericDecl& d) { return d.name == *g; });
  if (decl == generics.end() || !decl->constraint) return std::nullopt;
  // The constraint must be one of the names in name_set. With G constrained to Frame, Frame in the
  // set and parameters (a: string, b: G), the type G gives (Frame, 1).
  if (name_set.empty() || !name_set.contains(*decl->constraint) || params.empty()) return std::nullopt;
  auto pos = parameter_typed(params, *g);
  if (!pos) return std::nullopt;
  return std::make_pair(*decl->constraint, *pos);
}

void collect_string_literals(const AnnotationType& type, std::vector<std::string>& out) {
  const AnnotationType* t = &type;
  while (const auto* nn = t->as<ty::NonNil>()) t = &*nn->inner;
  if (const auto* u = t->as<ty::Union>()) {
    for (const AnnotationType& m : u->members) {
      const AnnotationType* mt = &m;
      while (const auto* nn = mt->as<ty::NonNil>()) mt = &*nn->inner;
      // Only members that are Simple once NonNil is peeled off are followed, so a union nested in
      // a member adds nothing.
      if (mt->kind() == AnnotationKind::Simple) collect_string_literals(*mt, out);
    }
    return;
  }
  const std::string* s = t->simple_text();
  if (!s || s->empty()) return;
  char q = s->front();
  // Plain type names have no quotes and are skipped. Literals are appended to what out already
  // holds, in order and with duplicates.
  if (!text::is_quote(q) || s->back() != q) return;
  out.emplace_back(text::strip_quote_characters(*s));
}

}  // namespace orvane::engine::annotations
