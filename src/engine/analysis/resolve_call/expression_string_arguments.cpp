// String arguments that hold Lua code for an `expression<Env, T>` parameter: the code
// is parsed as a returned expression, typed with its names resolved in Env's classes,
// and its type may bind T.
#include <algorithm>

#include "engine/analysis/call_queries.hpp"
#include "engine/analysis/resolve_call/expression_argument.hpp"
#include "engine/analysis/snippet_typing.hpp"
#include "syntax/parser.hpp"

namespace orvane::engine::analysis::resolve_call {

namespace ty = annotations::ty;

namespace {

// Accepts `expression<Env>` and `expression<Env, T>`, and gives null for other annotations or a
// position past the list. The pointer leads into the annotations passed in.
const ty::Parameterized* expression_annotation(std::span<const AnnotationType> annotations, std::uint64_t j) {
  if (j >= annotations.size()) return nullptr;
  const auto* p = annotations[j].as<ty::Parameterized>();
  if (!p || p->name != "expression" || p->args.empty() || p->args.size() > 2) return nullptr;
  return p;
}

// A bare expression is not a Lua chunk, so `hp > 0` is parsed as `return hp > 0` and the type of
// the returned value is the answer.
std::optional<ValueType> type_snippet(AnalysisContext& ctx, const std::string& code, std::vector<TableIndex> envs) {
  const syntax::SyntaxTree chunk = syntax::parser::parse("return " + code);
  return snippet_return_type(chunk, union_with_named_field(ctx, std::move(envs)));
}

}  // namespace

ExpressionArgument type_expression_argument(AnalysisContext& ctx, std::span<const annotations::GenericDecl> generics,
                                            const ty::Parameterized& expression, std::vector<TableIndex> envs,
                                            ExprId arg, CallBindings& bindings) {
  ExpressionArgument entry;
  // Copied here because `envs` is moved into the typer further down.
  entry.environments = envs;
  if (expression.args.size() < 2) return entry;
  const AnnotationType& expected = expression.args[1];
  entry.expected = resolve_annotated_call_return(ctx, expected, generics, nullptr);
  const std::string* name = expected.simple_text();
  // T is inferred only if it is a plain name, declared among the generics and not bound yet. With
  // `expression<Env, boolean>` the code is not typed here; the entry just carries the expected
  // type.
  const bool open_generic =
      name && !bindings.bindings.contains(*name) &&
      std::any_of(generics.begin(), generics.end(), [&](const annotations::GenericDecl& g) { return g.name == *name; });
  auto code = ctx.string_values.find(arg);
  if (!open_generic || code == ctx.string_values.end()) return entry;
  const std::string text = code->second;
  std::optional<ValueType> type = type_snippet(ctx, text, std::move(envs));
  // Any would bind T without saying anything about it, so T stays open for another argument.
  if (!type || type->is(core::TypeKind::Any)) return entry;
  bindings.bindings.emplace(*name, std::move(*type));
  bindings.inferred_names.insert(*name);
  entry.bound = true;
  return entry;
}

void type_expression_string_arguments(AnalysisContext& ctx, FunctionIndex function, std::span<const ExprId> args,
                                      std::span<const TextRange> arg_ranges, std::uint64_t param_offset,
                                      CallBindings& bindings) {
  const Function& f = ctx.function(function);
  // The annotations and generics are copied because typing an argument may change the context,
  // while `expression` points into this list throughout the loop.
  const std::vector<AnnotationType> annotations = f.param_annotations;
  std::vector<annotations::GenericDecl> generics;
  for (const GenericConstraintText& g : f.generic_constraints_raw) generics.push_back({g.name, g.constraint});
  for (std::uint64_t k = 0; k < args.size() && k < arg_ranges.size(); ++k) {
    // An offset of 1 pairs argument 0 with annotation 1.
    const ty::Parameterized* expression = expression_annotation(annotations, k + param_offset);
    if (!expression) continue;
    // Reads the bindings made so far, so the arguments must be taken left to right: what an
    // earlier one binds can settle Env for a later one.
    std::vector<TableIndex> envs =
        annotation_class_tables(ctx, expression->args[0], std::nullopt, bindings.bindings).first;
    // Without a class table for Env the argument gets no entry.
    if (envs.empty()) continue;
    ExpressionArgument entry = type_expression_argument(ctx, generics, *expression, std::move(envs), args[k], bindings);
    ctx.calls.expression_arguments.insert_or_assign(args[k], std::move(entry));
  }
}

}  // namespace orvane::engine::analysis::resolve_call
