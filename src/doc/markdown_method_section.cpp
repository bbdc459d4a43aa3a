// One method or function section of a class page.
#include "doc/markdown_method_section.hpp"

#include <algorithm>

#include "doc/markdown_escape.hpp"

namespace orvane::doc {

namespace {

// Builds one member's section by appending to the caller's page string, so the order of the calls
// is the order on the page. write_method_section decides which parts appear and the helpers above
// it each append one of them. A parameter named "self" is left out of both the signature and the
// table, whatever the separator. An unset parameter list suppresses the signature and both tables,
// even when the member has returns.
bool is_self_param(const DocParam& param) { return param.name == "self"; }

std::string section_param_name(const DocParam& param) { return param.name ? *param.name : "..."; }

std::string section_description_cell(const std::optional<std::string>& description) {
  return description ? escape_cell_text(*description) : std::string();
}

// Reads member.params without a check, so the caller must have seen that it is set. With class
// Foo, separator ":", member bar, parameters self, a and a nameless one, and returns number and
// string, the block holds "function Foo:bar(a, ...)" and then "  -> number, string".
void write_section_signature(std::string& page, std::string_view class_name, std::string_view separator,
                             const DocMember& member) {
  std::string names;
  for (const DocParam& param : *member.params) {
    if (is_self_param(param)) continue;
    if (!names.empty()) names += ", ";
    names += section_param_name(param);
  }
  std::string returns;
  for (const DocReturn& ret : member.returns) {
    if (!returns.empty()) returns += ", ";
    returns += ret.type_text;
  }
  page += "```lua\nfunction ";
  page += class_name;
  page += separator;
  page += member.name + "(" + names + ")";
  if (!returns.empty()) page += "\n  -> " + returns;
  page += "\n```\n\n";
}

void write_section_params(std::string& page, const std::vector<DocParam>& params) {
  // all_of is true for an empty list too, so neither a missing nor a self-only parameter list
  // leaves a bare table header.
  if (std::all_of(params.begin(), params.end(), is_self_param)) return;
  page += "**Parameters:**\n\n| Name | Type | Description |\n|------|------|-------------|\n";
  for (const DocParam& param : params) {
    if (is_self_param(param)) continue;
    page += "| `" + section_param_name(param) + "` | `" + escape_code_cell(param.type_text) + "` | " +
            section_description_cell(param.description) + " |\n";
  }
  page += "\n";
}

void write_section_returns(std::string& page, const std::vector<DocReturn>& returns) {
  if (returns.empty()) return;
  page += "**Returns:**\n\n";
  // One named return is enough to give the whole table a name column; unnamed rows then still
  // write that cell, so each row matches the header.
  const bool named = std::any_of(returns.begin(), returns.end(), [](const DocReturn& r) { return r.name.has_value(); });
  page += named ? "| Name | Type | Description |\n|------|------|-------------|\n"
                : "| Type | Description |\n|------|-------------|\n";
  for (const DocReturn& ret : returns) {
    page += "| ";
    if (named) page += "`" + ret.name.value_or("") + "` | ";
    page += "`" + escape_code_cell(ret.type_text) + "` | " + section_description_cell(ret.description) + " |\n";
  }
  page += "\n";
}

}  // namespace

void write_method_section(std::string& page, std::string_view class_name, std::string_view separator,
                          const DocMember& member) {
  page += "### ";
  page += member.deprecated ? "~~" + member.name + "~~" : member.name;
  page += "\n\n";
  if (member.deprecated) page += "::: warning Deprecated\n:::\n\n";
  if (member.params) write_section_signature(page, class_name, separator, member);
  // Goes in unescaped: outside a table a pipe splits no cell, and the description's own Markdown
  // stays in effect.
  if (member.description && !member.description->empty()) page += *member.description + "\n\n";
  if (member.params) {
    write_section_params(page, *member.params);
    write_section_returns(page, member.returns);
  }
}

}  // namespace orvane::doc
