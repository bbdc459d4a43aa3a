// Argument positions of class names in class-creating calls, and keyed entry names.
#include "engine/analysis/ir/class_name_positions.hpp"

#include <algorithm>

#include "engine/annotations/class_name_arguments.hpp"
#include "engine/annotations/type_queries.hpp"
#include "syntax/ast.hpp"

namespace orvane::engine::analysis::ir {

using core::TypeKind;
using core::ValueType;
using syntax::AstExpr;
using syntax::SyntaxNode;

namespace {

bool is_defclass_variable(const ValueType& type, std::string_view defclass) {
  if (type.is(TypeKind::TypeVariable)) return type.text() == defclass;
  if (type.is(TypeKind::Union)) {
    for (const ValueType& member : type.members())
      if (member.is(TypeKind::TypeVariable) && member.text() == defclass) return true;
  }
  return false;
}

}  // namespace

std::vector<std::uint64_t> class_name_arg_positions(const Function& function, bool method_call,
                                                    std::string_view defclass, bool overloads) {
  std::vector<std::uint64_t> positions;
  const auto& annotations = function.param_annotations;
  std::size_t first = 0;
  if (method_call && !annotations.empty()) {
    const annotations::AnnotationType& receiver = annotations[0];
    const std::string* name = receiver.simple_text();
    if ((name && name->empty()) || receiver.kind() == annotations::AnnotationKind::Parameterized) first = 1;
  }
  for (std::size_t i = first; i < annotations.size(); ++i)
    if (annotations::contains_backtick(annotations[i])) positions.push_back(i - first);

  if (overloads) {
    for (const core::ResolvedOverload& overload : function.overloads) {
      if (overload.is_return_only) continue;
      std::uint64_t position = 0;
      for (std::size_t i = 0; i < overload.params.size(); ++i) {
        const core::ResolvedOverloadParam& param = overload.params[i];
        if (param.name == "...") continue;
        if (i == 0 && method_call && param.name == "self") continue;
        if (param.typ && is_defclass_variable(*param.typ, defclass)) positions.push_back(position);
        ++position;
      }
    }
  }
  std::sort(positions.begin(), positions.end());
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  return positions;
}

std::optional<std::string> lower_scanned_function_global(const SyntaxNode& call,
                                                         const StringMap<std::uint64_t>& positions) {
  const std::optional<SyntaxNode> target = call.call_target();
  if (!target || target->is_method_syntax()) return std::nullopt;
  const std::vector<std::string> path = target->static_path();
  if (path.size() != 1) return std::nullopt;
  const auto it = positions.find(path[0]);
  if (it == positions.end() || it->second == 0) return std::nullopt;
  const std::optional<SyntaxNode> list = call.call_arguments();
  if (!list) return std::nullopt;
  const std::vector<AstExpr> args = list->child_expressions();
  if (it->second > args.size()) return std::nullopt;
  const AstExpr& arg = args[it->second - 1];
  if (arg.kind() != AstExpr::Kind::Literal) return std::nullopt;
  const std::optional<std::string> text = arg.node().string_literal_text();
  if (!text) return std::nullopt;
  return annotations::unquote_literal_text(*text);
}

}  // namespace orvane::engine::analysis::ir
