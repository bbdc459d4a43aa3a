// The file declaration scan: classes, enums, aliases, events and callable classes declared in doc comments.
#pragma once

#include <cstdint>

#include "engine/annotations/declarations.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::annotations {

// Reads every comment of the file; `root` is the index of the root Block. A pure function of the tree.
FileAnnotationIndex scan_file_annotation_declarations(const syntax::SyntaxTree& tree, std::uint32_t root);

// The same scan by a walk of the subtree. The whole-tree scan above reads the flat token and
// node arrays instead; this one serves any other root and checks that shortcut.
FileAnnotationIndex scan_annotation_declarations_walked(const syntax::SyntaxTree& tree, std::uint32_t root);

}  // namespace orvane::engine::annotations
