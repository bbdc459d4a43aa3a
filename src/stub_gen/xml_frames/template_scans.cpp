// The per-file steps of the template classes.
#include "stub_gen/xml_frames/template_scans.hpp"

#include <algorithm>

#include "platform/utf8.hpp"
#include "stub_gen/line_transforms.hpp"
#include "stub_gen/sources/percent_encode.hpp"
#include "stub_gen/sources/stub_sources.hpp"
#include "stub_gen/xml_frames/xml_files.hpp"
#include "syntax/parser.hpp"

namespace orvane::stub_gen {

namespace fs = std::filesystem;
namespace ann = engine::annotations;
using syntax::SyntaxKind;
using syntax::SyntaxNode;

namespace {

// Handles one file per call and keeps no state between calls, so callers can spread files over
// threads. For XML it either pairs the template declarations with source links or turns the fields
// of the scanned classes into type texts. For Lua it first searches for a wanted function key with
// a pattern, and parses the text just when one turns up. The syntax tree then gives the key and
// receiver of a definition, and the assignments in its body are matched against that receiver. A
// file that cannot be read gives an empty result, not an error.
void append_field_once(std::vector<std::string>& fields, std::string_view name) {
  if (std::find(fields.begin(), fields.end(), name) == fields.end()) fields.emplace_back(name);
}

// The components of `path` below `root`, or of `path` whole when it does not lie below it.
std::vector<std::string> link_path_components(const fs::path& path, const fs::path& root) {
  // Compares component by component on the names alone, without touching the disk:
  // `/c/live/Interface/A.xml` under `/c/live` gives `Interface` and `A.xml`.
  auto p = path.begin();
  bool below = true;
  for (auto r = root.begin(); r != root.end(); ++r) {
    if (r->empty()) continue;  // a trailing separator
    if (p == path.end() || *p != *r) {
      below = false;
      break;
    }
    ++p;
  }
  // Some leading components may have matched already, so the walk starts over to keep the path
  // whole.
  if (!below) p = path.begin();
  std::vector<std::string> components;
  for (; p != path.end(); ++p) {
    if (!p->empty()) components.push_back(percent_encode_query(p->string()));
  }
  return components;
}

// The key of a top-level function statement ("Name" or "Table:Method") and its receiver.
struct FunctionKey {
  std::string key;
  std::string receiver;
};

// Builds keys in the form that group 1 of the function pattern has, so both can be looked up in
// the same wanted set. Local functions, plain functions without a named parameter and dotted names
// such as `A.B` give no key.
std::optional<FunctionKey> function_key_of(const SyntaxNode& definition) {
  if (definition.has_child_of_kind(SyntaxKind::LocalKeyword)) return std::nullopt;
  if (auto name = definition.child_token_of_kind(SyntaxKind::Name)) {
    const auto params = definition.parameter_list();
    if (!params) return std::nullopt;
    const std::vector<std::string> names = params->parameter_names();
    if (names.empty()) return std::nullopt;
    return FunctionKey{std::string(name->text()), names.front()};
  }
  const auto path = definition.child_node_of_kind(SyntaxKind::DotAccess);
  if (!path) return std::nullopt;
  std::vector<std::string_view> parts;
  bool colon = false;
  for (const auto& child : path->children()) {
    if (!child.is_token()) return std::nullopt;
    const SyntaxKind kind = child.kind();
    if (kind == SyntaxKind::Name) {
      parts.push_back(child.as_token().text());
    } else if (kind == SyntaxKind::Colon) {
      // Exactly one name must precede the colon; together with the count after the loop this
      // admits `Table:Method` and nothing longer.
      if (parts.size() != 1) return std::nullopt;
      colon = true;
    } else if (kind == SyntaxKind::Dot) {
      return std::nullopt;
    }
  }
  if (!colon || parts.size() != 2) return std::nullopt;
  // Lua gives a method defined with a colon the implicit first parameter `self`, so the declared
  // parameters do not matter here.
  return FunctionKey{std::string(parts[0]) + ":" + std::string(parts[1]), "self"};
}

// The member name of `object.name`, when the object is the plain name `receiver`.
std::optional<std::string_view> receiver_field(const SyntaxNode& target, std::string_view receiver) {
  if (target.kind() != SyntaxKind::DotAccess) return std::nullopt;
  std::optional<SyntaxNode> object;
  std::optional<std::string_view> member;
  for (const auto& child : target.children()) {
    if (child.is_token()) {
      if (child.kind() == SyntaxKind::Name) member = child.as_token().text();
    } else if (!object) {
      object = child.as_node();
    }
  }
  // Only a field put directly on the receiver counts: in `self.a.b` the object is the access
  // `self.a`, not a plain name, so nothing is returned.
  if (!object || !member || object->kind() != SyntaxKind::NameRef) return std::nullopt;
  const auto name = object->name_text();
  if (!name || *name != receiver) return std::nullopt;
  return member;
}

}  // namespace

std::string_view template_link_repository() {
  std::string_view address = UI_SOURCE_REPO_URL;
  if (address.ends_with(".git")) address.remove_suffix(4);
  return address;
}

// The kept declarations are moved from, so `scan.classes` must not be read for them afterwards.
std::vector<ann::ClassDeclaration> keep_listed_templates(engine::xml_scan::XmlScanResult& scan) {
  std::vector<ann::ClassDeclaration> kept;
  for (ann::ClassDeclaration& declaration : scan.classes) {
    if (scan.template_names.contains(declaration.name)) kept.push_back(std::move(declaration));
  }
  return kept;
}

std::string template_link(std::string_view file_text, const ann::ClassDeclaration& declaration,
                          std::string_view branch, const fs::path& path, const fs::path& clone_root) {
  std::optional<std::size_t> offset;
  // The offset refers to the text that was scanned, so `file_text` must be that same text.
  if (declaration.class_line) offset = declaration.class_line->start;
  return template_source_link(file_text, offset, template_link_repository(), branch,
                              link_path_components(path, clone_root))
      .link;
}

std::vector<TemplateRecord> scan_template_file(const fs::path& path, const fs::path& clone_root,
                                               std::string_view branch) {
  // The text is read here, not through read_and_scan_xml_file, because the links need it as well
  // as the scan.
  const std::optional<std::string> text = read_ui_file_bytes(path);
  if (!text) return {};
  std::optional<engine::xml_scan::XmlScanResult> scan = scan_ui_xml_text(*text, path);
  if (!scan) return {};
  std::vector<TemplateRecord> records;
  for (ann::ClassDeclaration& declaration : keep_listed_templates(*scan)) {
    // The link must be made first, since the next line moves the declaration away.
    std::string link = template_link(*text, declaration, branch, path, clone_root);
    records.push_back(TemplateRecord{std::move(declaration), std::move(link)});
  }
  return records;
}

FunctionFields lua_text_function_fields(std::string_view text, const platform::Regex& function_def,
                                        const std::set<std::string>& wanted_functions) {
  if (wanted_functions.empty()) return {};
  const std::vector<platform::RegexMatch> keys = function_def.find_all(text);
  // This is a cheap filter before the parse. A match inside a long comment or string costs a parse
  // but adds no result, because the tree decides below.
  const bool wanted = std::any_of(keys.begin(), keys.end(), [&](const platform::RegexMatch& match) {
    const auto key = match.group(1);
    return key && wanted_functions.contains(std::string(*key));
  });
  if (!wanted) return {};
  const syntax::SyntaxTree tree = syntax::parser::parse(text);
  std::optional<SyntaxNode> top = tree.root();
  if (top->kind() != SyntaxKind::Block) top = top->block();
  if (!top) return {};
  FunctionFields result;
  for (const auto& child : top->children()) {
    // Direct children of the top block are considered, so a function defined inside an `if` or
    // `do` block is passed over.
    if (child.is_token() || child.kind() != SyntaxKind::FunctionDefinition) continue;
    const SyntaxNode definition = child.as_node();
    const std::optional<FunctionKey> key = function_key_of(definition);
    if (!key || !wanted_functions.contains(key->key)) continue;
    std::vector<std::string> fields;
    if (const auto body = definition.block()) {
      // Descendants include nested blocks and inner functions, and the receiver is compared by
      // name alone, so `self.x = 1` in a closure counts too.
      for (const SyntaxNode node : body->descendant_nodes()) {
        if (node.kind() != SyntaxKind::VariableList) continue;
        // A list can hold several targets: `self.a, self.b = 1, 2` yields `a` and `b`.
        for (const auto& target : node.children()) {
          if (target.is_token()) continue;
          if (const auto field = receiver_field(target.as_node(), key->receiver)) append_field_once(fields, *field);
        }
      }
    }
    // A function without such assignments is still listed, and one defined twice gives two
    // entries; runtime_fields_of unites them by key.
    result.emplace_back(key->key, std::move(fields));
  }
  return result;
}

FunctionFields scan_lua_function_fields(const fs::path& path, const platform::Regex& function_def,
                                        const std::set<std::string>& wanted_functions) {
  // Tested before the read, so that an empty wanted set costs no file access.
  if (wanted_functions.empty()) return {};
  const std::optional<std::string> text = read_ui_file_bytes(path);
  if (!text) return {};
  return lua_text_function_fields(*text, function_def, wanted_functions);
}

ClassFieldTypes collect_template_field_types(const fs::path& path) {
  std::optional<engine::xml_scan::XmlScanResult> scan = read_and_scan_xml_file(path);
  if (!scan) return {};
  ClassFieldTypes types;
  for (const ann::ClassDeclaration& declaration : scan->classes) {
    // Skipped before the lookup below, which would otherwise create an empty entry for the class.
    if (declaration.members.empty()) continue;
    auto& pairs = types[declaration.name];
    for (const ann::FieldDoc& field : declaration.members) {
      pairs.emplace_back(std::string(std::string_view(field.name)), field.typ.to_text());
    }
  }
  return types;
}

}  // namespace orvane::stub_gen
