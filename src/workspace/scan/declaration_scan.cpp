// The declaration scan of one Lua file.
#include "workspace/scan/declaration_scan.hpp"

#include "engine/annotations/file_scan.hpp"
#include "engine/annotations/global_scan.hpp"
#include "syntax/parser.hpp"
#include "workspace/worker_pool.hpp"

namespace orvane::workspace {

namespace annotations = engine::annotations;

// Turns the text of one Lua file into a record of its annotations, globals and computed global
// names, with the text kept beside them. The entry that takes only text treats null as an empty
// file, gives up on a shebang before parsing, and passes its tree to the second entry, which does
// the scanning. That one works from the tree alone and just stores the text, so a caller that has
// already parsed can keep its tree for later passes.
std::optional<FileDeclarationScan> scan_lua_file_declarations(const std::filesystem::path& path,
                                                              std::shared_ptr<const std::string> text,
                                                              bool ignored_option, bool no_implicit_protected,
                                                              const annotations::GlobalCreators& global_creators) {
  if (!text) text = std::make_shared<const std::string>();
  if (workspace::starts_with_shebang(*text)) return std::nullopt;
  const syntax::SyntaxTree tree = syntax::parser::parse(*text);
  return scan_parsed_lua_file_declarations(path, std::move(text), tree, ignored_option, no_implicit_protected,
                                           global_creators);
}

FileDeclarationScan scan_parsed_lua_file_declarations(const std::filesystem::path& path,
                                                      std::shared_ptr<const std::string> text,
                                                      const syntax::SyntaxTree& tree, bool ignored_option,
                                                      bool no_implicit_protected,
                                                      const annotations::GlobalCreators& global_creators) {
  FileDeclarationScan out;
  out.annotations = annotations::scan_file_annotation_declarations(tree, 0);
  // Records read back from elsewhere have no site and keep an empty path.
  for (auto& c : out.annotations.classes) {
    if (c.class_line) c.origin = path;
  }
  for (auto& a : out.annotations.aliases) {
    if (a.alias_line) a.origin = path;
  }
  for (auto& e : out.annotations.events) {
    if (e.event_line) e.origin = path;
  }

  // Globals get the path as an argument here, so no stamping loop follows for them.
  out.globals = annotations::scan_globals(tree, 0, path, ignored_option, no_implicit_protected, global_creators);
  // The mark comes from the annotation scan and the globals from the other, so the copy has to
  // wait for both.
  if (out.annotations.is_meta) {
    for (auto& g : out.globals.globals) g.meta_file = true;
  }
  out.global_patterns = annotations::scan_dynamic_global_patterns(tree, 0);
  out.text = std::move(text);
  return out;
}

}  // namespace orvane::workspace
