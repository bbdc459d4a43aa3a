// The scanned-global record of a function declaration: its doc annotations with its parameters, ranges and returns.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "engine/annotations/annotation_block.hpp"
#include "engine/annotations/external_global.hpp"
#include "engine/annotations/scan_node_index.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::annotations {

// A `Function` record without a name, for the caller to name and place: `annotated` holds the
// doc comments (the declaring statement); with `method` set, `self` parameters are left out
// and a `---@param self` entry becomes `self_param`.
ExternalGlobal function_declaration_record(const syntax::SyntaxNode& function, const syntax::SyntaxNode& annotated,
                                           bool method, const SharedPath& source_path);
// The same with the annotation block already read; `index`, when given, is the tree's node
// index, whose marks let the walk for returns pass over statements that hold none.
ExternalGlobal function_declaration_record(const syntax::SyntaxNode& function, const AnnotationBlock& block, bool method,
                                           const SharedPath& source_path, const ScanNodeIndex* index = nullptr);

// One flag per `return` statement of the block, nested control flow included and function
// bodies left out: true when it returns no value.
void collect_return_emptiness(const syntax::SyntaxNode& block, std::vector<bool>& out);

}  // namespace orvane::engine::annotations
