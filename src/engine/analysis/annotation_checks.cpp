// Checking annotation types against the file's and the store's names.
#include "engine/analysis/annotation_checks.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "engine/analysis/type_relation.hpp"
#include "engine/annotations/text_scan.hpp"
#include "engine/annotations/value_type_conversion.hpp"
#include "engine/diagnostic_codes/codes.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis {

using annotations::AnnotationType;
using annotations::GenericDecl;
using core::TypeKind;
using core::ValueType;
namespace ty = annotations::ty;

namespace {

// Walks an annotation type tree and appends diagnostics for undefined names, malformed projections
// and arguments that break a generic constraint. ProblemWalk sends each node to the visit overload
// for its kind; names end in check_name, while parameterized types may also go through the
// projection or constraint checks. The constraint check turns both sides into value types with
// constraint_type_of_annotation, which also stands alone as an entry point. Diagnostics all carry
// the one range the caller gave, not the position of the nested part. The data must have a store,
// since the walk fetches it on construction.
constexpr std::array<std::string_view, 19> BUILTIN_NAMES{
    "nil",  "fun",   "any",    "...",    "bool",    "self",    "void",    "true",     "table",   "false",
    "built", "number", "string", "thread", "boolean", "integer", "unknown", "function", "userdata"};

template <class V>
bool has_key(const StringMap<V>& map, std::string_view name) {
  return !map.empty() && map.contains(name);
}

// The result points into the map, so it is good only while that entry stays in place; null means
// the name is absent.
template <class V>
const V* find_named(const StringMap<V>& map, std::string_view name) {
  if (map.empty()) return nullptr;
  auto it = map.find(name);
  return it == map.end() ? nullptr : &it->second;
}

// Both ends must be the same quote character: "ok" in matching quotes passes, while a text opened
// with a double quote and closed with a single one is treated as a plain name.
bool is_quoted(std::string_view name) {
  return !name.empty() && annotations::text::is_quote(name.front()) && name.back() == name.front();
}

// Holds references to the data, the store and the output list and a span over the generics, so a
// walk must not outlive the call that created it.
class ProblemWalk {
 public:
  ProblemWalk(const AnalysisData& data, std::span<const GenericDecl> generics, TextSize start, TextSize end,
              std::vector<diagnostic_codes::Diagnostic>& out)
      : data_(data), store_(data.store()), generics_(generics), start_(start), end_(end), out_(out) {}

  void walk(const AnnotationType& type) {
    // Every nested node comes back through here, so the stack guard covers the full depth of the
    // annotation. An overload that called visit directly on a child would bypass it.
    platform::grow_stack([&] { type.visit([&](const auto& v) { visit(v); }); });
  }

 private:
  void report(const diagnostic_codes::DiagnosticCode& code, std::string message) {
    diagnostic_codes::push_diagnostic(code, out_, std::move(message), start_, end_);
  }

  void visit(const ty::Simple& s) { check_name(s.text); }
  void visit(const ty::Union& u) { walk_all(u.members); }
  void visit(const ty::Intersection& u) { walk_all(u.members); }
  void visit(const ty::Array& a) { walk(*a.inner); }
  void visit(const ty::Backtick& b) { walk(*b.inner); }
  void visit(const ty::NonNil& n) { walk(*n.inner); }
  void visit(const ty::Fun& f) {
    for (const annotations::ParamInfo& p : f.params) walk(p.typ);
    walk_all(f.returns);
  }
  void visit(const ty::TableLiteral& t) {
    for (const annotations::TableEntry& e : t.entries) walk(e.typ);
  }
  void visit(const ty::Tuple& t) {
    for (const annotations::TuplePosition& p : t.positions) walk(p.typ);
  }
  void visit(const ty::VarArgs& v) {
    // `...T` with a variadic generic "...T" in scope.
    if (const std::string* name = v.inner->simple_text(); name && is_generic_name(generics_, "..." + *name)) return;
    // With a generic declared as "...T", the annotation ...T has already returned above; otherwise
    // T would be looked up without its dots and reported. Something like ...string gets here and
    // has string checked.
    walk(*v.inner);
  }
  void visit(const ty::IndexedAccess& a) {
    // The key is walked whether or not the name is a generic, so problems in both parts are
    // reported.
    if (!is_generic_name(generics_, a.name)) check_name(a.name);
    walk(*a.key);
  }
  void visit(const ty::KeyOf& k) {
    // Stricter than check_name: apart from self and generics only a class will do, so a name known
    // merely as an alias is reported here.
    if (k.name == "self" || is_generic_name(generics_, k.name) || data_.classes.get(k.name) ||
        has_key(store_.classes, k.name))
      return;
    report(diagnostic_codes::codes::UNDEFINED_DOC_NAME, "undefined type '" + k.name + "' in `keyof`");
  }
  void visit(const ty::Parameterized& p) {
    // The special forms must be handled before check_name, which would otherwise look up
    // expression, secret, params or returns as type names.
    if (p.name == "expression") {
      walk_all(p.args);
      return;
    }
    if (p.name == "secret") {
      if (p.args.size() != 1)
        report(diagnostic_codes::codes::MALFORMED_ANNOTATION, "secret<...> expects exactly one type argument");
      // The arguments are walked even after a wrong count, so secret<A, B> can yield the count
      // problem and an undefined name as well.
      walk_all(p.args);
      return;
    }
    if (p.name == "params" || p.name == "returns") {
      check_projection(p);
      return;
    }
    check_name(p.name);
    walk_all(p.args);
    check_constraints(p);
  }

  void walk_all(const std::vector<AnnotationType>& types) {
    for (const AnnotationType& t : types) walk(t);
  }

  // Generic names and constraint texts in scope, built-in names, unparsed signatures.
  bool written_known(std::string_view n) const {
    for (const GenericDecl& g : generics_) {
      // A constraint matches as whole text: with T constrained to Foo, both T and Foo are accepted
      // here without a declaration lookup.
      if (g.name == n || (g.constraint && *g.constraint == n)) return true;
    }
    if (std::find(BUILTIN_NAMES.begin(), BUILTIN_NAMES.end(), n) != BUILTIN_NAMES.end()) return true;
    return n.size() >= 4 && n.starts_with("fun(");
  }

  // Literals, declared names of the file and the store, and comma lists.
  bool declared_known(std::string_view n) const {
    if (is_quoted(n) || annotations::is_numeric_literal(n)) return true;
    if (data_.classes.get(n) || data_.aliases.get(n) || has_key(data_.parameterized_aliases, n) ||
        has_key(data_.tuple_form_aliases, n))
      return true;
    if (has_key(store_.classes, n) || has_key(store_.aliases, n) || has_key(store_.parameterized_aliases, n) ||
        has_key(store_.tuple_form_aliases, n))
      return true;
    return n.find(',') != std::string_view::npos;
  }

  void check_name(std::string_view n) {
    if (written_known(n)) return;
    // `built:Name` names the built class: the rest is what is checked.
    while (n.size() >= 6 && n.starts_with("built:")) {
      n.remove_prefix(6);
      // Stripping can expose a built-in or generic, so built:string passes here. The loop also
      // takes off repeated prefixes, and a later report names only what is left: built:Foo is
      // reported as Foo.
      if (written_known(n)) return;
    }
    if (!declared_known(n)) report(diagnostic_codes::codes::UNDEFINED_DOC_NAME, "undefined type '" + std::string(n) + "'");
  }

  void check_projection(const ty::Parameterized& p) {
    const std::size_t k = p.args.size();
    const std::string* first = k > 0 ? p.args[0].simple_text() : nullptr;
    const bool names_generic = first && is_generic_name(generics_, *first);
    if (p.name == "returns") {
      // Accepts returns<F> and returns<F, name> when F is a declared generic. The second argument
      // need only be a simple name; whether F has such a parameter is not looked up.
      if (names_generic && (k == 1 || (k == 2 && p.args[1].simple_text()))) return;
      report(diagnostic_codes::codes::MALFORMED_ANNOTATION,
             "returns<...> projection expects a declared @generic as first arg and an optional param name as second");
      return;
    }
    // Unlike returns, params also takes an event type registered in the store, but no second
    // argument.
    if (k == 1 && (names_generic || (first && has_key(store_.event_types, *first)))) return;
    report(diagnostic_codes::codes::MALFORMED_ANNOTATION,
           "params<...> projection expects exactly one type-argument that names a declared @generic or a "
           "registered event type");
  }

  void check_constraints(const ty::Parameterized& p) {
    // The file's entries win over the store's. Both lookups must succeed: the constraints give the
    // bounds, the alias the parameter names for the message.
    const ParameterizedAlias* alias = find_named(data_.parameterized_aliases, p.name);
    if (!alias) alias = find_named(store_.parameterized_aliases, p.name);
    const AliasConstraints* constraints = find_named(data_.alias_generic_constraints, p.name);
    if (!constraints) constraints = find_named(store_.alias_generic_constraints, p.name);
    if (!alias || !constraints) return;
    // Only positions present on both sides are compared: two constraints and one argument give one
    // comparison, and a wrong argument count is not reported here.
    const std::size_t n = std::min(constraints->size(), p.args.size());
    for (std::size_t i = 0; i < n; ++i) {
      const std::optional<AliasConstraint>& constraint = (*constraints)[i];
      if (!constraint) continue;
      const std::optional<ValueType> arg = constraint_type_of_annotation(data_, p.args[i], generics_);
      // An argument or bound without a value type cannot be judged, so it is skipped rather than
      // reported as a mismatch.
      if (!arg) continue;
      const std::optional<ValueType> bound = constraint_type_of_annotation(data_, constraint->type, generics_);
      if (!bound) continue;
      // Nil is taken out first, so string|nil meets a string constraint. An argument that is
      // nothing but nil leaves no value to compare and counts as a mismatch whatever the bound.
      const ValueType value = arg->without_nil();
      const bool nothing = value.is(TypeKind::Nil) || value.is_empty_union();
      if (!nothing && (value.is_assignable_to(*bound) || is_subtype(data_, {}, value, *bound))) continue;
      const std::string param = i < alias->params.size() ? alias->params[i] : "?";
      report(diagnostic_codes::codes::GENERIC_CONSTRAINT_MISMATCH, "type `" + p.args[i].to_text() +
                                                                  "` does not satisfy constraint `" +
                                                                  constraint->text + "` on generic `" + param + "`");
    }
  }

  const AnalysisData& data_;
  const PreResolvedGlobals& store_;
  std::span<const GenericDecl> generics_;
  TextSize start_;
  TextSize end_;
  std::vector<diagnostic_codes::Diagnostic>& out_;
};

// Integer becomes number, so a constraint cannot tell the two apart. Known names without an entry,
// such as void and self, give no type and go on to the class and alias lookups.
std::optional<ValueType> builtin_constraint_type(std::string_view n) {
  if (n == "any" || n == "unknown") return ValueType::any();
  if (n == "nil") return ValueType::nil();
  if (n == "bool" || n == "boolean") return ValueType::boolean();
  if (n == "true" || n == "false") return ValueType::boolean_literal(n == "true");
  if (n == "number" || n == "integer") return ValueType::number();
  if (n == "string") return ValueType::string();
  if (n == "fun" || n == "function") return ValueType::function();
  if (n == "table") return ValueType::table();
  if (n == "thread") return ValueType::thread();
  if (n == "userdata") return ValueType::userdata();
  return std::nullopt;
}

}  // namespace

void report_annotation_problems(const AnalysisData& data, const AnnotationType& type,
                                std::span<const GenericDecl> generics, TextSize start, TextSize end,
                                std::vector<diagnostic_codes::Diagnostic>& out) {
  ProblemWalk(data, generics, start, end, out).walk(type);
}

std::optional<ValueType> constraint_type_of_annotation(const AnalysisData& data, const AnnotationType& type,
                                                       std::span<const GenericDecl> generics) {
  if (const std::string* n = type.simple_text()) {
    // Generics come first, so one that shares its name with a built-in or a class stays undecided
    // instead of taking that type.
    if (is_generic_name(generics, *n)) return std::nullopt;
    if (std::optional<ValueType> builtin = builtin_constraint_type(*n)) return builtin;
    if (is_quoted(*n)) return ValueType::string_literal(std::string(annotations::text::strip_quote_characters(*n)));
    if (annotations::is_numeric_literal(*n)) return ValueType::number_literal(*n);
    if (const TableIndex* table = data.classes.get(*n)) return ValueType::table(*table);
    if (const ValueType* alias = data.aliases.get(*n)) return *alias;
    return std::nullopt;
  }
  if (const auto* u = type.as<ty::Union>()) {
    std::vector<ValueType> members;
    for (const AnnotationType& m : u->members) {
      std::optional<ValueType> t = constraint_type_of_annotation(data, m, generics);
      // One unknown member makes the whole union unknown. Dropping it from string|T would leave
      // just string, and a bound that narrow could reject valid arguments.
      if (!t) return std::nullopt;
      members.push_back(std::move(*t));
    }
    return ValueType::union_of(std::move(members));
  }
  if (const auto* p = type.as<ty::Parameterized>()) {
    if (p->name != "secret" || p->args.size() != 1) return std::nullopt;
    std::optional<ValueType> inner = constraint_type_of_annotation(data, p->args.front(), generics);
    if (!inner) return std::nullopt;
    return std::move(*inner).make_secret();
  }
  // Both wrappers are transparent: a non-nil mark does not remove nil from the inner type here.
  if (const auto* b = type.as<ty::Backtick>()) return constraint_type_of_annotation(data, *b->inner, generics);
  if (const auto* n = type.as<ty::NonNil>()) return constraint_type_of_annotation(data, *n->inner, generics);
  // Functions, arrays, tuples, table literals and intersections are among the forms that get no
  // type, so constraints involving them go unjudged.
  return std::nullopt;
}

}  // namespace orvane::engine::analysis
