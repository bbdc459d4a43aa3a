// Call parts, argument descriptions and literal values.
#include "server/plugins/query/calls.hpp"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <string>

namespace orvane::server::plugins::query {

using core::TypeKind;
using model::Expr;

namespace {

// Turns constant expressions into literal values and call expressions into receiver, method and
// arguments. Positions are resolved through the snapshot's bounds-checked lookups, so one outside
// the list gives "other" or nothing. An argument description pairs two independent readings of the
// same expression: a kind word, which is always present, and a literal, which may be missing.
// Number text has to pass a grammar check before it is converted.
bool is_number_kind(TypeKind kind) noexcept { return kind == TypeKind::Number || kind == TypeKind::NumberLiteral; }

std::size_t skip_digits(std::string_view text, std::size_t at) noexcept {
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
  return at;
}

// The expression's form is tested first and a constant's type second. The returned views point at
// string literals, so they stay valid after the snapshot is gone. A hexadecimal constant is still
// "number" here although literal_value yields nothing for it.
std::string_view argument_kind(const PluginSnapshot& snapshot, std::uint64_t position) noexcept {
  const Expr* expr = snapshot.expr_at(position);
  if (!expr) return "other";
  if (expr->kind() == model::ExprKind::TableConstructor) return "table";
  if (expr->kind() == model::ExprKind::FunctionLiteral) return "function";
  const auto* constant = expr->as<Expr::Constant>();
  if (!constant) return "other";
  const TypeKind kind = constant->type.kind();
  if (kind == TypeKind::Nil) return "nil";
  if (kind == TypeKind::Boolean) return "boolean";
  if (is_number_kind(kind)) return "number";
  if (kind == TypeKind::String) return "string";
  return "other";
}

}  // namespace

// The grammar is checked by hand because from_chars alone would also accept "inf" and "nan".
// "-2.5E-1" passes as sign, 2, point, 5, exponent sign, 1 and gives -0.25; "0x10" stops at the x
// and is refused.
std::optional<double> read_decimal_numeral(std::string_view text) noexcept {
  std::size_t at = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  const std::size_t whole_start = at;
  at = skip_digits(text, at);
  bool digits = at > whole_start;
  if (at < text.size() && text[at] == '.') {
    const std::size_t fraction_start = ++at;
    at = skip_digits(text, at);
    // Digits on one side of the point are enough, so "5." and ".5" pass while "." does not.
    digits = digits || at > fraction_start;
  }
  // Passing this test also proves the text is not empty, which text.front() below depends on.
  if (!digits) return std::nullopt;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    const std::size_t exponent_start = at;
    at = skip_digits(text, at);
    // An exponent mark needs at least one digit after it: "1e" and "1e+" are refused.
    if (at == exponent_start) return std::nullopt;
  }
  if (at != text.size()) return std::nullopt;
  // from_chars takes a leading minus but no plus.
  if (text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Past the double range from_chars gives no value; the interpreter's strtod gives
  // infinity or zero, and so does this (the text is a plain decimal numeral by now).
  if (error == std::errc::result_out_of_range) return std::strtod(std::string(text).c_str(), nullptr);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<LiteralValue> literal_value(const PluginSnapshot& snapshot, std::uint64_t expr) {
  const Expr* found = snapshot.expr_at(expr);
  const auto* constant = found ? found->as<Expr::Constant>() : nullptr;
  if (!constant) return std::nullopt;
  const TypeKind kind = constant->type.kind();
  const model::ExprId id(expr);
  if (kind == TypeKind::Nil) return LiteralValue::nil();
  if (kind == TypeKind::Boolean) return LiteralValue::of_boolean(constant->type.boolean_value().value_or(true));
  if (is_number_kind(kind)) {
    // The constant's type tells only that it is a number; the value comes from the text recorded
    // under the expression's id. Without recorded text there is no literal.
    const auto text = snapshot.number_literals().find(id);
    if (text == snapshot.number_literals().end()) return std::nullopt;
    const std::optional<double> value = read_decimal_numeral(text->second);
    if (!value) return std::nullopt;
    return LiteralValue::of_number(*value);
  }
  if (kind == TypeKind::String) {
    const auto text = snapshot.string_literals().find(id);
    if (text == snapshot.string_literals().end()) return std::nullopt;
    return LiteralValue::string(text->second);
  }
  return std::nullopt;
}

// Parts are filled in as they become known, so a call whose callee cannot be looked up still
// returns its arguments. `a.b(x)` gives receiver "a" and method "b", `f(x)` gives receiver "f" and
// no method, and `g().b(x)` gives method "b" without a receiver.
std::optional<InitializerCall> initializer_call(const PluginSnapshot& snapshot, std::uint64_t expr) {
  const Expr* found = snapshot.expr_at(expr);
  const auto* call = found ? found->as<Expr::Call>() : nullptr;
  if (!call) return std::nullopt;
  InitializerCall parts;
  for (const model::ExprId arg : call->args) parts.args.push_back(arg.value());
  const auto ranges = call->args.ranges();
  parts.arg_ranges.assign(ranges.begin(), ranges.end());
  const Expr* callee = snapshot.expr_at(call->callee.value());
  if (!callee) return parts;
  const auto name_of = [&](std::optional<std::uint64_t> symbol) -> std::optional<std::string> {
    const std::string* name = symbol ? snapshot.symbol_name(*symbol) : nullptr;
    if (!name) return std::nullopt;
    return *name;
  };
  if (const auto* access = callee->as<Expr::FieldAccess>()) {
    parts.receiver = name_of(referenced_symbol(snapshot, access->receiver.value()));
    parts.method = access->name;
  } else if (callee->as<Expr::SymbolRef>() && !call->method_call) {
    parts.receiver = name_of(referenced_symbol(snapshot, call->callee.value()));
  }
  return parts;
}

std::vector<ArgDescription> describe_args(const PluginSnapshot& snapshot, std::span<const std::uint64_t> args,
                                          std::span<const model::TextRange> ranges) {
  std::vector<ArgDescription> described;
  // The shorter length keeps both subscripts in range: three arguments with two ranges give two
  // descriptions.
  const std::size_t count = std::min(args.size(), ranges.size());
  described.reserve(count);
  for (std::size_t i = 0; i < count; ++i)
    described.push_back(ArgDescription{literal_value(snapshot, args[i]), argument_kind(snapshot, args[i]), args[i],
                                       ranges[i]});
  return described;
}

}  // namespace orvane::server::plugins::query
