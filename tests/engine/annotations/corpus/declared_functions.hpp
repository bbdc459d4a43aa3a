// Test support: scanned-global records of a file's top-level function declarations, read
// directly from their doc comments, for the class-scan corpus test and benchmark.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/annotations/external_global.hpp"
#include "engine/annotations/function_record.hpp"
#include "syntax/ast.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::annotations::testing {

// The records of the file's top-level function declarations (`function A.b.c()`, `A:m()`).
inline std::vector<ExternalGlobal> declared_functions(const syntax::SyntaxTree& tree, const std::filesystem::path& file) {
  std::vector<ExternalGlobal> out;
  for (const syntax::Statement& statement : tree.root().statements()) {
    if (statement.kind() != syntax::Statement::Kind::FunctionDefinition) continue;
    const std::optional<syntax::SyntaxNode> name = statement.node().first_var_child();
    if (!name) continue;
    std::vector<std::string> path = name->static_path();
    if (path.empty()) continue;
    const bool method = name->is_method_syntax();
    ExternalGlobal g = function_declaration_record(statement.node(), statement.node(), method, file);
    g.name = path.front();
    if (path.size() > 1) {
      std::string member = std::move(path.back());
      path.pop_back();
      path.erase(path.begin());
      g.kind = global_kind::Method{std::move(path), std::move(member), method};
    }
    out.push_back(std::move(g));
  }
  return out;
}

}  // namespace orvane::engine::annotations::testing
