// File-level string constants: `local NAME = "text"` whose statement is the only binding of NAME.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>

#include "syntax/tree.hpp"

namespace orvane::engine::annotations {

// NAME to the literal's text, quotes trimmed (long brackets kept). Candidates are the block's
// own `local` statements with one name and one string literal; a later one replaces an earlier
// one; a name bound anywhere else in the file (declared again, a parameter, a loop variable,
// a plain assignment target) is dropped.
using FileStringConstants = std::unordered_map<std::string, std::string>;
FileStringConstants file_string_constants(const syntax::SyntaxNode& block);
// The second step alone, on candidates read elsewhere from the block's own statements: drops
// each whose name is bound anywhere else in the file.
void keep_sole_bindings(FileStringConstants& constants, const syntax::SyntaxNode& block);

// The same, read from the file only when first asked: most class-defining calls name their
// class with a literal, and a file-wide walk for none of them is wasted.
class LazyFileStringConstants {
 public:
  explicit LazyFileStringConstants(const syntax::SyntaxNode& block) : block_(block) {}
  const FileStringConstants& get() {
    if (!constants_) constants_ = file_string_constants(block_);
    return *constants_;
  }

 private:
  syntax::SyntaxNode block_;
  std::optional<FileStringConstants> constants_;
};

}  // namespace orvane::engine::annotations
