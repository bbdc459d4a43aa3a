// The records narrowing, guards and the secret context pass between their steps.
// Records the context stores (fact lists, secret contexts, caches) are the context's
// own (engine/analysis/narrowing_result.hpp) and are named here again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/flavor.hpp"
#include "core/inferred_guard.hpp"
#include "core/overload.hpp"
#include "core/secrets.hpp"
#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/ir/narrowing_hooks.hpp"
#include "engine/analysis/model/scope_facts.hpp"
#include "engine/analysis/narrowing_result.hpp"

namespace orvane::engine::analysis::narrowing {

using model::FactTarget;
using model::PathTarget;
using model::SymbolTarget;

using analysis::CondFactKind;
using analysis::ConditionFact;
using analysis::PathFact;
using ir::ConjunctNameSets;
using ir::FactLists;
using ir::ForwardingCall;
using ir::NegatedFact;

using core::GuardFact;
using core::InferredGuard;
// What a guard fact says about a value (Truthy, Falsy, NonNil, Nil, TypeIs, TypeIsNot).
using GuardKind = core::GuardCondition;

// A guard fact carried onto a call: the argument's root name, its fields, then the
// fact's chain (never empty).
struct BoundGuardFact {
  std::vector<std::string> path;
  GuardKind kind = GuardKind::truthy();
  friend bool operator==(const BoundGuardFact&, const BoundGuardFact&) = default;
};

// One name a condition tests for nil (`x == nil`) or falsiness (`not x`).
struct NilTest {
  SymbolIndex symbol;
  bool negated = false;
  std::string name;
  friend bool operator==(const NilTest&, const NilTest&) = default;
};

// A name a condition guarantees: kind 0 not nil, 1 truthy.
struct NameGuarantee {
  SymbolIndex symbol;
  std::uint8_t kind = 0;
  friend bool operator==(const NameGuarantee&, const NameGuarantee&) = default;
};

// What an equality with a literal establishes: the value is nil, or has `type`.
struct EqualityFact {
  SymbolIndex symbol;
  // None: the value is nil.
  std::optional<core::ValueType> type;
  friend bool operator==(const EqualityFact&, const EqualityFact&) = default;
};

enum class LiteralComparison : std::uint8_t { False = 0, True = 1, Undecided = 2 };

// `x == "ClassName"`-like tests: the target and the class name.
struct ClassNameTest {
  FactTarget target;
  std::string class_name;
  friend bool operator==(const ClassNameTest&, const ClassNameTest&) = default;
};
// A class test of a call (`IsType(obj, "Frame")`).
struct ClassTest {
  FactTarget target;
  std::string class_name;
  friend bool operator==(const ClassTest&, const ClassTest&) = default;
};

// The two outcomes of a test that tells tables apart: the type when the test is true
// and when it is false. `path` is empty for a split of the symbol itself.
struct TypeSplit {
  SymbolIndex symbol;
  std::vector<std::string> path;
  core::ValueType when_true;
  core::ValueType when_false;
  friend bool operator==(const TypeSplit&, const TypeSplit&) = default;
};

// What a condition operand says about secret values on one branch.
struct SecretIs {
  FactTarget target;
  friend bool operator==(const SecretIs&, const SecretIs&) = default;
};
struct NotSecret {
  // Never empty.
  std::vector<FactTarget> targets;
  friend bool operator==(const NotSecret&, const NotSecret&) = default;
};
using SecretNarrowing = std::variant<SecretIs, NotSecret>;

// The guard a call applies to one of its arguments.
struct CallGuard {
  // The guarded parameter's name, or "...".
  std::string param;
  core::SecretGuardKind kind = core::SecretGuardKind::IsSecret;
  // The guarded argument's position; for "..." the first variadic argument's.
  std::uint32_t index = 0;
  friend bool operator==(const CallGuard&, const CallGuard&) = default;
};

// How a call takes part in a condition for the secret context.
struct SecretWhenFalse {
  friend bool operator==(const SecretWhenFalse&, const SecretWhenFalse&) = default;
};
struct SecretWhenTrue {
  friend bool operator==(const SecretWhenTrue&, const SecretWhenTrue&) = default;
};
struct SecretEquals {
  std::string path;
  friend bool operator==(const SecretEquals&, const SecretEquals&) = default;
};
using SecretCallMode = std::variant<SecretWhenFalse, SecretWhenTrue, SecretEquals>;

// Which condition walk runs: a branch, after `assert`, after an exiting `if`.
enum class WalkMode : std::uint8_t { Branch = 0, Assert = 1, Exit = 2 };

// The static value of a flavor test: false, true or unknown.
enum class FlavorTruth : std::uint8_t { False = 0, True = 1, Unknown = 2 };

// The secret context as the IR carries it between the hooks: the cell's shared context,
// so passing it on copies no lists.
class SecretContextFacts final : public ir::SecretFacts {
 public:
  explicit SecretContextFacts(SharedFacts<SecretContext> context) : context(std::move(context)) {}
  SharedFacts<SecretContext> context;  // never null
};

}  // namespace orvane::engine::analysis::narrowing
