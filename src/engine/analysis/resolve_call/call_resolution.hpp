// Call resolution: the typing of call expressions, generic instantiation, overload
// choice, argument checks, builder chains, the whole-file call passes and the small
// type services other subsystems call. Type resolution reaches these only through
// its hook table, which the pipeline fills from here.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/flavor.hpp"
#include "core/overload.hpp"
#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/call_resolution_result.hpp"
#include "engine/analysis/flavor_facts.hpp"
#include "engine/analysis/resolve/resolve_hooks.hpp"
#include "engine/annotations/annotation_type.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::resolve_call {

using annotations::AnnotationType;
using core::ValueType;
using resolve::TypeAcceptance;

// The annotation a boxed overload annotation holds; none for an empty box. A box
// holding anything else breaks an invariant and stops the unit of work.
const AnnotationType* boxed_annotation(const core::AnnotationTypeBox& box);

// ---- the call resolver
// The type of the value the call expression stands for, or none.
std::optional<ValueType> resolve_call(AnalysisContext& ctx, ExprId call_id, const Expr::Call& call);

// ---- secret-value rules at call sites
ValueType apply_secret_rules(AnalysisContext& ctx, ValueType result, ExprId callee, std::span<const ExprId> args,
                             TextSize offset, bool is_method);
bool secret_cleared_at_call(AnalysisContext& ctx, FunctionIndex function, std::span<const ExprId> args,
                            TextSize offset, bool is_method);
bool secret_cleared_by_inner_call(AnalysisContext& ctx, TextSize offset, ExprId inner_call);

// ---- metatable built-ins (return position 0 only)
std::optional<ValueType> setmetatable_rule(AnalysisContext& ctx, std::span<const ExprId> args);
std::optional<ValueType> getmetatable_result(AnalysisContext& ctx, std::span<const ExprId> args);
std::optional<ValueType> index_metamethod_type(AnalysisContext& ctx, TableIndex table);
std::optional<FunctionIndex> call_metamethod(AnalysisContext& ctx, TableIndex table);
std::optional<TableIndex> table_of_type(AnalysisContext& ctx, const ValueType& type);
std::optional<TableIndex> index_function_class(AnalysisContext& ctx, const ValueType& type);

// ---- argument checks and resolved call records
struct ArgumentCheckInputs {
  ExprId call_id;
  FunctionIndex function;  // F: the function whose parameters the arguments meet
  FunctionIndex primary;   // the called function
  const OverloadChoice* choice = nullptr;
  std::uint64_t param_offset = 0;
  std::optional<FunctionIndex> vararg_target;
  std::span<const ExprId> args;
  std::span<const TextRange> arg_ranges;
  const CallBindings* bindings = nullptr;
  // The method receiver's class-chain bindings and self class, when a method call.
  const BindingMap* receiver_bindings = nullptr;
  std::optional<TableIndex> receiver_table;
  std::optional<ExprId> method_access;
};
void record_argument_checks(AnalysisContext& ctx, const ArgumentCheckInputs& in);

// ---- built classes, enum tables and return projections (none: the rule does not apply)
std::optional<ValueType> built_class_result(AnalysisContext& ctx, FunctionIndex function, ExprId callee);
std::optional<ValueType> enum_table_result(AnalysisContext& ctx, ExprId call_id, std::span<const ExprId> args,
                                           std::span<const TextRange> arg_ranges);
std::optional<ValueType> projection_result(AnalysisContext& ctx, FunctionIndex function, FunctionIndex primary,
                                           ExprId call_id, ExprId callee, std::span<const ExprId> args,
                                           std::uint64_t return_index, std::uint64_t param_offset,
                                           const CallBindings& bindings);

// ---- contextual typing of function and expression arguments
// `bindings`: the call's bindings so far, which tell the argument naming an event.
void type_callback_arguments_from_annotations(AnalysisContext& ctx, FunctionIndex function,
                                              std::span<const ExprId> args, std::uint64_t param_offset,
                                              const BindingMap& receiver_bindings,
                                              const CallBindings* bindings = nullptr);
void type_callback_arguments_from_overload(AnalysisContext& ctx, const core::ResolvedOverload& chosen,
                                           std::uint64_t self_offset, std::span<const ExprId> args,
                                           const BindingMap& bindings, const std::optional<ValueType>& receiver);
void type_expression_string_arguments(AnalysisContext& ctx, FunctionIndex function, std::span<const ExprId> args,
                                      std::span<const TextRange> arg_ranges, std::uint64_t param_offset,
                                      CallBindings& bindings);
bool types_equal_modulo_inheritance(AnalysisContext& ctx, const ValueType& a, const ValueType& b);

// ---- generic binding completed by the chosen overload
void bind_from_chosen_overload(AnalysisContext& ctx, FunctionIndex function, const OverloadChoice& choice,
                               std::span<const ExprId> args, CallBindings& bindings);

// ---- generic binding of a call
struct BindCallInputs {
  FunctionIndex function;
  ExprId callee;
  std::span<const ExprId> args;
  std::uint64_t fixed_params = 0;
  std::span<const AnnotationType> annotations;
  std::span<const GenericParam> generics;
  std::optional<std::string> defclass;
  std::uint64_t param_offset = 0;
  bool is_method = false;
  std::optional<TableIndex> callable_table;
};
// Whether `name` is one of the generic `names`.
bool is_generic_name(std::span<const std::string> names, std::string_view name);
// True when the call must wait for its variadic arguments' types.
bool bind_call_generics(AnalysisContext& ctx, const BindCallInputs& in, CallBindings& out);
// The position of the first argument whose known string literal equals `text`.
std::optional<std::uint64_t> find_argument_with_text(std::span<const ExprId> args,
                                                     const ExprTextMap& string_literals,
                                                     std::string_view text);

// ---- receiver type-argument bindings
BindingMap receiver_type_arg_bindings(AnalysisContext& ctx, FunctionIndex function, ExprId callee);

// ---- types named by string arguments
ValueType backtick_argument_type(AnalysisContext& ctx, ExprId arg, const ValueType& arg_type);
ValueType type_from_name_list(AnalysisContext& ctx, std::string_view text);
ValueType type_from_name(AnalysisContext& ctx, std::string_view name);
std::optional<ValueType> class_of_string_literal_type(AnalysisContext& ctx, const ValueType& type);
std::optional<std::string> expr_string_literal(const AnalysisContext& ctx, ExprId expr);

// ---- type-variable substitution
// `in_progress` holds the records being instantiated (cycle guard).
ValueType substitute_type_vars(AnalysisContext& ctx, const ValueType& type, const BindingMap& bindings,
                               std::vector<std::uint64_t>& in_progress);
ValueType substitute_type_vars_fresh(AnalysisContext& ctx, const ValueType& type, const BindingMap& bindings);
// Instantiates for a call; the functions it appends go to `signatures`.
std::optional<ValueType> collect_call_signatures(AnalysisContext& ctx, const ValueType& type,
                                                 const CallInputs& call, std::vector<FunctionIndex>& signatures);

// ---- return type from the chosen overload
std::optional<ValueType> overload_return_type(AnalysisContext& ctx, const core::ResolvedOverload* overload,
                                              std::uint64_t return_index, std::span<const FunctionIndex> alternatives,
                                              std::optional<ValueType> fallback, bool add_nil,
                                              const BindingMap& bindings);
ValueType union_alternative_returns(AnalysisContext& ctx, ValueType first, std::span<const FunctionIndex> alternatives,
                                    std::uint64_t return_index);

// ---- generic call return type
ReturnOutcome generic_return_type(AnalysisContext& ctx, FunctionIndex function, std::uint64_t return_index,
                                  const BindingMap& bindings, std::span<const ValueType> returns, ExprId call,
                                  bool add_nil);
std::optional<ValueType> table_field_type(AnalysisContext& ctx, TableIndex table, std::string_view name);
std::optional<ValueType> strip_unbound_type_vars(const ValueType& type, std::span<const std::string> names);
void record_return_type_args(AnalysisContext& ctx, ExprId call, const AnnotationType& annotation,
                             std::span<const GenericParam> generics, const BindingMap& bindings);

// ---- annotation lowering with bindings
std::optional<ValueType> lower_annotation_with_bindings(AnalysisContext& ctx, const AnnotationType& annotation,
                                                        std::span<const std::string> generics,
                                                        const BindingMap& bindings);

// ---- self type arguments of expressions
std::vector<ValueType> collect_self_type_args(AnalysisContext& ctx, ExprId expr);
BindingMap field_generic_bindings(AnalysisContext& ctx, ExprId receiver, TableIndex table, std::string_view name);
std::vector<std::pair<TableIndex, BindingMap>> class_chain_bindings(AnalysisContext& ctx, TableIndex table,
                                                                    std::span<const ValueType> type_args);
void record_returned_self_type_args(AnalysisContext& ctx, std::span<const AnnotationType> declared,
                                    FunctionIndex function, const BindingMap& bindings,
                                    std::optional<ExprId> receiver, ExprId call);

// ---- overload choice
OverloadChoice choose_overload(AnalysisContext& ctx, std::span<const core::ResolvedOverload> overloads,
                               std::span<const ExprId> args, std::uint64_t return_index, FunctionIndex function,
                               std::uint64_t param_offset);

// ---- values stored into table arguments
std::vector<ExprId> stored_value_arguments(AnalysisContext& ctx, ExprId call, std::uint64_t position);
std::vector<ExprId> table_stored_values(AnalysisContext& ctx, TableIndex table);
std::optional<std::string> array_element_type_variable(const AnalysisContext& ctx, FunctionIndex function,
                                                       const ValueType& type);
bool symbol_is_self(const AnalysisContext& ctx, SymbolIndex symbol);

// ---- narrowed arguments and parameter references
std::optional<std::uint64_t> narrowed_argument_index(const AnalysisContext& ctx, FunctionIndex function,
                                                     bool is_method);
enum class ForcedExprType : std::uint8_t { NoEntry, Matches, Differs };
ForcedExprType forced_expr_type(AnalysisContext& ctx, ExprId call);
std::optional<VersionKey> candidate_param_ref(const AnalysisContext& ctx, ExprId expr,
                                              const IdSet<SymbolIndex>& candidates);

// ---- builder-method calls
inline constexpr std::size_t BUILDER_TABLE_LIMIT = 50000;
std::optional<ValueType> resolve_self_returning_call(AnalysisContext& ctx, FunctionIndex function,
                                                     std::span<const ExprId> args, bool has_receiver,
                                                     std::optional<ExprId> receiver, const BindingMap& bindings,
                                                     ExprId call);
TableIndex apply_builds_field(AnalysisContext& ctx, TableIndex builder, std::string_view name, ValueType field_type,
                              bool non_nil);
TableIndex apply_built_name(AnalysisContext& ctx, TableIndex builder, std::string_view name, bool extends);

// ---- general return type of a call
struct CallReturnInputs {
  FunctionIndex function;
  ExprId callee;
  std::uint64_t return_index = 0;
  ExprId call;
  std::span<const ExprId> args;
  std::span<const GenericParam> generics;
  const BindingMap* bindings = nullptr;
  bool add_nil = false;
  std::span<const FunctionIndex> alternatives;
};
std::optional<ValueType> call_return_type(AnalysisContext& ctx, const CallReturnInputs& in);
// The union of the stored types of the return slots at `slot` (Any joined when some are
// still untyped); none when none has a type.
std::optional<ValueType> inferred_return_type(const AnalysisData& data, std::span<const SymbolIndex> rets,
                                              std::uint64_t slot);

// ---- backward parameter type inference
IdMap<SymbolIndex, ParamUseEvidence> infer_backward_param_types(AnalysisContext& ctx,
                                                                 const IdSet<SymbolIndex>& candidates);
std::vector<std::uint32_t> param_use_marks(const AnalysisContext& ctx, const ParamUseEvidence& evidence,
                                           const ValueType& merged);
std::vector<ValueType> fitting_compared_literals(const AnalysisContext& ctx, const ParamUseEvidence& evidence,
                                                 const ValueType& merged);
bool version_traces_to_initial(const AnalysisContext& ctx, SymbolIndex symbol, std::uint64_t version);
void collect_read_versions(const AnalysisContext& ctx, SymbolIndex symbol, ExprId expr,
                           std::vector<std::uint64_t>& worklist);

// ---- deferred call effects
bool resolve_deferred_call_effects(AnalysisContext& ctx);
// The first table a type names (unions searched depth first).
std::optional<TableIndex> first_table_of_type(const ValueType& type);
// True when the call's field lookup record holds a function and that function is
// `function` (the function the call's callee resolves to now).
bool call_keeps_recorded_function(const AnalysisContext& ctx, ExprId call, FunctionIndex function);

// ---- type utilities
void collect_table_ids(const ValueType& type, std::vector<TableIndex>& out);
std::vector<TableIndex> call_table_ids_of_type(const ValueType& type);
std::optional<std::pair<ValueType, bool>> strip_nil(ValueType type);
bool same_non_nil_type(std::optional<ValueType>& slot, const ValueType& type);
std::optional<ValueType> meet_types(const ValueType& a, const ValueType& b, const TypeAcceptance& accept);
std::optional<ValueType> meet_all_types(std::span<const ValueType> types, const TypeAcceptance& accept);
enum class StringLiteralMatch : std::uint8_t { NotLiteral, Matches, Differs };
StringLiteralMatch string_literal_match(const ValueType& param, const std::optional<std::string>& literal);
bool value_reaches_statement(const syntax::SyntaxTree& tree, std::uint32_t node);
bool type_mentions_keyof(const ValueType& type);

// ---- class references in parameter types
std::optional<TableIndex> resolve_class_name(AnalysisContext& ctx, std::string_view name,
                                             std::optional<TableIndex> self_class, const BindingMap& bindings);
std::optional<TableIndex> keyof_class(AnalysisContext& ctx, const ValueType& type,
                                      std::optional<TableIndex> self_class, const BindingMap& bindings);
ValueType expand_keyof(AnalysisContext& ctx, ValueType type, std::optional<TableIndex> self_class,
                       const BindingMap& bindings, std::optional<TableIndex>& found_class);
std::pair<std::vector<TableIndex>, bool> annotation_class_tables(AnalysisContext& ctx,
                                                                 const AnnotationType& annotation,
                                                                 std::optional<TableIndex> self_class,
                                                                 const BindingMap& bindings);
// The name lookup over a list of class tables: the first typed field of that name.
std::function<std::optional<ValueType>(std::string_view)> union_with_named_field(AnalysisContext& ctx,
                                                                                std::vector<TableIndex> tables);

// ---- index-table field adoption
void adopt_index_table_fields(AnalysisContext& ctx, TableIndex table);

// ---- scope flavor facts (kept in the analysis context component)
using analysis::flavor_set_at;
using analysis::record_flavor_fact;

// ---- bare tables and the subtype oracle
// A shared callable: is a value of the first type acceptable where the second is expected.
TypeAcceptance subtype_predicate(const AnalysisContext& ctx);

}  // namespace orvane::engine::analysis::resolve_call
