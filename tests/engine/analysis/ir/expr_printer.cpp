// Test helper: compact text of IR expressions.
#include "expr_printer.hpp"

#include <functional>

#include "core/value_type.hpp"

namespace orvane::engine::analysis::testing {

namespace {

// Turns IR expressions into short strings that tests can compare. Both public functions go through
// `render`, which formats a single expression and leaves its operands to the callback it is given:
// `show` passes one that recurses, `appended` one that prints an operand's id. Variables, function
// literals and table constructors print as a name or number and are not followed, so the recursion
// in `show` runs through operand expressions and never through a variable's source.
std::string op_text(OperatorCode op) {
  // Indexed by the enum's numeric value, so the order must match OperatorCode and the value must
  // lie in 0 to 17.
  static const char* const names[] = {"or", "and", "not", "<", ">", "<=", ">=", "~=", "==", "..",
                                      "+",  "-",   "*",   "/", "%", "#",  "^",  "?"};
  return names[static_cast<int>(op)];
}

std::string symbol_text(const AnalysisData& data, SymbolIndex s) {
  // A symbol whose name has no text prints by index, such as `#4`.
  const std::string* name = data.symbol(s).name.text();
  return name ? *name : "#" + std::to_string(s.value());
}

// `sub` renders an operand: deeply (show) or by id (appended).
std::string render(const AnalysisData& data, ExprId id, const std::function<std::string(ExprId)>& sub) {
  const Expr& e = data.expr(id);
  return std::visit(
      [&](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, Expr::Constant>) {
          // Literal values live in side maps keyed by expression id, not in the Constant itself.
          // They are tried first, because the type alone couldn't tell 1 from 2; a constant in
          // none of the maps, such as nil, falls through to its type.
          if (auto it = data.string_values.find(id); it != data.string_values.end()) return "Str(" + it->second + ")";
          if (auto it = data.number_values.find(id); it != data.number_values.end()) return "Num(" + it->second + ")";
          if (auto it = data.boolean_values.find(id); it != data.boolean_values.end())
            return std::string("Bool(") + (it->second ? "true" : "false") + ")";
          return "Const(" + core::to_debug_string(v.type) + ")";
        } else if constexpr (std::is_same_v<T, Expr::SymbolRef>) {
          return "Ref(" + symbol_text(data, v.symbol) + "@" + std::to_string(v.version) + ")";
        } else if constexpr (std::is_same_v<T, Expr::Binary>) {
          return "Bin(" + sub(v.lhs) + " " + op_text(v.op) + " " + sub(v.rhs) + ")";
        } else if constexpr (std::is_same_v<T, Expr::Unary>) {
          return "Un(" + op_text(v.op) + " " + sub(v.operand) + ")";
        } else if constexpr (std::is_same_v<T, Expr::SameAs>) {
          return "Same(" + sub(v.inner) + ")";
        } else if constexpr (std::is_same_v<T, Expr::Call>) {
          std::string out = "Call(" + sub(v.callee);
          // The separator comes before each argument, so a call without arguments prints as
          // `Call(callee)` with no stray mark.
          for (ExprId a : v.args) out += ";" + sub(a);
          out += ")";
          // Index 0, the first result, is left out; the second result of a call ends in `[1]`.
          if (v.result_index) out += "[" + std::to_string(v.result_index) + "]";
          if (v.as_statement) out += "!";
          if (v.method_call) out += ":";
          return out;
        } else if constexpr (std::is_same_v<T, Expr::FunctionLiteral>) {
          return "Fn(" + std::to_string(v.function.value()) + ")";
        } else if constexpr (std::is_same_v<T, Expr::TableConstructor>) {
          return "Table(" + std::to_string(v.table.value()) + ")";
        } else if constexpr (std::is_same_v<T, Expr::FieldAccess>) {
          return "Field(" + sub(v.receiver) + "." + v.name + ")";
        } else if constexpr (std::is_same_v<T, Expr::BracketIndex>) {
          // Prints the key expression and, when present, the key's name after `=`, so a test can
          // tell a key with a name from one without.
          return "Index(" + sub(v.receiver) + "[" + sub(v.key) + "]" + (v.key_name ? "=" + *v.key_name : "") + ")";
        } else if constexpr (std::is_same_v<T, Expr::VarargValue>) {
          return "Vararg(" + std::to_string(v.index) + (v.file_level ? ",file" : "") + ")";
        } else if constexpr (std::is_same_v<T, Expr::NonNilView>) {
          return "NonNil(" + sub(v.inner) + ")";
        } else if constexpr (std::is_same_v<T, Expr::TruthyView>) {
          return "Truthy(" + sub(v.inner) + ")";
        } else if constexpr (std::is_same_v<T, Expr::FalsyView>) {
          return "Falsy(" + sub(v.inner) + ")";
        } else if constexpr (std::is_same_v<T, Expr::ClassNarrow>) {
          return "Class(" + sub(v.inner) + "," + sub(v.witness) + ")";
        } else if constexpr (std::is_same_v<T, Expr::OverloadReturn>) {
          return "Overload(" + sub(v.fallback) + "," + sub(v.callee) + "," + std::to_string(v.return_index) + ")";
        } else if constexpr (std::is_same_v<T, Expr::WidenWith>) {
          return "Widen(" + sub(v.inner) + "," + core::to_debug_string(v.type) + ")";
        } else if constexpr (std::is_same_v<T, Expr::NarrowExcludeType>) {
          // The type comes first here and in Narrow, but last in Widen.
          return "Exclude(" + core::to_debug_string(v.type) + "," + sub(v.inner) + ")";
        } else if constexpr (std::is_same_v<T, Expr::NarrowByType>) {
          return "Narrow(" + core::to_debug_string(v.type) + "," + sub(v.inner) + ")";
        } else if constexpr (std::is_same_v<T, Expr::CallReturn>) {
          return "CallRet(" + sub(v.callee) + "," + std::to_string(v.index) + (v.argument ? "," + sub(*v.argument) : "") +
                 ")";
        } else if constexpr (std::is_same_v<T, Expr::BranchMerge>) {
          std::string out = "Merge[";
          // The comma goes before all sources but the first; an empty merge prints `Merge[]`.
          for (std::size_t i = 0; i < v.sources.size(); ++i) out += (i ? "," : "") + sub(v.sources[i]);
          return out + "]";
        } else {
          // Catches the alternatives not handled above. A newly added one would compile and print
          // `?` until it gets a branch of its own.
          return "?";
        }
      },
      e.variant());
}

}  // namespace

std::string show(const AnalysisData& data, ExprId id) {
  // The callback calls `show` again, so operands are expanded down to the leaves.
  return render(data, id, [&](ExprId inner) { return show(data, inner); });
}

std::string appended(const AnalysisData& data, std::size_t from) {
  std::string out;
  // Passing the expression count taken before a step lists just what that step added; a `from` at
  // or past the end gives an empty string.
  for (std::size_t i = from; i < data.exprs.size(); ++i) {
    out += "#" + std::to_string(i) + " " +
           render(data, ExprId(i), [](ExprId inner) { return "#" + std::to_string(inner.value()); }) + "\n";
  }
  return out;
}

}  // namespace orvane::engine::analysis::testing
