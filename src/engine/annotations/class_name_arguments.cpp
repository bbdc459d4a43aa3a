// The add-on-name local and class names read from call arguments.
#include "engine/annotations/class_name_arguments.hpp"

#include <vector>

#include "engine/annotations/call_recognisers.hpp"

namespace orvane::engine::annotations {

using syntax::AstExpr;
using syntax::Statement;
using syntax::SyntaxKind;
using syntax::SyntaxNode;

std::string unquote_literal_text(std::string_view raw) { return std::string(trim_quotes(raw)); }

namespace {

// The names and values of a local statement.
struct LocalParts {
  std::vector<std::string> names;
  std::vector<AstExpr> values;
};
LocalParts local_parts(const SyntaxNode& statement) {
  LocalParts out;
  if (auto names = statement.name_list()) out.names = names->name_texts();
  if (auto values = statement.call_arguments()) out.values = values->child_expressions();
  return out;
}

}  // namespace

std::optional<std::string> addon_name_local(const SyntaxNode& block) {
  for (const Statement& s : block.statements()) {
    if (s.kind() != Statement::Kind::LocalAssign) continue;
    LocalParts parts = local_parts(s.node());
    if (parts.values.size() != 1 || parts.values[0].kind() != AstExpr::Kind::VarArgs) continue;
    if (parts.names.empty()) return std::nullopt;
    return parts.names[0];
  }
  return std::nullopt;
}

std::optional<std::pair<std::string, std::uint64_t>> resolve_class_name_argument(std::span<const AstExpr> arguments,
                                                                                 std::span<const std::uint64_t> positions,
                                                                                 const ClassNameContext& context) {
  for (std::uint64_t p : positions) {
    if (p >= arguments.size()) continue;
    const AstExpr& arg = arguments[p];
    if (arg.kind() == AstExpr::Kind::Literal) {
      if (auto text = arg.node().string_literal_text()) return std::pair{unquote_literal_text(*text), p};
      continue;
    }
    if (arg.kind() != AstExpr::Kind::Var) continue;
    std::vector<std::string> path = arg.node().static_path();
    if (path.size() != 1) continue;
    if (context.addon_name_local && path[0] == *context.addon_name_local) {
      if (!context.addon_name) return std::nullopt;
      return std::pair{std::string(*context.addon_name), p};
    }
    if (auto it = context.constants.find(path[0]); it != context.constants.end()) return std::pair{it->second, p};
  }
  return std::nullopt;
}

}  // namespace orvane::engine::annotations
