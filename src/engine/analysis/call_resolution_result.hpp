// What call resolution leaves for later readers (CallResolutionResult, moved whole
// into the file's result) and its own working state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/overload.hpp"
#include "core/value_type.hpp"
#include "engine/analysis/model/maps.hpp"

namespace orvane::engine::analysis {

// A generic name bound to a type; for a call's record, also the argument that bound it.
struct GenericBinding {
  std::string name;
  core::ValueType type;
  // Position among the call's arguments and its source range, when an argument bound it.
  std::optional<std::uint64_t> argument;
  model::TextRange argument_range;
  friend bool operator==(const GenericBinding&, const GenericBinding&) = default;
};

// Generic name to the type a call bound it to.
using BindingMap = model::StringMap<core::ValueType>;

// One call's generic bindings with their side collections. The maps allocate
// nothing while empty, so calls of non-generic functions cost no allocation.
struct CallBindings {
  BindingMap bindings;
  // Generic name to the position of the argument that bound it.
  model::StringMap<std::uint64_t> binding_arguments;
  // Names bound from what the arguments are (not from the receiver or a default).
  model::StringSet inferred_names;
  // Names that took their constraint as a default.
  model::StringSet constraint_bound_names;
  // Names bound from the element type of an array argument.
  model::StringSet element_bound_names;
  friend bool operator==(const CallBindings&, const CallBindings&) = default;
};

// What one argument of a resolved call was expected to be.
struct ArgumentCheck {
  // "..." for a variadic position with a vararg annotation; "?" when no name is known.
  std::string param_name = "?";
  std::vector<core::ValueType> argument_type_args;
  std::vector<std::pair<model::TableIndex, std::vector<core::ValueType>>> expected_class_args;
  std::optional<core::ValueType> expected;
  std::optional<core::ValueType> declared;
  model::ExprId argument;
  model::TextRange argument_range;
  bool optional = false;
  bool may_expand = false;
  friend bool operator==(const ArgumentCheck&, const ArgumentCheck&) = default;
};

// What call resolution keeps for one call.
struct ResolvedCall {
  // The generic origins: one entry per bound name in the callee's generics order,
  // with the argument that bound it when there is one.
  std::vector<GenericBinding> bindings;
  // The called function (the primary callee).
  std::optional<model::FunctionIndex> function;
  // Set by the projection result.
  std::optional<model::FunctionIndex> projected_function;
  std::vector<ArgumentCheck> checks;
  // The method receiver's class-chain bindings.
  BindingMap receiver_bindings;
  // Argument position to the class whose field names its key-of expectation lists.
  model::IdMap<std::uint64_t, model::TableIndex> keyof_classes;
  // The receiver's class table of a method call (the self class).
  std::optional<model::TableIndex> receiver_table;
  // The callee access whose entry of method_access_bindings holds the receiver bindings.
  std::optional<model::ExprId> method_access;
  friend bool operator==(const ResolvedCall&, const ResolvedCall&) = default;
};

// The overload a call chose, where the chosen one's parameters start, and the union
// of the tied overloads' returns when the choice ended in a tie.
struct OverloadChoice {
  std::optional<core::ResolvedOverload> chosen;
  std::uint64_t self_offset = 0;
  std::optional<core::ValueType> tie_returns;
  friend bool operator==(const OverloadChoice&, const OverloadChoice&) = default;
};

// What a return rule answers: a type, no type (the call has none), or that the rule
// does not apply and the next one is tried.
struct ReturnOutcome {
  enum class Kind : std::uint8_t { Type, NoType, NotHandled };
  Kind kind = Kind::NotHandled;
  std::optional<core::ValueType> type;
  static ReturnOutcome of(core::ValueType t) { return {Kind::Type, std::move(t)}; }
  static ReturnOutcome no_type() { return {Kind::NoType, std::nullopt}; }
  static ReturnOutcome not_handled() { return {Kind::NotHandled, std::nullopt}; }
  friend bool operator==(const ReturnOutcome&, const ReturnOutcome&) = default;
};

// An event handler's parameters typed from an event registration.
struct EventHandlerEntry {
  model::FunctionIndex handler;
  std::string event;
  // The payload types the handler's parameters were typed with.
  std::vector<core::ValueType> payload;
  // The handler's parameter positions that carry the payload (read by the argument checks).
  std::vector<std::uint64_t> payload_positions;
  // Registered for events with different payloads: its payload parameters stay untyped.
  bool ambiguous = false;
  friend bool operator==(const EventHandlerEntry&, const EventHandlerEntry&) = default;
};

// A string argument holding Lua code for an `expression<Env, T>` parameter.
struct ExpressionArgument {
  // The class tables the code's names resolve in.
  std::vector<model::TableIndex> environments;
  // The lowered second type argument, when there is one.
  std::optional<core::ValueType> expected;
  // The code's type bound the second type argument.
  bool bound = false;
  friend bool operator==(const ExpressionArgument&, const ExpressionArgument&) = default;
};

// What call resolution leaves for later readers; moved whole into the file's result.
// (Self type arguments of expressions live in AnalysisData::call_candidate_types and
// scope flavor facts in AnalysisData::scope_flavor_guards.)
struct CallResolutionResult {
  model::IdMap<model::ExprId, ResolvedCall> resolved_calls;
  // Callee expression to the type-variable bindings found when its call was resolved.
  model::IdMap<model::ExprId, std::vector<GenericBinding>> callee_bindings;
  // Literal table to the declared tables it was linked to, ascending, no repeats.
  model::IdMap<model::TableIndex, std::vector<model::TableIndex>> table_literal_classes;
  // Tags of symbol versions, copied along plain references by type resolution.
  model::IdPairMap<model::SymbolIndex, std::uint64_t, std::string> version_tags;
  // Method-call callee access to its receiver's class-chain bindings.
  model::IdMap<model::ExprId, BindingMap> method_access_bindings;
  // Call expression to the enum table made for it.
  model::IdMap<model::ExprId, model::TableIndex> enum_tables;
  // Expression-string arguments typed from an `expression<...>` parameter.
  model::IdMap<model::ExprId, ExpressionArgument> expression_arguments;
  // Function registered as an event handler: the payload it was typed with, or ambiguous.
  model::IdMap<model::FunctionIndex, EventHandlerEntry> event_handlers;
  // (table, field) to the self type arguments the field's value holds.
  model::IdMap<model::TableIndex, model::StringMap<std::vector<core::ValueType>>> field_self_type_args;
  // Field-access expression to the self type arguments bound for it.
  model::IdMap<model::ExprId, std::vector<core::ValueType>> bound_field_self_type_args;
  // Cross-file writer records this file's calls used: (owner, member) to the writer file.
  std::vector<std::pair<std::pair<std::string, std::string>, std::string>> deferred_dependencies;
  // (call, argument position) to the stored value arguments found.
  model::IdPairMap<model::ExprId, std::uint64_t, std::vector<model::ExprId>> stored_value_arguments_memo;
  // Call expression to the builder table it made.
  model::IdMap<model::ExprId, model::TableIndex> builder_call_tables;
  // Argument expression to the table literal it passes.
  model::IdMap<model::ExprId, model::TableIndex> argument_table_literals;
  // Table literals checked against an intersection of classes.
  model::IdSet<model::TableIndex> intersection_table_literals;
  // Instantiated records appended by substitution in this file (reported at debug level).
  std::uint64_t instantiated_records = 0;
};

struct CallResolutionState {
  model::IdSet<model::ExprId> pending_generic_calls;
  bool finishing_pending_calls = false;
  // Symbols that calls may redefine by narrowing them.
  model::IdSet<model::SymbolIndex> call_narrowed_symbols;
  // Set once the file's deferred globals are finished; pending bindings then settle with what is known.
  bool deferred_globals_finished = false;
  // Set by substitution when a `returns<F>` projection met a return slot not typed yet;
  // a caller that needs to know clears it first.
  bool return_projection_pending = false;
};

// A named-field read of a parameter's incoming value.
struct FieldUse {
  std::string field_name;
  model::ExprId receiver;
  model::ExprId access;
  // Source offset of the field name.
  std::uint32_t position = 0;
  friend bool operator==(const FieldUse&, const FieldUse&) = default;
};

// What the uses and call sites of one unannotated parameter say about its type.
struct ParamUseEvidence {
  // Types the parameter's uses and the arguments passed for it require.
  std::vector<core::ValueType> demands;
  // Weaker evidence, folded in after the demands.
  std::vector<core::ValueType> supporting;
  // Types of the arguments passed at the parameter's position; they must agree.
  std::vector<core::ValueType> argument_types;
  std::vector<FieldUse> field_uses;
  // Widened literal types the parameter is compared with.
  std::vector<core::ValueType> compared_literals;
  bool nilable = false;
  // Some demand came from a type that still mentions an unbound type variable.
  bool generic_dependent = false;
  friend bool operator==(const ParamUseEvidence&, const ParamUseEvidence&) = default;
};

}  // namespace orvane::engine::analysis
