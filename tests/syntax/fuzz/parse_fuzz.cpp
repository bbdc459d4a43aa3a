// Fuzz target: any bytes parse without a crash or hang into a lossless, well-formed tree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "syntax/ast.hpp"
#include "syntax/parser.hpp"

namespace {

using namespace orvane::syntax;

void check(bool ok) {
  if (!ok) std::abort();
}

void check_tree(const SyntaxTree& tree, std::string_view text) {
  check(tree.source() == text);
  // Every byte in exactly one token, in order.
  TextSize at = 0;
  for (const TokenData& t : tree.tokens()) {
    check(t.start == at && t.end > t.start);
    check(t.kind != kNoToken && t.kind != SyntaxKind::EoF);
    at = t.end;
  }
  check(at == text.size());
  // Every token and every node but the root stands in exactly one child list, its parent's.
  std::vector<std::uint8_t> token_seen(tree.tokens().size(), 0);
  std::vector<std::uint8_t> node_seen(tree.nodes().size(), 0);
  for (std::uint32_t n = 0; n < tree.nodes().size(); ++n) {
    for (SyntaxElement e : SyntaxNode(&tree, n).children()) {
      const std::uint32_t i = e.entry().index();
      if (e.is_token()) {
        check(i < token_seen.size() && !token_seen[i]++);
        check(tree.tokens()[i].parent == n);
      } else {
        check(i < node_seen.size() && i != 0 && !node_seen[i]++);
        check(tree.nodes()[i].has_parent && tree.nodes()[i].parent == n);
        // Views walk every node without failing.
        const SyntaxNode child(&tree, i);
        (void)AstExpr::cast(child);
        (void)child.static_path();
        (void)child.display_path();
      }
    }
  }
  for (std::uint8_t s : token_seen) check(s == 1);
  for (std::size_t i = 1; i < node_seen.size(); ++i) check(node_seen[i] == 1);
  for (const SyntaxError& e : tree.errors()) check(e.start <= e.end && e.end <= text.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const SyntaxTree tree = parser::parse(text);
  check_tree(tree, text);
  return 0;
}
