// Methods defined inside function bodies on locals that hold a class (`function obj:Refresh()`
// in a body, with `---@class Foo` on `local obj = {}`), recorded under the class name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "engine/annotations/external_global.hpp"
#include "engine/annotations/statement_annotations.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::annotations {

// Appends a `Method` record for every function statement inside a function body whose name
// path is rooted at a class-typed local visible there. `classes` maps the local names visible at
// `block` to their classes; a local, a local function or a parameter of the same name hides the
// outer binding for its whole level. `nested` is false for the file's root block, whose own
// function statements belong to the top-level passes.
void scan_typed_local_members(const syntax::SyntaxNode& block, const AnnotatedClassNames& classes, bool nested,
                              const SharedPath& source_path,
                              std::vector<ExternalGlobal>& out);

// What the file walk knows of each function definition before it starts, by node index.
struct TypedLocalBodyMarks {
  static constexpr std::uint8_t kHoldsFunction = 1;  // another function definition inside
  // A definition inside, at any depth, whose name path starts at a name of the file's class map.
  static constexpr std::uint8_t kHoldsRooted = 2;
  std::vector<std::uint8_t> marks;

  bool holds(std::uint32_t definition, std::uint8_t bits) const {
    return definition < marks.size() && (marks[definition] & bits) != 0;
  }
};

// The same over the file's root block, from its statements as `flatten_block_statements` lists
// them and its class-typed locals as `scan_block_annotations` reads them (both already known to
// the scan, so nothing is walked twice). `marks`, when given, lets the walk pass over bodies
// that cannot give a record: one without a function definition inside, and one without a
// comment (so declaring no class) whose definitions start at no name the levels around it map.
void scan_file_typed_local_members(std::span<const syntax::Statement> statements, const AnnotatedClassNames& classes,
                                   const SharedPath& source_path,
                                   std::vector<ExternalGlobal>& out,
                                   const TypedLocalBodyMarks* marks = nullptr);

}  // namespace orvane::engine::annotations
