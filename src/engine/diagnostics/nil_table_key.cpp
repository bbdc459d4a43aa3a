// Nil-keyed table types in class parents and fields, aliases, function docs and
// `---@type` lines; each finding lands on the comment line that declares it.
#include "engine/diagnostics/nil_table_key.hpp"

#include <optional>
#include <string_view>

#include "engine/analysis/comment_search.hpp"
#include "engine/analysis/ir/node_comments.hpp"
#include "engine/annotations/annotation_block.hpp"
#include "engine/annotations/file_scan.hpp"
#include "engine/diagnostics/annotation_line_index.hpp"
#include "engine/diagnostics/code_table.hpp"
#include "engine/diagnostics/shared_annotation_blocks.hpp"
#include "engine/diagnostics/shared_declaration_scan.hpp"
#include "engine/diagnostics/shared_nodes_by_kind.hpp"
#include "engine/diagnostics/shared_comment_lines.hpp"
#include "platform/grow_stack.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::engine::diagnostics {

namespace {

namespace ty = annotations::ty;
using annotations::AnnotationType;
using syntax::TextRange;

// Turns nil-admitting table keys found in parsed annotation types into diagnostics, one per key.
// Four passes, over classes, aliases, functions and assignments, share collect_nil_table_keys for
// the type walk and look up a comment line only after it has found something. Classes and aliases
// use one line index built on demand, while functions and assignments search the comment lines
// above their own node and fall back to the node's range. Keys gathered together share one range,
// and without a range nothing is reported.
void report_nil_keys(const std::vector<std::string>& keys, std::optional<TextRange> range,
                     std::vector<Diagnostic>& out) {
  if (!range) return;
  for (const std::string& key : keys)
    push_diagnostic(codes::NIL_TABLE_KEY, out,
                    "table key type `" + key + "` includes nil \xE2\x80\x94 Lua table keys cannot be nil", range->start,
                    range->end);
}

std::vector<std::string> keys_of(const AnnotationType& type) {
  std::vector<std::string> keys;
  collect_nil_table_keys(type, keys);
  return keys;
}

// The line starts with "---@" or "--- @" followed by the tag.
bool carries_tag(std::string_view line, std::string_view tag) {
  for (const std::string_view prefix : {std::string_view("---@"), std::string_view("--- @")}) {
    // The tag is compared as a prefix, so whatever follows it, such as a parameter name, does not
    // affect the match.
    if (line.starts_with(prefix) && line.substr(prefix.size()).starts_with(tag)) return true;
  }
  return false;
}

// The n-th line (from 0) carrying the tag, and for which `accept` holds.
template <class Accept>
std::optional<TextRange> tagged_line(const std::vector<analysis::ir::CommentLine>& lines, std::string_view tag,
                                     std::size_t n, Accept accept) {
  for (const analysis::ir::CommentLine& line : lines) {
    if (!carries_tag(line.text, tag) || !accept(line.text)) continue;
    if (n == 0) return TextRange{line.start, line.end};
    // Only lines passing both tests use up n: with the tag "return" and n = 1, a param line is
    // ignored, the first return line lowers n to 0 and the second is the result.
    --n;
  }
  return std::nullopt;
}

constexpr auto any_line = [](std::string_view) { return true; };

// The file's annotation lines, read at the first finding that needs them: a file of many
// findings is read once, not once per finding.
class LazyLines {
 public:
  explicit LazyLines(const syntax::SyntaxTree& tree) : tree_(tree) {}
  const AnnotationLineIndex& get() {
    // Built on the first call and reused afterwards; the returned reference is valid as long as
    // this object lives.
    if (!lines_) lines_.emplace(tree_);
    return *lines_;
  }

 private:
  // Held by reference, so the tree must outlive this object.
  const syntax::SyntaxTree& tree_;
  std::optional<AnnotationLineIndex> lines_;
};

void check_classes(const annotations::FileAnnotationIndex& index, LazyLines& lines, std::vector<Diagnostic>& out) {
  for (const annotations::ClassDeclaration& cls : index.classes) {
    for (const std::string& parent : cls.parents) {
      // Parents are stored as text and need parsing; a plain name without type arguments has no
      // key to check and skips that cost.
      if (parent.find('<') == std::string::npos) continue;
      annotations::TypeParseState state;
      const AnnotationType type =
          platform::grow_stack([&] { return annotations::parse_type_expression(parent, state); });
      const std::vector<std::string> keys = keys_of(type);
      if (!keys.empty()) report_nil_keys(keys, lines.get().class_line(cls.name, parent), out);
    }
    for (const annotations::FieldDoc& field : cls.members) {
      // Unlike parents, field types arrive already parsed.
      const std::vector<std::string> keys = keys_of(field.typ);
      if (!keys.empty()) report_nil_keys(keys, lines.get().field_line(cls.name, field.name), out);
    }
  }
}

void check_aliases(const annotations::FileAnnotationIndex& index, LazyLines& lines, std::vector<Diagnostic>& out) {
  for (const annotations::AliasDeclaration& alias : index.aliases) {
    const std::vector<std::string> keys = keys_of(alias.typ);
    if (!keys.empty()) report_nil_keys(keys, lines.get().alias_line(alias.name), out);
  }
}

void check_functions(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                     std::vector<Diagnostic>& out) {
  for (std::size_t i = 0; i < file.functions.size(); ++i) {
    const analysis::Function& function = file.functions[i];
    if (!function.def_node.node_id) continue;
    const auto node_index = static_cast<std::uint32_t>(function.def_node.node_id->value());
    // The index is checked against the tree before a node is built from it.
    if (node_index >= tree.nodes().size()) continue;
    const syntax::SyntaxNode node(&tree, node_index);
    const std::shared_ptr<const annotations::AnnotationBlock> shared_block = annotation_block_of(node);
    // shared_block keeps the block alive for as long as this reference is used.
    const annotations::AnnotationBlock& block = *shared_block;
    // The comment lines are read only for a finding, which few functions have.
    std::shared_ptr<const CommentLines> read_lines;
    const auto lines = [&]() -> const CommentLines& {
      // Kept for the remaining params, returns and overloads of this function, so several findings
      // read the lines once.
      if (!read_lines) read_lines = comment_lines_above(node);
      return *read_lines;
    };
    // A node without a range falls back to 0..0, so report_nil_keys still gets a range and does
    // not drop the finding.
    const TextRange fallback = node.text_range().value_or(TextRange{0, 0});
    for (const annotations::ParamDoc& param : block.params) {
      const std::vector<std::string> keys = keys_of(param.typ);
      if (keys.empty()) continue;
      // Params are matched by name, not position, so n stays 0 and the first @param line that
      // mentions the name is taken.
      const auto names_param = [&](std::string_view text) { return analysis::find_in_comment_text(text, param.name); };
      report_nil_keys(keys, tagged_line(lines(), "param", 0, names_param).value_or(fallback), out);
    }
    for (std::size_t r = 0; r < block.return_types.size(); ++r) {
      const std::vector<std::string> keys = keys_of(block.return_types[r]);
      // Return type r is paired with the r-th @return line; with a single such line, r = 1 finds
      // none and the fallback range is used.
      if (!keys.empty()) report_nil_keys(keys, tagged_line(lines(), "return", r, any_line).value_or(fallback), out);
    }
    for (std::size_t k = 0; k < block.overloads.size(); ++k) {
      annotations::TypeParseState state;
      const std::optional<annotations::OverloadSig> sig = annotations::parse_fun_signature(block.overloads[k], state);
      // An overload that does not parse is skipped, but k still advances, so later overloads keep
      // their pairing with the @overload lines.
      if (!sig) continue;
      std::vector<std::string> keys;
      // Parameter keys come before return keys, and all of them are reported on the one overload
      // line.
      for (const annotations::ParamInfo& param : sig->params) collect_nil_table_keys(param.typ, keys);
      for (const AnnotationType& ret : sig->returns) collect_nil_table_keys(ret, keys);
      if (!keys.empty()) report_nil_keys(keys, tagged_line(lines(), "overload", k, any_line).value_or(fallback), out);
    }
  }
}

void check_assignments(const syntax::SyntaxTree& tree, std::vector<Diagnostic>& out) {
  const std::vector<std::uint32_t> statements =
      nodes_by_kind(tree)->of_kinds({syntax::SyntaxKind::AssignStatement, syntax::SyntaxKind::LocalAssignStatement});
  for (const std::uint32_t index : statements) {
    const syntax::SyntaxNode node(&tree, index);
    // Only a `@type` line gives the block a declared type: a class's field lines go unread.
    if (!type_tag_above(node)) continue;
    const std::shared_ptr<const annotations::DeclaredTypes> shared_declared = declared_types_of(node);
    const annotations::DeclaredTypes& declared = *shared_declared;
    std::vector<std::string> keys;
    // The first declared type may be absent; the types after it are gathered into the same list
    // and so share one line.
    if (declared.first) collect_nil_table_keys(*declared.first, keys);
    for (const AnnotationType& type : declared.rest) collect_nil_table_keys(type, keys);
    if (keys.empty()) continue;
    const std::shared_ptr<const CommentLines> lines = comment_lines_above(node);
    const std::optional<TextRange> line = tagged_line(*lines, "type", 0, any_line);
    // The statement's own range stands in when no @type line is found; if that is absent too,
    // nothing is reported.
    report_nil_keys(keys, line ? line : node.text_range(), out);
  }
}

}  // namespace

// Only unions are opened, at any depth: `string|(number|nil)` admits nil, while an array of nil
// does not.
bool key_type_includes_nil(const AnnotationType& type) {
  if (type.is_simple("nil")) return true;
  const auto* u = type.as<ty::Union>();
  if (!u) return false;
  for (const AnnotationType& member : u->members)
    if (key_type_includes_nil(member)) return true;
  return false;
}

void collect_nil_table_keys(const AnnotationType& type, std::vector<std::string>& out) {
  // Every recursive call enters grow_stack again, so nested types are covered at each level and
  // not only at the outermost one.
  platform::grow_stack([&] {
    if (const auto* p = type.as<ty::Parameterized>()) {
      // Testing the key before descending puts an outer key ahead of those nested inside it. The
      // size test guards args[0] and leaves out a `table` with fewer than two arguments.
      if (p->name == "table" && p->args.size() >= 2 && key_type_includes_nil(p->args[0]))
        out.push_back(p->args[0].to_text());
      // Arguments are walked whatever the type's name, so the inner key of `List<table<nil,
      // string>>` is found, as is one in a table's value type.
      for (const AnnotationType& arg : p->args) collect_nil_table_keys(arg, out);
    } else if (const auto* u = type.as<ty::Union>()) {
      for (const AnnotationType& m : u->members) collect_nil_table_keys(m, out);
    } else if (const auto* x = type.as<ty::Intersection>()) {
      for (const AnnotationType& m : x->members) collect_nil_table_keys(m, out);
    } else if (const auto* a = type.as<ty::Array>()) {
      collect_nil_table_keys(*a->inner, out);
    } else if (const auto* n = type.as<ty::NonNil>()) {
      collect_nil_table_keys(*n->inner, out);
    } else if (const auto* v = type.as<ty::VarArgs>()) {
      collect_nil_table_keys(*v->inner, out);
    } else if (const auto* f = type.as<ty::Fun>()) {
      for (const annotations::ParamInfo& param : f->params) collect_nil_table_keys(param.typ, out);
      for (const AnnotationType& ret : f->returns) collect_nil_table_keys(ret, out);
    } else if (const auto* t = type.as<ty::TableLiteral>()) {
      for (const annotations::TableEntry& entry : t->entries) collect_nil_table_keys(entry.typ, out);
    } else if (const auto* tuple = type.as<ty::Tuple>()) {
      for (const annotations::TuplePosition& position : tuple->positions) collect_nil_table_keys(position.typ, out);
    } else if (const auto* ia = type.as<ty::IndexedAccess>()) {
      // Only the key part of an indexed access is walked. Kinds not listed in this chain add
      // nothing, which ends the recursion.
      collect_nil_table_keys(*ia->key, out);
    }
  });
}

void NilTableKey::check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                             std::vector<Diagnostic>& out) const {
  // Holds the declarations while index refers into them.
  const auto declarations = file_annotation_declarations(tree);
  const annotations::FileAnnotationIndex& index = *declarations;
  // Shared by the class and alias passes, so the annotation lines are indexed at most once per
  // call.
  LazyLines lines(tree);
  check_classes(index, lines, out);
  check_aliases(index, lines, out);
  check_functions(file, tree, out);
  check_assignments(tree, out);
}

const DiagnosticRule& rule_nil_table_key() {
  // Constructed on the first call; later calls return the same object.
  static const NilTableKey rule;
  return rule;
}

}  // namespace orvane::engine::diagnostics
