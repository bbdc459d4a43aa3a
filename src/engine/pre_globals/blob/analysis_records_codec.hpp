// Stored form of the scope, symbol and expression records of the stub store:
// DefNode, SymbolName (the stored SymbolIdentifier), Scope, Symbol, SymbolVersion,
// Expr with its operator code and narrowing conditions.
#pragma once

#include "engine/analysis/model/def_node.hpp"
#include "engine/analysis/model/expr.hpp"
#include "engine/analysis/model/scope.hpp"
#include "engine/analysis/model/symbol.hpp"
#include "engine/analysis/model/symbol_name.hpp"
#include "engine/pre_globals/blob/value_codec.hpp"

namespace orvane::engine::pre_globals::blob {

template <>
struct Codec<analysis::model::DefNode> {
  static void write(Encoder& e, const analysis::model::DefNode& value);
  static void read(Decoder& d, analysis::model::DefNode& value);
};

// Three variants: 0 Name (text), 1 FunctionRet (function id, position), 2 FileReturn.
template <>
struct Codec<analysis::model::SymbolName> {
  static void write(Encoder& e, const analysis::model::SymbolName& value);
  static void read(Decoder& d, analysis::model::SymbolName& value);
  // Write order of keys: by variant, then by the text or the id and position.
  static bool less(const analysis::model::SymbolName& a, const analysis::model::SymbolName& b);
};

template <>
struct Codec<analysis::model::Scope> {
  static void write(Encoder& e, const analysis::model::Scope& value);
  static void read(Decoder& d, analysis::model::Scope& value);
};

template <>
struct Codec<analysis::model::SymbolVersion> {
  static void write(Encoder& e, const analysis::model::SymbolVersion& value);
  static void read(Decoder& d, analysis::model::SymbolVersion& value);
};

template <>
struct Codec<analysis::model::Symbol> {
  static void write(Encoder& e, const analysis::model::Symbol& value);
  static void read(Decoder& d, analysis::model::Symbol& value);
};

// A u32 below 18.
template <>
struct Codec<analysis::model::OperatorCode> {
  static void write(Encoder& e, analysis::model::OperatorCode value);
  static void read(Decoder& d, analysis::model::OperatorCode& value);
};

// Five variants: 0 to 2 bare, 3 a class name, 4 an operator code and a number text.
template <>
struct Codec<analysis::model::NarrowKind> {
  static void write(Encoder& e, const analysis::model::NarrowKind& value);
  static void read(Decoder& d, analysis::model::NarrowKind& value);
};

// A condition of an overload selector: the argument's u64, then its NarrowKind.
template <>
struct Codec<analysis::model::NarrowSelector> {
  static void write(Encoder& e, const analysis::model::NarrowSelector& value);
  static void read(Decoder& d, analysis::model::NarrowSelector& value);
};

// Twenty-two variants; their fields in declaration order.
template <>
struct Codec<analysis::model::Expr> {
  static void write(Encoder& e, const analysis::model::Expr& value);
  static void read(Decoder& d, analysis::model::Expr& value);
};

}  // namespace orvane::engine::pre_globals::blob
