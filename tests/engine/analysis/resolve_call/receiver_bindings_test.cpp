// Receiver bindings: the written type arguments of a method's `self` annotation paired with
// the receiver's self type arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analysis/resolve_call/call_resolution.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "engine/analysis/support/printers.hpp"
#include "engine/analysis/resolve/short_types.hpp"

namespace orvane::engine::analysis::resolve_call {
namespace {

using annotations::AnnotationType;
using testing::ContextBuilder;

using testing::short_types::N;
using testing::short_types::S;

// Each argument is written as a plain name, so whether "T" is a type variable or "number" a
// concrete type depends on the method's declared generics, not on the annotation.
AnnotationType self_of(std::string cls, std::vector<std::string> args) {
  std::vector<AnnotationType> written;
  for (std::string& a : args) written.push_back(AnnotationType::simple(std::move(a)));
  return AnnotationType::parameterized(std::move(cls), std::move(written));
}

// A later pair with the same name replaces the earlier one.
BindingMap bindings_of(std::vector<std::pair<std::string, ValueType>> pairs) {
  BindingMap out;
  for (auto& [name, type] : pairs) out.insert_or_assign(name, type);
  return out;
}

// Pairing goes by position and needs lists of equal length. For Map<number, T> on [S, N], position
// 0 is no declared generic and is skipped, and position 1 binds T to N. One written argument
// against two on the receiver binds nothing at all, not even the first. A variable is not bound to
// itself, but T may be bound to another variable such as K.
TEST(ReceiverTypeArgBindings, WrittenArgumentsLineUpWithTheReceiversList) {
  struct Case {
    const char* name;
    AnnotationType self;
    std::vector<ValueType> receiver_args;
    BindingMap expected;
  };
  const std::vector<Case> cases = {
      {"List<T> on [string]", self_of("List", {"T"}), {S}, bindings_of({{"T", S}})},
      {"receiver with two arguments", self_of("List", {"T"}), {S, N}, {}},
      {"receiver with none", self_of("List", {"T"}), {}, {}},
      {"a concrete argument binds nothing there", self_of("Map", {"number", "T"}), {S, N}, bindings_of({{"T", N}})},
      {"a name that is no declared generic", self_of("Map", {"X", "T"}), {S, N}, bindings_of({{"T", N}})},
      {"the variable of the same name", self_of("List", {"T"}), {ValueType::type_variable("T")}, {}},
      {"another variable binds", self_of("List", {"T"}), {ValueType::type_variable("K")},
       bindings_of({{"T", ValueType::type_variable("K")}})},
      {"Pair<T, T>: the later position wins", self_of("Pair", {"T", "T"}), {N, S}, bindings_of({{"T", S}})},
      {"not parameterized", AnnotationType::simple("List"), {S}, {}},
  };
  for (const Case& c : cases) {
    ContextBuilder b;
    Function method;
    // The self annotation is the first entry; the second is an ordinary parameter that must
    // contribute no binding.
    method.param_annotations = {c.self, AnnotationType::simple("integer")};
    // T is the only declared generic, which is why X in Map<X, T> stays unbound.
    method.generic_constraints_raw = {{"T", std::nullopt}};
    const FunctionIndex f = b.function(std::move(method));
    const ExprId receiver = b.constant(ValueType::table());
    // The receiver's type arguments are stored under the receiver expression's id. The case with
    // none leaves the entry out instead of storing an empty list.
    if (!c.receiver_args.empty()) b.ctx().call_candidate_types[receiver] = c.receiver_args;
    // The method is reached as a field of the receiver, so the lookup can get from the callee
    // expression back to the receiver and its type arguments.
    const ExprId callee = b.field(receiver, "get");
    EXPECT_EQ(receiver_type_arg_bindings(b.ctx(), f, callee), c.expected) << c.name;
  }
}

// Type arguments are recorded for the receiver throughout, so an empty result comes from the
// missing field access or the missing self annotation and not from a lack of data.
TEST(ReceiverTypeArgBindings, OnlyAFieldAccessCalleeWithAnnotatedSelfHasAReceiver) {
  ContextBuilder b;
  Function annotated;
  annotated.param_annotations = {self_of("List", {"T"})};
  annotated.generic_constraints_raw = {{"T", std::nullopt}};
  const FunctionIndex f = b.function(std::move(annotated));
  const FunctionIndex no_params = b.function();
  const ExprId receiver = b.constant(ValueType::table());
  b.ctx().call_candidate_types[receiver] = {S};
  // get(list): a plain call, even when its argument has a list.
  EXPECT_TRUE(receiver_type_arg_bindings(b.ctx(), f, receiver).empty());
  // The callee has the right shape this time, but the function has no parameter annotations, so
  // there is no written list to pair with.
  EXPECT_TRUE(receiver_type_arg_bindings(b.ctx(), no_params, b.field(receiver, "get")).empty());
}

}  // namespace
}  // namespace orvane::engine::analysis::resolve_call
