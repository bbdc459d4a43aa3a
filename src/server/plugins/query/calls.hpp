// The parts of a call a plug-in reads (receiver, method, arguments) and the literal
// values of constant expressions.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "server/plugins/query/plugin_snapshot.hpp"

namespace orvane::server::plugins::query {

struct LiteralValue {
  enum class Kind : std::uint8_t { String, Number, Boolean, Nil };
  Kind kind = Kind::Nil;
  std::string text;
  double number = 0;
  bool boolean = false;

  static LiteralValue string(std::string text) { return {Kind::String, std::move(text), 0, false}; }
  static LiteralValue of_number(double value) { return {Kind::Number, {}, value, false}; }
  static LiteralValue of_boolean(bool value) { return {Kind::Boolean, {}, 0, value}; }
  static LiteralValue nil() { return {}; }
  friend bool operator==(const LiteralValue&, const LiteralValue&) = default;
};

struct InitializerCall {
  std::vector<std::uint64_t> args;
  std::vector<model::TextRange> arg_ranges;
  std::optional<std::string> receiver;
  std::optional<std::string> method;
};

struct ArgDescription {
  std::optional<LiteralValue> literal;
  // "nil", "boolean", "number", "string", "function", "table" or "other".
  std::string_view kind;
  std::uint64_t expr = 0;
  model::TextRange range;
};

// A decimal Lua numeral as a whole ("5", "5.", ".5", "-2.5E-1"), or nothing (hexadecimal
// numerals included).
std::optional<double> read_decimal_numeral(std::string_view text) noexcept;

// The literal a constant expression stands for: nil, a boolean (true when its value is
// unknown), a decimal number from its recorded text, a string's recorded text.
std::optional<LiteralValue> literal_value(const PluginSnapshot& snapshot, std::uint64_t expr);

// The arguments, receiver name and method name of the call at `expr`; nothing when it is
// no call of the file's list.
std::optional<InitializerCall> initializer_call(const PluginSnapshot& snapshot, std::uint64_t expr);

// One description per argument, up to the shorter of the two lists.
std::vector<ArgDescription> describe_args(const PluginSnapshot& snapshot, std::span<const std::uint64_t> args,
                                          std::span<const model::TextRange> ranges);

}  // namespace orvane::server::plugins::query
