// Methods defined inside function bodies on locals that hold a class (`function obj:Refresh()`
// in a body, with `---@class Foo` on `local obj = {}`), recorded under the class name.
#pragma once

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

// The same over the file's root block, from its statements as `flatten_block_statements` lists
// them and its class-typed locals as `scan_block_annotations` reads them (both already known to
// the scan, so nothing is walked twice). `holds_function`, when given, tells by node index which
// function definitions have another function definition inside; the bodies of the others
// cannot give a record and are not walked.
void scan_file_typed_local_members(std::span<const syntax::Statement> statements, const AnnotatedClassNames& classes,
                                   const SharedPath& source_path,
                                   std::vector<ExternalGlobal>& out,
                                   const std::vector<bool>* holds_function = nullptr);

}  // namespace orvane::engine::annotations
