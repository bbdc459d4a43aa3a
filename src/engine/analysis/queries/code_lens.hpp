// Code lenses: the functions of a file that get a usage count, and the class lenses (how
// many classes derive from a class of the file, which methods override an ancestor's).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <variant>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/queries/definition.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::queries {

struct CodeLensTarget {
  std::string name;
  TextSize start = 0;  // the function's definition; the lens sits here
  TextSize end = 0;
  TextSize name_offset = 0;  // the Name token whose references are counted
  friend bool operator==(const CodeLensTarget&, const CodeLensTarget&) = default;
};

struct CodeLensInfo {
  struct MethodOverride {
    std::string class_name;  // the ancestor that defines the member
    std::vector<DefinitionTarget> locations;
    TextRange range;
    friend bool operator==(const MethodOverride&, const MethodOverride&) = default;
  };
  struct ClassImplementations {
    std::string class_name;
    std::uint64_t count = 0;  // direct-parent links to the class among the known classes
    TextRange range;
    friend bool operator==(const ClassImplementations&, const ClassImplementations&) = default;
  };
  std::variant<MethodOverride, ClassImplementations> lens;
  TextRange range() const {
    return std::visit([](const auto& l) { return l.range; }, lens);
  }
  friend bool operator==(const CodeLensInfo&, const CodeLensInfo&) = default;
};

// Top-level functions, then the methods of the file's classes and of tables top-level
// variables hold; ordered by start, one per start.
std::vector<CodeLensTarget> code_lens_targets(const FileAnalysis& analysis, const syntax::SyntaxTree& tree);

// The implementation counts of the file's classes and its methods' overrides, by range start.
std::vector<CodeLensInfo> code_lenses(const FileAnalysis& analysis);

// Appends the usage targets of the table's methods.
void table_lens_targets(const FileAnalysis& analysis, const syntax::SyntaxTree& tree, TableIndex table,
                        std::vector<CodeLensTarget>& out);

// The nearest ancestor class (depth first through the parent lists) whose member names hold
// `name`; every table counted once.
std::optional<std::string> ancestor_defining_member(const FileAnalysis& analysis, TableIndex table,
                                                    std::string_view name,
                                                    const StringMap<StringSet>& members_by_class,
                                                    std::unordered_set<std::uint64_t>& visited);

}  // namespace orvane::engine::analysis::queries
