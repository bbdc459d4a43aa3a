// The declaration scan of one Lua file: its annotations, globals and computed-name patterns.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/annotations/created_globals.hpp"
#include "syntax/tree.hpp"
#include "workspace/scan/workspace_index.hpp"

namespace orvane::workspace {

// None for a text beginning with "#!" (such files declare nothing). Records with a source
// site carry `path`; the file-wide mark of the annotations is copied onto every global. The
// two flags go to `scan_globals` as they are: callers pass the negated per-file settings.
// The workspace index adds creator-made globals itself, so it passes an empty table.
std::optional<FileDeclarationScan> scan_lua_file_declarations(const std::filesystem::path& path,
                                                              std::shared_ptr<const std::string> text,
                                                              bool ignored_option, bool no_implicit_protected,
                                                              const engine::annotations::GlobalCreators& global_creators);

// The same scan over `tree`, the parse of `text`, which must not begin with "#!".
FileDeclarationScan scan_parsed_lua_file_declarations(const std::filesystem::path& path,
                                                      std::shared_ptr<const std::string> text,
                                                      const syntax::SyntaxTree& tree, bool ignored_option,
                                                      bool no_implicit_protected,
                                                      const engine::annotations::GlobalCreators& global_creators);

}  // namespace orvane::workspace
