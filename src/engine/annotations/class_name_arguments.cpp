// File string constants, the add-on-name local and class names read from arguments.
#include "engine/annotations/class_name_arguments.hpp"

#include <vector>

namespace orvane::engine::annotations {

using syntax::AstExpr;
using syntax::Statement;
using syntax::SyntaxKind;
using syntax::SyntaxNode;

std::string unquote_literal_text(std::string_view raw) {
  while (!raw.empty() && (raw.front() == '"' || raw.front() == '\'')) raw.remove_prefix(1);
  while (!raw.empty() && (raw.back() == '"' || raw.back() == '\'')) raw.remove_suffix(1);
  return std::string(raw);
}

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

// One count per name each node binds.
void count_bindings(const SyntaxNode& root, std::unordered_map<std::string, std::uint32_t>& counts) {
  auto bump = [&](const std::string& name) {
    if (auto it = counts.find(name); it != counts.end()) ++it->second;
  };
  for (SyntaxNode node : root.descendant_nodes()) {
    switch (node.kind()) {
      case SyntaxKind::FunctionDefinition:
        if (node.has_child_of_kind(SyntaxKind::LocalKeyword)) {
          if (auto name = node.name_text()) bump(*name);
        }
        break;
      case SyntaxKind::ForCountLoop:
        if (auto name = node.name_text()) bump(*name);
        break;
      case SyntaxKind::ForInLoop:
        if (auto names = node.name_list())
          for (const std::string& n : names->name_texts()) bump(n);
        break;
      case SyntaxKind::LocalAssignStatement:
        if (auto names = node.name_list())
          for (const std::string& n : names->name_texts()) bump(n);
        break;
      case SyntaxKind::ParameterList:
        for (const std::string& n : node.parameter_names()) bump(n);
        break;
      case SyntaxKind::AssignStatement:
        if (auto vars = node.variable_list()) {
          for (const SyntaxNode& target : vars->var_children()) {
            std::vector<std::string> path = target.static_path();
            if (path.size() == 1) bump(path[0]);
          }
        }
        break;
      default: break;
    }
  }
}

}  // namespace

FileStringConstants file_string_constants(const SyntaxNode& block) {
  FileStringConstants constants;
  for (const Statement& s : block.statements()) {
    if (s.kind() != Statement::Kind::LocalAssign) continue;
    LocalParts parts = local_parts(s.node());
    if (parts.names.size() != 1 || parts.values.size() != 1) continue;
    if (parts.values[0].kind() != AstExpr::Kind::Literal) continue;
    auto text = parts.values[0].node().string_literal_text();
    if (!text) continue;
    constants.insert_or_assign(parts.names[0], unquote_literal_text(*text));
  }
  if (constants.empty()) return constants;

  std::unordered_map<std::string, std::uint32_t> counts;
  for (const auto& entry : constants) counts.emplace(entry.first, 0);
  count_bindings(block, counts);
  for (auto it = constants.begin(); it != constants.end();) {
    if (counts[it->first] != 1) {
      it = constants.erase(it);
    } else {
      ++it;
    }
  }
  return constants;
}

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
