// Overload choice: arity, then string-literal arguments, then how well the argument
// types fit, with the function's own parameter list as the last word.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/analysis/call_queries.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve_call/call_resolution.hpp"
#include "engine/analysis/resolve_call/own_parameters.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::analysis::resolve_call {
namespace {

using core::ResolvedOverload;
using core::ResolvedOverloadParam;

// (arguments that do not fit, arguments that fit only without nil); lower is better.
using Score = std::pair<std::uint64_t, std::uint64_t>;

// Whether the call supplies the overload's leading "self" itself (a `:` call); a `.` call
// passes it as its first argument.
bool skips_self(const ResolvedOverload& o, bool implicit_self) {
  return implicit_self && !o.params.empty() && o.params.front().name == "self";
}

// The overload's parameters the call's arguments pair with.
std::span<const ResolvedOverloadParam> call_params(const ResolvedOverload& o, bool implicit_self) {
  // The span is a view into the overload, which must outlive it.
  std::span<const ResolvedOverloadParam> params(o.params);
  if (skips_self(o, implicit_self)) params = params.subspan(1);
  return params;
}

// Required parameters set the lower bound and the list length the upper one. An overload (a, b?)
// takes one or two arguments; a vararg lifts only the upper bound, so zero still fails.
bool passes_arity(const ResolvedOverload& o, std::size_t n, bool implicit_self) {
  if (o.is_return_only) return false;
  const auto params = call_params(o, implicit_self);
  std::size_t required = 0;
  for (const ResolvedOverloadParam& p : params) required += p.optional ? 0 : 1;
  return required <= n && (params.size() >= n || o.is_vararg);
}

// Null means the argument has no known text, which the filters below treat differently from a text
// that does not match.
const std::string* literal_text(const AnalysisContext& ctx, ExprId arg) {
  auto it = ctx.string_values.find(arg);
  return it == ctx.string_values.end() ? nullptr : &it->second;
}

// Every position up to the shorter of the two lists admits the argument's literal (or its lack).
bool passes_strict_literals(const AnalysisContext& ctx, const ResolvedOverload& o, std::span<const ExprId> args,
                            bool implicit_self) {
  const auto params = call_params(o, implicit_self);
  for (std::size_t i = 0; i < params.size() && i < args.size(); ++i) {
    if (!params[i].typ) continue;
    const std::string* text = literal_text(ctx, args[i]);
    std::optional<std::string> literal = text ? std::optional<std::string>(*text) : std::nullopt;
    if (string_literal_match(*params[i].typ, literal) == StringLiteralMatch::Differs) return false;
  }
  return true;
}

// An argument's known literal meets a literal parameter of another text.
bool has_explicit_mismatch(const AnalysisContext& ctx, const ResolvedOverload& o, std::span<const ExprId> args,
                           bool implicit_self) {
  const auto params = call_params(o, implicit_self);
  for (std::size_t i = 0; i < params.size() && i < args.size(); ++i) {
    const std::string* text = literal_text(ctx, args[i]);
    // An argument of unknown text is no mismatch here, which makes this filter looser than
    // passes_strict_literals.
    if (text == nullptr || !params[i].typ || !params[i].typ->is_string_literal()) continue;
    if (*params[i].typ->string_text() != *text) return true;
  }
  return false;
}

// Every literal-typed parameter is met by an argument with exactly that literal.
bool literal_params_met(const AnalysisContext& ctx, const ResolvedOverload& o, std::span<const ExprId> args,
                        bool implicit_self) {
  const auto params = call_params(o, implicit_self);
  // A literal parameter past the last argument is not tested, so leaving it out does not count
  // against the overload.
  for (std::size_t i = 0; i < params.size() && i < args.size(); ++i) {
    if (!params[i].typ || !params[i].typ->is_string_literal()) continue;
    const std::string* text = literal_text(ctx, args[i]);
    if (text == nullptr || *text != *params[i].typ->string_text()) return false;
  }
  return true;
}

// One argument raises at most one of the two counters; any other result leaves the score as it
// was.
void count_fit(const AnalysisContext& ctx, const ValueType& param, bool optional, const ValueType& arg, Score& s) {
  const std::uint8_t fit = type_matches_literal_kind(ctx, param, optional, arg);
  if (fit == ARGUMENT_MISFITS) ++s.first;
  if (fit == ARGUMENT_FITS_WITHOUT_NIL) ++s.second;
}

// Pairs without a known type on both sides cost nothing, and neither do extra arguments taken by a
// vararg. A score of (0, 0) therefore means no known misfit, not a proven fit.
Score score_overload(const AnalysisContext& ctx, const ResolvedOverload& o,
                     std::span<const std::optional<ValueType>> arg_types, bool implicit_self) {
  const auto params = call_params(o, implicit_self);
  Score s{0, 0};
  for (std::size_t i = 0; i < arg_types.size() && i < params.size(); ++i) {
    if (!arg_types[i] || !params[i].typ) continue;
    count_fit(ctx, *params[i].typ, params[i].optional, *arg_types[i], s);
  }
  return s;
}

// The offset skips parameters the call fills itself: with an offset of 1, argument 0 is measured
// against parameter 1. Parameters without a type cost nothing, as in score_overload, so the two
// scores can be compared.
Score score_own_params(const AnalysisContext& ctx, FunctionIndex function, std::uint64_t param_offset,
                       std::span<const std::optional<ValueType>> arg_types) {
  Score s{0, 0};
  for (std::size_t i = 0; i < arg_types.size(); ++i) {
    if (!arg_types[i]) continue;
    const std::optional<ValueType> param = own_param_type(ctx, function, i + param_offset);
    if (!param) continue;
    count_fit(ctx, *param, param->includes_nil(), *arg_types[i], s);
  }
  return s;
}

std::uint64_t distance(const ResolvedOverload& o, std::uint64_t n, bool implicit_self) {
  const std::uint64_t p = call_params(o, implicit_self).size();
  // The larger count comes first because the values are unsigned. For two arguments, a plain
  // two-parameter overload is at 0, while a three-parameter one and a two-parameter vararg are
  // both at 1.
  const std::uint64_t spread = n > p ? n - p : p - n;
  return spread + (n >= p && o.is_vararg ? 1 : 0);
}

// A self_offset of 1 records that the first argument pairs with the overload's second parameter.
OverloadChoice chosen(const ResolvedOverload& o, bool implicit_self) {
  OverloadChoice choice;
  choice.self_offset = skips_self(o, implicit_self) ? 1 : 0;
  choice.chosen = o;
  return choice;
}

}  // namespace

// Ends in one of three ways: an empty choice when no overload is good enough, a single chosen
// overload, or only tie_returns when several fit equally well. The filters keep the order of the
// overload list, which decides the last ties.
OverloadChoice choose_overload(AnalysisContext& ctx, std::span<const core::ResolvedOverload> overloads,
                               std::span<const ExprId> args, std::uint64_t return_index, FunctionIndex function,
                               std::uint64_t param_offset) {
  const bool implicit_self = param_offset > 0;
  std::vector<const ResolvedOverload*> kept;
  for (const ResolvedOverload& o : overloads) {
    if (passes_arity(o, args.size(), implicit_self)) kept.push_back(&o);
  }
  if (kept.empty()) return {};

  std::vector<const ResolvedOverload*> candidates;
  // Literals narrow the field only when there is a choice. The strict pass goes first; if it
  // rejects every overload, those without a known conflicting text come back.
  if (kept.size() >= 2) {
    for (const ResolvedOverload* o : kept) {
      if (passes_strict_literals(ctx, *o, args, implicit_self)) candidates.push_back(o);
    }
    if (candidates.empty()) {
      for (const ResolvedOverload* o : kept) {
        if (!has_explicit_mismatch(ctx, *o, args, implicit_self)) candidates.push_back(o);
      }
    }
    if (candidates.empty()) return {};
  } else {
    candidates = std::move(kept);
  }
  // A sole candidate has no rival to lose to, so its literal parameters must be met outright. One
  // overload taking "x", called with a string of unknown text, gives an empty choice.
  if (candidates.size() == 1 && !literal_params_met(ctx, *candidates.front(), args, implicit_self)) return {};

  // Resolving may append records; the overloads pointed into stay put (chunked lists,
  // node-based overlay maps, a read-only store).
  std::vector<std::optional<ValueType>> arg_types;
  arg_types.reserve(args.size());
  for (const ExprId arg : args) arg_types.push_back(resolve::resolve_expr(ctx, arg));

  std::vector<Score> scores;
  scores.reserve(candidates.size());
  for (const ResolvedOverload* o : candidates) scores.push_back(score_overload(ctx, *o, arg_types, implicit_self));
  platform::invariant(!scores.empty(), "candidates is non-empty");
  // Pairs compare by their first number, then by the second, so three arguments that fit only
  // without nil, (0, 3), beat a single misfit, (1, 0).
  Score best = scores.front();
  for (const Score& s : scores) best = std::min(best, s);
  std::vector<const ResolvedOverload*> tied;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (scores[i] == best) tied.push_back(candidates[i]);
  }

  // An imperfect overload must be strictly better than the function's own parameters: (1, 0)
  // against (1, 0) gives an empty choice. At (0, 0) the own parameters are not consulted.
  if (best != Score{0, 0} && !(best < score_own_params(ctx, function, param_offset, arg_types))) return {};
  if (tied.size() == 1) return chosen(*tied.front(), implicit_self);

  platform::invariant(tied.size() >= 2, "tied has >= 2 elements");
  // Starts at the largest value so that the first tied overload replaces it.
  std::uint64_t nearest_distance = UINT64_MAX;
  for (const ResolvedOverload* o : tied)
    nearest_distance = std::min(nearest_distance, distance(*o, args.size(), implicit_self));
  std::vector<const ResolvedOverload*> nearest;
  for (const ResolvedOverload* o : tied) {
    if (distance(*o, args.size(), implicit_self) == nearest_distance) nearest.push_back(o);
  }
  // Nothing separates these overloads, so the call gets a union of returns. It is built from every
  // tied overload, including those farther away: distances 0, 0 and 1 give three members.
  if (best == Score{0, 0} && nearest.size() >= 2) {
    std::vector<ValueType> returns;
    returns.reserve(tied.size());
    for (const ResolvedOverload* o : tied) returns.push_back(o->return_type_at(return_index));
    OverloadChoice choice;
    choice.tie_returns = ValueType::union_of(std::move(returns));
    return choice;
  }
  // Either one overload is nearest, or the tie is between imperfect ones and the earliest in the
  // list wins.
  return chosen(*nearest.front(), implicit_self);
}

}  // namespace orvane::engine::analysis::resolve_call
