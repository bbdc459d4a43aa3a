// Assignability of one type to another, and case-insensitive string literals.
#include <algorithm>

#include "core/text_match.hpp"
#include "core/value_type.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::core {
namespace {

// Decides whether one type may stand where another is expected, and respells string literals for
// targets that ignore case. assignable loops over a pair of pointers: it opens the wrappers itself
// and leaves other pairs to decide, which settles them or replaces one side for another round.
// Union and intersection members go back through assignable, apart from nil's direct look at a
// union. For a case-insensitive target the source passes through canonicalize first, which takes
// the spelling from find_case_insensitive_literal.
bool assignable(const ValueType& source, const ValueType& target);

// One accepting member is enough; with no members the answer is false.
bool to_some_member(const ValueType& s, const ValueType& t) {
  return std::any_of(t.members().begin(), t.members().end(),
                     [&](const ValueType& m) { return assignable(s, m); });
}

// Each member must accept the source; with no members the answer is true.
bool to_every_member(const ValueType& s, const ValueType& t) {
  return std::all_of(t.members().begin(), t.members().end(),
                     [&](const ValueType& m) { return assignable(s, m); });
}

// Outcome of one pass: decided, or continue with a replaced pair.
enum class Step { True, False, Continue };

// The target rules shared by the rows of the source table; nullopt when none applies.
std::optional<bool> shared_target_rule(const ValueType& s, const ValueType& t) {
  switch (t.kind()) {
    case TypeKind::Union: return to_some_member(s, t);
    case TypeKind::Intersection: return to_every_member(s, t);
    case TypeKind::TypeVariable: return true;
    default: return std::nullopt;
  }
}

// Replaces one side by its aliased type, or gives False.
Step alias_fallback(const ValueType*& s, const ValueType*& t) {
  // The target is opened first. If both sides are aliases, the source keeps its wrapper for this
  // round and is looked at again in the next.
  if (t->is(TypeKind::OpaqueAlias)) {
    t = &t->inner();
    return Step::Continue;
  }
  if (s->is(TypeKind::OpaqueAlias)) {
    s = &s->inner();
    return Step::Continue;
  }
  return Step::False;
}

Step decide(const ValueType*& sp, const ValueType*& tp, bool& result) {
  // Bound to the types of this round, so replacing sp or tp below doesn't change what `s` and `t`
  // refer to.
  const ValueType& s = *sp;
  const ValueType& t = *tp;
  auto shared = [&]() -> Step {
    if (auto r = shared_target_rule(s, t)) {
      result = *r;
      return *r ? Step::True : Step::False;
    }
    return alias_fallback(sp, tp);
  };
  // A failed condition gives no value instead of False, so the pair still reaches the shared
  // target rules. That is how a string gets to be tried against the members of a union.
  auto yes = [&](bool cond) -> std::optional<Step> {
    if (cond) return Step::True;
    return std::nullopt;
  };
  std::optional<Step> direct;
  switch (s.kind()) {
    case TypeKind::Nil:
      // Only a member that is Nil itself counts; members are not tried through assignable here.
      if (t.is(TypeKind::Union)) {
        bool r = std::any_of(t.members().begin(), t.members().end(),
                             [](const ValueType& m) { return m.is(TypeKind::Nil); });
        return r ? Step::True : Step::False;
      }
      if (t.is(TypeKind::Intersection) || t.is(TypeKind::TypeVariable)) return shared();
      return alias_fallback(sp, tp);
    case TypeKind::Boolean:
      // A plain boolean and `true` are assignable both ways. `true` against `false` matches
      // neither test, falls to the shared rules and ends in False.
      if (t.is(TypeKind::Boolean)) direct = yes(t.is_plain() || s.is_plain());
      break;
    // Number against Number needs no test here, because assignable compares for equality before it
    // calls decide.
    case TypeKind::Number: direct = yes(t.is(TypeKind::NumberLiteral)); break;
    case TypeKind::String:
      if (t.is(TypeKind::String)) direct = yes(s.is_plain() || t.is_plain());
      break;
    case TypeKind::Function:
    // Any function type accepts any other; signatures are not compared.
    case TypeKind::FunctionSig: direct = yes(t.is(TypeKind::Function) || t.is(TypeKind::FunctionSig)); break;
    case TypeKind::Table:
      if (t.is(TypeKind::Table)) direct = yes(t.is_plain() || s.is_plain());
      else direct = yes(t.is(TypeKind::TableShape));
      break;
    case TypeKind::NumberLiteral: direct = yes(t.is(TypeKind::Number)); break;
    // Shapes are not compared field by field: a shape fits any table or other shape.
    case TypeKind::TableShape: direct = yes(t.is(TypeKind::Table) || t.is(TypeKind::TableShape)); break;
    case TypeKind::CaseInsensitive: sp = &s.inner(); return Step::Continue;
    case TypeKind::Intersection: {
      const auto sm = s.members();
      if (t.is(TypeKind::Intersection)) {
        // Each target member needs some source member that fits it, and different target members
        // may be met by different source members.
        return std::all_of(t.members().begin(), t.members().end(),
                           [&](const ValueType& tm) {
                             return std::any_of(sm.begin(), sm.end(),
                                                [&](const ValueType& m) { return assignable(m, tm); });
                           })
                   ? Step::True
                   : Step::False;
      }
      // For any other target a single source member has to fit on its own.
      return std::any_of(sm.begin(), sm.end(), [&](const ValueType& m) { return assignable(m, t); }) ? Step::True
                                                                                                     : Step::False;
    }
    default: {
      // Union, TypeVariable, Userdata, Thread, OpaqueAlias (and Any, handled before).
      if (t.is(TypeKind::Intersection)) return to_every_member(s, t) ? Step::True : Step::False;
      // The source union is split before the target union. For string|nil against
      // number|string|nil, each source member then finds its own place; split the other way, one
      // target member would have to accept the whole source.
      if (s.is(TypeKind::Union)) {
        return std::all_of(s.members().begin(), s.members().end(),
                           [&](const ValueType& m) { return assignable(m, t); })
                   ? Step::True
                   : Step::False;
      }
      if (t.is(TypeKind::Union)) return to_some_member(s, t) ? Step::True : Step::False;
      if (t.is(TypeKind::TypeVariable)) return Step::True;
      if (s.is(TypeKind::OpaqueAlias) && t.is(TypeKind::OpaqueAlias)) {
        // Aliases with different text don't match even if they wrap the same type. With the same
        // text the wrapped types are compared in later rounds.
        if (s.text() != t.text()) return Step::False;
        return alias_fallback(sp, tp);
      }
      // Reached only after the target's intersection, union and type variable rules, so a type
      // variable source is accepted by whatever target is left.
      if (s.is(TypeKind::TypeVariable)) return Step::True;
      return alias_fallback(sp, tp);
    }
  }
  // When set, this is always True; a refusal can only come from the rules that follow.
  if (direct) return *direct;
  return shared();
}

bool assignable(const ValueType& source, const ValueType& target) {
  return platform::grow_stack([&]() -> bool {
    if (source.eq(target)) return true;
    const ValueType* s = &source;
    const ValueType* t = &target;
    // Declared outside the loop because `s` or `t` may point at it in later rounds.
    ValueType keyof_string;  // the plain String that stands for a KeyOf side
    while (true) {
      if (s->is(TypeKind::Any) || t->is(TypeKind::Any)) return true;
      if (s->is(TypeKind::KeyOf) || t->is(TypeKind::KeyOf)) {
        keyof_string = ValueType::string();
        // With KeyOf on both sides the source is replaced in this round and the target in the
        // next; both then point at the same string and compare equal.
        if (s->is(TypeKind::KeyOf)) s = &keyof_string;
        else t = &keyof_string;
      } else if (s->is(TypeKind::Secret)) {
        s = &s->inner();
      } else if (t->is(TypeKind::Secret)) {
        t = &t->inner();
      } else if (t->is(TypeKind::CaseInsensitive)) {
        const ValueType& inner = t->inner();
        // Respells the source by the target before comparing: "FOO" against a case-insensitive
        // "foo"|"bar" becomes "foo" and fits. The recursive call lets the respelled temporary live
        // until the answer is known.
        return assignable(s->canonicalize_string_literal(inner), inner);
      } else {
        bool result = false;
        Step step = decide(s, t, result);
        if (step == Step::True) return true;
        if (step == Step::False) return false;
      }
      // Repeated after each replacement, since decide counts on equal pairs being settled already.
      // A Secret around Number against Number is accepted here; the Number row in decide would end
      // in False.
      if (s->eq(*t)) return true;
    }
  });
}

ValueType canonicalize(const ValueType& v, const ValueType& target) {
  return platform::grow_stack([&]() -> ValueType {
    switch (v.kind()) {
      case TypeKind::String:
        // A plain string has no text and is returned unchanged, as is a literal the target doesn't
        // contain in any casing.
        if (const std::string* text = v.string_text()) {
          if (const std::string* found = find_case_insensitive_literal(target, *text)) {
            return ValueType::string_literal(*found);
          }
        }
        return v;
      case TypeKind::Union: {
        std::vector<ValueType> out;
        out.reserve(v.members().size());
        // Members are respelled one by one: "FOO"|"x" against "foo" gives "foo"|"x".
        for (const auto& m : v.members()) out.push_back(canonicalize(m, target));
        return ValueType::union_of(std::move(out));
      }
      case TypeKind::Secret: return ValueType::secret(canonicalize(v.inner(), target));
      case TypeKind::CaseInsensitive: return ValueType::case_insensitive(canonicalize(v.inner(), target));
      default: return v;
    }
  });
}

}  // namespace

bool ValueType::is_assignable_to(const ValueType& target) const { return assignable(*this, target); }

ValueType ValueType::canonicalize_string_literal(const ValueType& target) const {
  return canonicalize(*this, target);
}

// The pointer leads into `target` and is valid only as long as that type lives. In a union the
// first match in member order wins, and nested unions are searched too.
const std::string* find_case_insensitive_literal(const ValueType& target, std::string_view text) {
  if (target.is(TypeKind::Union)) {
    for (const auto& m : target.members()) {
      if (const std::string* found = platform::grow_stack([&] { return find_case_insensitive_literal(m, text); })) {
        return found;
      }
    }
    return nullptr;
  }
  const std::string* lit = target.string_text();
  // A target without string text, such as a number or a plain string, gives null.
  return lit && ascii_iequals(*lit, text) ? lit : nullptr;
}

}  // namespace orvane::core
