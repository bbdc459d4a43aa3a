// The handler-text scans: a byte scan for Mixin(self, ...) and a parse of OnLoad bodies.
#include "engine/xml_scan/frames/script_scans.hpp"

#include <algorithm>
#include <optional>

#include "engine/xml_scan/frames/scan_xml_file.hpp"
#include "syntax/parser.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::xml_scan {
namespace {

namespace ann = engine::annotations;
using syntax::SyntaxKind;
using syntax::SyntaxNode;

bool is_mixin_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// Also accepts a leading digit; is_lua_identifier rules that out later for whole names.
bool is_mixin_identifier_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

std::size_t skip_mixin_space(std::string_view text, std::size_t at) {
  while (at < text.size() && is_mixin_space(text[at])) ++at;
  return at;
}

// The mixin names of one `Mixin(` occurrence whose "Mixin" ends at `at`.
void read_mixin_call(std::string_view text, std::size_t at, std::vector<std::string>& found) {
  at = skip_mixin_space(text, at);
  if (at >= text.size() || text[at] != '(') return;
  at = skip_mixin_space(text, at + 1);
  // After the skip, at is at most text.size(), so substr cannot throw; at the very end it gives an
  // empty view and the call is rejected.
  if (text.substr(at, 4) != "self") return;
  at += 4;
  // Rejects longer names such as "selfish", and text that stops right after "self".
  if (at >= text.size() || is_mixin_identifier_char(text[at])) return;
  at = skip_mixin_space(text, at);
  if (at >= text.size() || text[at] != ',') return;
  ++at;
  while (true) {
    at = skip_mixin_space(text, at);
    const std::size_t run_start = at;
    while (at < text.size() && is_mixin_identifier_char(text[at])) ++at;
    const std::string_view run = text.substr(run_start, at - run_start);
    // An argument that does not start with a name character, such as a string or a table, ends the
    // reading. Names found before it are kept.
    if (run.empty()) return;
    at = skip_mixin_space(text, at);
    if (at >= text.size()) return;
    const char c = text[at];
    if (c != ',' && c != ')') return;
    // A name counts only once "," or ")" follows it. "Mixin(self, A, B.C)" gives A alone, because
    // the dot after B ends the reading. A run such as "1A" is skipped and the reading goes on.
    if (is_lua_identifier(run) && std::find(found.begin(), found.end(), run) == found.end()) found.emplace_back(run);
    if (c == ')') return;
    ++at;
  }
}

// Leaves out tokens such as dots and brackets, so callers can take the receiver or callee at index
// 0 and a call's arguments at index 1.
std::vector<SyntaxNode> child_nodes_of(const SyntaxNode& node) {
  std::vector<SyntaxNode> out;
  for (const auto& child : node.children()) {
    if (child.is_node()) out.push_back(child.as_node());
  }
  return out;
}

// The last Name token directly under the node: a member or method name.
std::optional<std::string_view> own_name_token(const SyntaxNode& node) {
  std::optional<std::string_view> name;
  for (const auto& child : node.children()) {
    if (child.is_token() && child.kind() == SyntaxKind::Name) name = child.as_token().text();
  }
  return name;
}

bool is_self_ref(const SyntaxNode& node) {
  if (node.kind() != SyntaxKind::NameRef) return false;
  const auto name = node.name_text();
  return name && *name == "self";
}

// `self:GetParent()` with no arguments.
bool is_self_parent_call(const SyntaxNode& node) {
  if (node.kind() != SyntaxKind::MethodCall) return false;
  const auto parts = child_nodes_of(node);
  if (parts.empty() || !is_self_ref(parts.front())) return false;
  if (own_name_token(node) != std::optional<std::string_view>("GetParent")) return false;
  const auto args = node.child_node_of_kind(SyntaxKind::ArgumentList);
  return args && child_nodes_of(*args).empty();
}

// An existing field keeps its type, so one from a KeyValue or parentKey is not weakened to "any",
// yet its name still joins onload_fields. No range is stored, so a field added here has no
// position or origin in the class.
void add_onload_field(XmlElementEntry& target, const std::string& name) {
  if (!target.has_field(name)) {
    target.fields.push_back(ann::FieldDoc{name, ann::AnnotationType::simple("any"), ann::VISIBILITY_PUBLIC});
  }
  if (std::find(target.onload_fields.begin(), target.onload_fields.end(), name) == target.onload_fields.end()) {
    target.onload_fields.push_back(name);
  }
}

}  // namespace

void scan_mixin_calls(std::vector<XmlElementEntry>& stack, std::set<std::string>& referenced, std::string_view text) {
  std::vector<std::string> found;
  std::size_t from = 0;
  while (true) {
    const std::size_t at = text.find("Mixin", from);
    if (at == std::string_view::npos) break;
    // Set before any test, so each continue below moves on to the next occurrence.
    from = at + 5;
    // The end of a longer name, such as "FromMixin", is no call. Longer names like "Mixins" are
    // turned down by read_mixin_call, which wants "(" next.
    if (at > 0 && is_mixin_identifier_char(text[at - 1])) continue;
    if (from >= text.size()) continue;
    read_mixin_call(text, from, found);
  }
  if (found.empty()) return;
  // The names count as referenced even when no frame is open to take them.
  referenced.insert(found.begin(), found.end());
  if (XmlElementEntry* frame = nearest_xml_frame(stack)) {
    for (const auto& name : found) {
      if (std::find(frame->mixins.begin(), frame->mixins.end(), name) == frame->mixins.end()) {
        frame->mixins.push_back(name);
      }
    }
  }
}

void scan_onload_script(std::vector<XmlElementEntry>& stack, std::string_view text) {
  const syntax::SyntaxTree tree = syntax::parser::parse(text);
  std::vector<std::string> self_fields;
  std::vector<std::string> parent_fields;
  std::vector<std::string> calls;
  // Goes through all descendants, so assignments and calls inside nested blocks and functions are
  // found too. Names are gathered first and applied to the frames afterwards.
  for (const SyntaxNode node : tree.root().descendant_nodes()) {
    if (node.kind() == SyntaxKind::VariableList) {
      for (const SyntaxNode& target : child_nodes_of(node)) {
        if (target.kind() != SyntaxKind::DotAccess) continue;
        const auto member = own_name_token(target);
        const auto parts = child_nodes_of(target);
        if (!member || parts.empty()) continue;
        // Only a field directly on self counts. For "self.a.b = 1" the first child is the access
        // self.a, not self, so nothing is recorded.
        if (is_self_ref(parts.front())) {
          self_fields.emplace_back(*member);
        } else if (is_self_parent_call(parts.front())) {
          parent_fields.emplace_back(*member);
        }
      }
    } else if (node.kind() == SyntaxKind::FunctionCall) {
      const auto parts = child_nodes_of(node);
      // The callee must be a bare name: "Setup(self)" is taken, "Util.Setup(self)" is not.
      if (parts.size() < 2 || parts[0].kind() != SyntaxKind::NameRef || parts[1].kind() != SyntaxKind::ArgumentList) {
        continue;
      }
      const auto args = child_nodes_of(parts[1]);
      if (args.empty() || !is_self_ref(args.front())) continue;
      const auto callee = parts[0].name_text();
      // Mixin itself is left out because scan_mixin_calls handles those calls.
      if (callee && *callee != "Mixin") calls.push_back(*callee);
    }
  }
  if (XmlElementEntry* frame = nearest_xml_frame(stack)) {
    for (const auto& name : self_fields) add_onload_field(*frame, name);
  }
  // The 1 passes over the frame that owns the handler, so this is the frame around it, matching
  // self:GetParent(). Without one, those fields are dropped.
  if (XmlElementEntry* parent = nearest_xml_frame(stack, 1)) {
    for (const auto& name : parent_fields) add_onload_field(*parent, name);
  }
  // Names from the function attribute were added when the tag opened, so they stay in front of the
  // calls found here.
  if (XmlElementEntry* frame = nearest_xml_frame(stack)) {
    for (const auto& name : calls) {
      if (std::find(frame->onload_functions.begin(), frame->onload_functions.end(), name) ==
          frame->onload_functions.end()) {
        frame->onload_functions.push_back(name);
      }
    }
  }
}

}  // namespace orvane::engine::xml_scan
