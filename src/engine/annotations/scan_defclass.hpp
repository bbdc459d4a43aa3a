// Per-file class discovery by code: calls of class-defining functions, fields assigned to the
// variables holding their classes or through `self`, and event tables of event generators.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/annotations/class_call_chains.hpp"
#include "engine/annotations/declarations.hpp"
#include "engine/annotations/defclass_index.hpp"
#include "syntax/ast.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::annotations {

// The discovered classes in discovery order (nested table-literal classes before their
// enclosing class), then the event tables. Records leave `origin` empty for the caller.
// Empty when `node` is not a block or the index has neither defining functions nor event
// generators. `calls`, when given, is `calls_in_preorder(node, false)`, and `statements` is
// `flatten_block_statements` of the node, which a caller running several scans of the file
// computes once; so is `built_calls`, `match_built_name_calls` of those statements, read
// with them when matched against keys equal to the index's `name_param_by_path`.
std::vector<ClassDeclaration> scan_defclass(const syntax::SyntaxTree& tree, std::uint32_t node,
                                            const DefclassIndex& index, bool implicit_protected_prefix,
                                            std::optional<std::string_view> addon_name,
                                            const std::vector<std::uint32_t>* calls = nullptr,
                                            const std::vector<syntax::Statement>* statements = nullptr,
                                            const BuiltNameCalls* built_calls = nullptr);

// `discover_defclass_classes`, then `scan_defclass` with it.
std::vector<ClassDeclaration> run_defclass_scan(const syntax::SyntaxTree& tree, std::uint32_t node,
                                                const DefclassInput& input, bool implicit_protected_prefix,
                                                std::optional<std::string_view> addon_name);
// The same with the stub classes' part of the index built once beforehand (null: built here).
std::vector<ClassDeclaration> run_defclass_scan(const syntax::SyntaxTree& tree, std::uint32_t node,
                                                const DefclassInput& input,
                                                std::shared_ptr<const DefclassStubHalf> stub_half,
                                                bool implicit_protected_prefix,
                                                std::optional<std::string_view> addon_name);

}  // namespace orvane::engine::annotations
