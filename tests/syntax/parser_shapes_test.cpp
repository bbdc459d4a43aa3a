// Parser shapes against golden tree dumps (set ORVANE_UPDATE_GOLDEN=1 to rewrite them).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "syntax/parser.hpp"
#include "syntax/tree_dump.hpp"

namespace orvane::syntax {
namespace {

namespace fs = std::filesystem;

// Parses each `.lua` file in the shapes folder, renders the tree and its errors as text, and
// compares that with the `.tree` file of the same name. Files are read and written in binary mode
// so that line breaks, and with them the offsets, stay unchanged.
std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string render(const SyntaxTree& tree) {
  std::string out = dump_tree(tree);
  out += "errors:\n";
  for (const SyntaxError& e : tree.errors()) {
    out += "  " + std::to_string(e.start) + ".." + std::to_string(e.end) + ": " + e.message;
    if (e.not_analyzed) out += " [not analyzed]";
    out += "\n";
  }
  return out;
}

TEST(ParserShapes, MatchGoldenDumps) {
  const fs::path dir = fs::path(ORVANE_FIXTURES_DIR) / "syntax" / "shapes";
  // Any value switches to rewriting, even an empty one or `0`. Nothing is compared in that mode.
  const bool update = std::getenv("ORVANE_UPDATE_GOLDEN") != nullptr;
  int checked = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() != ".lua") continue;
    fs::path golden = entry.path();
    golden.replace_extension(".tree");
    const SyntaxTree tree = parser::parse(read_file(entry.path()));
    const std::string actual = render(tree);
    if (update) {
      std::ofstream(golden, std::ios::binary) << actual;
    } else {
      EXPECT_EQ(actual, read_file(golden)) << entry.path();
    }
    ++checked;
  }
  // An empty folder would otherwise pass without checking anything.
  EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace orvane::syntax
