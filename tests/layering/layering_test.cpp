// Every #include of a project header points down the component order.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Component {
  std::string name;
  std::string folder;                // relative to src/
  std::vector<std::string> exclude;  // subfolders that are components of their own
  size_t rank = 0;
};

std::vector<std::string> split(const std::string& text, char sep) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : text) {
    if (c == sep) {
      out.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  out.push_back(cur);
  return out;
}

std::vector<Component> components() {
  // One "name|folder|excludes" line per component, in declaration order.
  std::vector<Component> out;
  std::ifstream in(ORVANE_LAYERS_FILE);
  std::string entry;
  while (std::getline(in, entry)) {
    if (entry.empty()) continue;
    auto parts = split(entry, '|');
    Component c;
    c.name = parts.at(0);
    c.folder = parts.at(1);
    c.rank = out.size();
    out.push_back(c);
  }
  return out;
}

// The header named by a quoted #include line, or "" (angle includes are not ours).
std::string quoted_include(const std::string& line) {
  size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos || line[i] != '#') return "";
  i = line.find_first_not_of(" \t", i + 1);
  if (i == std::string::npos || line.compare(i, 7, "include") != 0) return "";
  i = line.find_first_not_of(" \t", i + 7);
  if (i == std::string::npos || line[i] != '"') return "";
  const size_t end = line.find('"', i + 1);
  return end == std::string::npos ? "" : line.substr(i + 1, end - i - 1);
}

// The component that owns a path relative to src/: the longest folder prefix.
const Component* owner(const std::vector<Component>& comps, const std::string& rel) {
  const Component* best = nullptr;
  for (const auto& c : comps) {
    const std::string prefix = c.folder + "/";
    if (rel.rfind(prefix, 0) == 0 && (!best || c.folder.size() > best->folder.size())) best = &c;
  }
  return best;
}

TEST(Layering, IncludesPointDownTheComponentOrder) {
  const auto comps = components();
  ASSERT_FALSE(comps.empty());
  const fs::path src = fs::path(ORVANE_SOURCE_DIR) / "src";
  std::vector<std::string> violations;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file()) continue;
    const auto ext = entry.path().extension();
    if (ext != ".cpp" && ext != ".hpp" && ext != ".inc") continue;
    const std::string rel = fs::relative(entry.path(), src).generic_string();
    const Component* self = owner(comps, rel);
    if (!self) continue;  // the executable's main.cpp sits above every component
    std::ifstream in(entry.path());
    std::string line;
    int lineno = 0;
    while (std::getline(in, line)) {
      ++lineno;
      const std::string header = quoted_include(line);
      if (header.empty()) continue;
      const Component* target = owner(comps, header);
      if (target && target->rank > self->rank) {
        violations.push_back(rel + ":" + std::to_string(lineno) + " (" + self->name + ") includes " +
                             header + " (" + target->name + ")");
      }
    }
  }
  std::ostringstream msg;
  for (const auto& v : violations) msg << v << "\n";
  EXPECT_TRUE(violations.empty()) << msg.str();
}

// Folders of src/ that a folder never includes from, whatever the component order says: the
// workspace stays usable without the protocol and the commands, and the commands without the
// protocol.
struct Forbidden {
  std::string folder;
  std::vector<std::string> never;
  // Folders under a forbidden one that stay open: the plug-in host sits below the server and
  // the commands run plug-ins too.
  std::vector<std::string> except = {};
};

TEST(Layering, WorkspaceIncludesNeitherServerNorCommandsAndCommandsNotServer) {
  const std::vector<Forbidden> rules = {{"workspace/", {"server/", "cli/"}}, {"cli/", {"server/"}, {"server/plugins/"}}};
  const fs::path src = fs::path(ORVANE_SOURCE_DIR) / "src";
  std::vector<std::string> violations;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file()) continue;
    const std::string rel = fs::relative(entry.path(), src).generic_string();
    for (const auto& rule : rules) {
      if (rel.rfind(rule.folder, 0) != 0) continue;
      std::ifstream in(entry.path());
      std::string line;
      int lineno = 0;
      while (std::getline(in, line)) {
        ++lineno;
        const std::string header = quoted_include(line);
        const bool excepted = std::any_of(rule.except.begin(), rule.except.end(),
                                          [&](const std::string& open) { return header.rfind(open, 0) == 0; });
        for (const auto& never : rule.never) {
          if (!excepted && header.rfind(never, 0) == 0)
            violations.push_back(rel + ":" + std::to_string(lineno) + " includes " + header);
        }
      }
    }
  }
  std::ostringstream msg;
  for (const auto& v : violations) msg << v << "\n";
  EXPECT_TRUE(violations.empty()) << msg.str();
}

// The JSON library belongs to the protocol: nothing else reads JSON with it.
TEST(Layering, OnlyTheProtocolIncludesTheJsonLibrary) {
  const fs::path src = fs::path(ORVANE_SOURCE_DIR) / "src";
  std::vector<std::string> violations;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file()) continue;
    const std::string rel = fs::relative(entry.path(), src).generic_string();
    if (rel.rfind("server/lsp/", 0) == 0) continue;
    std::ifstream in(entry.path());
    std::string line;
    int lineno = 0;
    while (std::getline(in, line)) {
      ++lineno;
      const size_t hash = line.find_first_not_of(" \t");
      if (hash == std::string::npos || line[hash] != '#') continue;
      if (line.find("include") != std::string::npos && line.find("nlohmann/") != std::string::npos) {
        violations.push_back(rel + ":" + std::to_string(lineno));
      }
    }
  }
  std::ostringstream msg;
  for (const auto& v : violations) msg << v << "\n";
  EXPECT_TRUE(violations.empty()) << msg.str();
}

TEST(Layering, OwnerPicksTheDeepestComponentFolder) {
  std::vector<Component> comps = {{"analysis", "engine/analysis", {}, 5},
                                  {"analysis_model", "engine/analysis/model", {}, 2}};
  ASSERT_NE(owner(comps, "engine/analysis/model/table.hpp"), nullptr);
  EXPECT_EQ(owner(comps, "engine/analysis/model/table.hpp")->name, "analysis_model");
  EXPECT_EQ(owner(comps, "engine/analysis/runner.hpp")->name, "analysis");
  EXPECT_EQ(owner(comps, "engine/analysisx/a.hpp"), nullptr);
}

}  // namespace
