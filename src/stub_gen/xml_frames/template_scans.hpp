// The per-file steps of the template classes: templates with their source links, the fields
// that wanted Lua functions put on their frame, and the XML field types per class.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/annotations/declarations.hpp"
#include "engine/xml_scan/frames/xml_scan_result.hpp"
#include "platform/regex.hpp"
#include "stub_gen/xml_frames/global_frames.hpp"

namespace orvane::stub_gen {

// The built-in UI-source address without its ".git": links name it whatever a run fetched from,
// so the generated text is the same everywhere.
std::string_view template_link_repository();

// "function Name(" or "function Table:Method(" at a line start; group 1 the key.
inline constexpr std::string_view LUA_FUNCTION_KEY_PATTERN =
    R"re((?m)^function\s+([A-Za-z_][A-Za-z0-9_]*(?::[A-Za-z_][A-Za-z0-9_]*)?)\s*\()re";

struct TemplateRecord {
  engine::annotations::ClassDeclaration declaration;
  std::string source_link;
};

// A function key with the fields the function assigns on its receiver, each once.
using FunctionFields = std::vector<std::pair<std::string, std::vector<std::string>>>;

// Moves out the classes of `scan` that name one of its templates, in order.
std::vector<engine::annotations::ClassDeclaration> keep_listed_templates(engine::xml_scan::XmlScanResult& scan);

// "{repository}/blob/{branch}/{path}#L{line}" with each path component below `clone_root`
// percent-encoded, so that a file name holding ")" or a line feed cannot end the comment
// that carries the link.
std::string template_link(std::string_view file_text, const engine::annotations::ClassDeclaration& declaration,
                          std::string_view branch, const std::filesystem::path& path,
                          const std::filesystem::path& clone_root);

// The templates of one XML file in document order; none when it cannot be read.
std::vector<TemplateRecord> scan_template_file(const std::filesystem::path& path,
                                               const std::filesystem::path& clone_root, std::string_view branch);

// The wanted top-level functions of one Lua file with the fields they assign on their receiver
// (the first named parameter, or `self` for a method); none when it cannot be read.
FunctionFields scan_lua_function_fields(const std::filesystem::path& path, const platform::Regex& function_def,
                                        const std::set<std::string>& wanted_functions);
// The same on a text already read.
FunctionFields lua_text_function_fields(std::string_view text, const platform::Regex& function_def,
                                        const std::set<std::string>& wanted_functions);

// Per class record with fields, its (field name, type text) pairs; repeats kept.
ClassFieldTypes collect_template_field_types(const std::filesystem::path& path);

}  // namespace orvane::stub_gen
