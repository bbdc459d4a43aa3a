// The file declaration scan: classes, enums, aliases, events and callable classes declared in doc comments.
#include "engine/annotations/file_scan.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/annotations/comment_lines.hpp"
#include "engine/annotations/name_paths.hpp"
#include "engine/annotations/statement_annotations.hpp"
#include "engine/annotations/table_members.hpp"
#include "engine/annotations/text_scan.hpp"
#include "syntax/ast.hpp"
#include "syntax/significant_tokens.hpp"

namespace orvane::engine::annotations {

using syntax::SyntaxKind;
using syntax::SyntaxNode;
using syntax::SyntaxTree;
using syntax::TextRange;

namespace {

// The subtree in pre-order (nodes before their children, tokens in text order), by indexes:
// the scans below visit every token and every node of the file, and need no node or token
// object for most of them.
template <class OnNode, class OnToken>
void walk_preorder(const SyntaxTree& tree, std::uint32_t root, OnNode&& on_node, OnToken&& on_token) {
  struct Cursor {
    syntax::ChildRange::iterator at;
    syntax::ChildRange::iterator end;
  };
  std::vector<Cursor> stack;
  stack.reserve(64);
  auto open = [&](std::uint32_t node) {
    on_node(node);
    const syntax::ChildRange kids = SyntaxNode(&tree, node).children();
    stack.push_back(Cursor{kids.begin(), kids.end()});
  };
  open(root);
  while (!stack.empty()) {
    Cursor& top = stack.back();
    if (top.at == top.end) {
      stack.pop_back();
      continue;
    }
    const syntax::ChildEntry e = (*top.at).entry();
    ++top.at;
    if (e.is_token())
      on_token(e.index());
    else
      open(e.index());
  }
}

bool carries_declaring_tag(std::string_view text) {
  return has_annotation_tag(text, "class") || has_annotation_tag(text, "enum") || has_annotation_tag(text, "alias") ||
         has_annotation_tag(text, "event");
}

// Whether a group can give a record: a class, enum, alias, event or meta mark comes only
// from a line that starts with its tag, so a group with none of them in its text (the doc
// comment of most functions) needs no parse.
bool may_declare(std::span<const CommentLine> lines) {
  static constexpr std::array<std::string_view, 5> tags{"@class", "@enum", "@alias", "@event", "@meta"};
  for (const CommentLine& l : lines)
    for (std::string_view tag : tags)
      if (l.text.find(tag) != std::string_view::npos) return true;
  return false;
}

// Pass 1: groups of consecutive comment lines, each turned into records as it ends.
class Grouper {
 public:
  explicit Grouper(FileAnnotationIndex& index) : index_(index) {}

  void newline() {
    if (after_newline_ && !lines_.empty()) finish();
    after_newline_ = true;
    at_line_start_ = true;
  }

  void comment(std::string_view text, TextRange range) {
    if (is_annotation_line(text)) {
      // Each tag looked up once: the declaring test and the line marks share them.
      const bool class_tag = has_annotation_tag(text, "class");
      const bool enum_tag = has_annotation_tag(text, "enum");
      const bool alias_tag = has_annotation_tag(text, "alias");
      const bool event_tag = has_annotation_tag(text, "event");
      bool declaring = class_tag || enum_tag || alias_tag || event_tag;
      if (!lines_.empty() && declaring && group_declares_) split();
      if (class_tag) {
        if (!declaring_line_) declaring_line_ = range;
      } else if (enum_tag && !declaring_line_) {
        declaring_line_ = range;
      }
      if (alias_tag && !alias_line_) alias_line_ = range;
      if (event_tag && !event_line_) event_line_ = range;
      lines_.push_back({text, range});
      group_declares_ = group_declares_ || declaring;
    } else if (text::starts_with(text, "---") && at_line_start_) {
      lines_.push_back({text, range});
      group_declares_ = group_declares_ || carries_declaring_tag(text);
    }
    after_newline_ = false;
    at_line_start_ = false;
  }

  void other() {
    if (!lines_.empty()) finish();
    after_newline_ = false;
    at_line_start_ = false;
  }

  void end() {
    if (!lines_.empty()) finish();
  }

 private:
  void finish() {
    if (may_declare(lines_)) build_block_declarations(lines_, declaring_line_, alias_line_, event_line_, index_);
    lines_.clear();
    declaring_line_.reset();
    alias_line_.reset();
    event_line_.reset();
    group_declares_ = false;
  }

  // A second declaring line: the group ends after its last annotation line; later prose lines move on.
  void split() {
    std::optional<std::size_t> last;
    for (std::size_t i = lines_.size(); i-- > 0;) {
      if (is_annotation_line(lines_[i].text)) {
        last = i;
        break;
      }
    }
    if (!last) return;
    std::vector<CommentLine> rest(lines_.begin() + static_cast<std::ptrdiff_t>(*last + 1), lines_.end());
    lines_.resize(*last + 1);
    finish();
    lines_ = std::move(rest);
    for (const CommentLine& l : lines_) group_declares_ = group_declares_ || carries_declaring_tag(l.text);
  }

  FileAnnotationIndex& index_;
  std::vector<CommentLine> lines_;
  std::optional<TextRange> declaring_line_, alias_line_, event_line_;
  bool group_declares_ = false;
  bool after_newline_ = false;
  bool at_line_start_ = true;
};

constexpr std::array<std::string_view, 4> kDeclaredNamePrefixes{"---@class ", "---@enum ", "--- @class ",
                                                                 "--- @enum "};

// The topmost "---@class "/"---@enum " line of the comment run directly above a statement.
std::optional<std::pair<std::string, syntax::TextSize>> declared_name_above(const SyntaxTree& tree,
                                                                          const SyntaxNode& stmt) {
  auto first = stmt.first_token();
  if (!first) return std::nullopt;
  const auto& tokens = tree.tokens();
  std::optional<std::pair<std::string, syntax::TextSize>> found;
  for (std::size_t i = first->index(); i-- > 0;) {
    const syntax::TokenData& t = tokens[i];
    if (t.kind == SyntaxKind::Whitespace) continue;
    if (t.kind == SyntaxKind::Newline) {
      if (i == 0 || closes_blank_line(tokens, i)) break;
      continue;
    }
    if (t.kind != SyntaxKind::Comment) break;
    std::string_view text = tree.source().substr(t.start, t.end - t.start);
    std::string_view rest;
    for (std::string_view prefix : kDeclaredNamePrefixes) {
      if (text::starts_with(text, prefix)) {
        rest = text::trim_start(text.substr(prefix.size()));
        break;
      }
    }
    std::string_view name = text::trim(rest.substr(0, std::min(rest.size(), rest.find_first_of(" (<:"))));
    if (!name.empty()) found = std::make_pair(std::string(name), t.start);
  }
  return found;
}

class RecordFinder {
 public:
  explicit RecordFinder(std::vector<ClassDeclaration>& classes) : classes_(classes) {
    for (std::size_t i = 0; i < classes.size(); ++i) {
      if (classes[i].class_line) by_line_[classes[i].class_line->start] = i;
      by_name_[classes[i].name] = i;
    }
  }
  ClassDeclaration* find(std::string_view name, syntax::TextSize comment_start) {
    if (auto it = by_line_.find(comment_start); it != by_line_.end()) return &classes_[it->second];
    if (auto it = by_name_.find(std::string(name)); it != by_name_.end()) return &classes_[it->second];
    return nullptr;
  }

 private:
  std::vector<ClassDeclaration>& classes_;
  std::unordered_map<syntax::TextSize, std::size_t> by_line_;
  std::unordered_map<std::string, std::size_t> by_name_;
};

std::vector<syntax::Statement> root_statements(const SyntaxNode& root) {
  if (root.kind() != SyntaxKind::Block) return {};
  return root.statements();
}

// Fields and assignments, the nodes a class record's table can come from.
bool may_attach_record(SyntaxKind kind) {
  return kind == SyntaxKind::Field || kind == SyntaxKind::AssignStatement || kind == SyntaxKind::LocalAssignStatement;
}

// `candidates`: the subtree's nodes `may_attach_record` takes, in pre-order.
void attach_records(const SyntaxTree& tree, const SyntaxNode& root, const std::vector<std::uint32_t>& candidates,
                    FileAnnotationIndex& index) {
  RecordFinder finder(index.classes);
  bool lazies_ready = false;
  std::optional<std::string> ns_local;
  AnnotatedClassNames annotated;
  for (const std::uint32_t i : candidates) {
    const SyntaxNode n(&tree, i);
    if (n.kind() == SyntaxKind::Field) {
      syntax::FieldParts parts = syntax::Field::parts(n);
      if (parts.kind != syntax::FieldParts::Kind::Named || !parts.value ||
          parts.value->kind() != syntax::AstExpr::Kind::TableConstructor) {
        continue;
      }
      auto above = class_name_above_node(n);
      if (!above) continue;
      if (ClassDeclaration* record = finder.find(above->first, above->second)) {
        scan_table_constructor_members(*record, parts.value->node());
      }
      continue;
    }
    if (n.kind() != SyntaxKind::AssignStatement && n.kind() != SyntaxKind::LocalAssignStatement) continue;
    auto declared = declared_name_above(tree, n);
    if (!declared) continue;
    ClassDeclaration* record = finder.find(declared->first, declared->second);
    if (!record) continue;
    auto values = n.child_node_of_kind(SyntaxKind::ExpressionList);
    if (!values) continue;
    auto first_value = values->first_child_expression();
    if (!first_value) continue;
    if (first_value->kind() == syntax::AstExpr::Kind::TableConstructor) {
      scan_table_constructor_members(*record, first_value->node());
    } else if (first_value->kind() == syntax::AstExpr::Kind::Call) {
      auto call = tree_node_to_name_path(first_value->node());
      if (!call) continue;
      if (!lazies_ready) {
        ns_local = addon_namespace_local(root);
        annotated = scan_block_annotations(root_statements(root));
        lazies_ready = true;
      }
      std::string& head = call->callee_path.front();
      if (ns_local && head == *ns_local) {
        head = std::string(ADDON_NS_ROOT);
      } else if (auto it = annotated.find(head); it != annotated.end()) {
        head = it->second;
      }
      record->constructor_call = std::move(*call);
    }
  }
}

bool has_call_field(const SyntaxNode& ctor) {
  for (const SyntaxNode& f : ctor.table_fields()) {
    syntax::FieldParts parts = syntax::Field::parts(f);
    if (parts.kind == syntax::FieldParts::Kind::Named && parts.key == "__call") return true;
  }
  return false;
}

void find_callable_classes(const SyntaxNode& root, FileAnnotationIndex& index) {
  std::unordered_set<std::string> names;
  for (const ClassDeclaration& c : index.classes) names.insert(c.name);
  std::optional<AnnotatedClassNames> annotated;
  for (const syntax::Statement& s : root.statements()) {
    if (s.kind() != syntax::Statement::Kind::Call) continue;
    SyntaxNode call = s.node();
    if (call.kind() != SyntaxKind::FunctionCall) continue;
    auto callee = call.call_target();
    if (!callee) continue;
    auto path = callee->static_path();
    if (path.size() != 1 || path[0] != "setmetatable") continue;
    auto args = call.call_arguments();
    if (!args) continue;
    auto exprs = args->child_expressions();
    if (exprs.size() != 2 || exprs[0].node().kind() != SyntaxKind::NameRef ||
        exprs[1].kind() != syntax::AstExpr::Kind::TableConstructor) {
      continue;
    }
    auto target = exprs[0].node().static_path();
    if (target.size() != 1) continue;
    std::string name = target[0];
    if (!names.contains(name)) {
      if (!annotated) annotated = scan_block_annotations(root.statements());
      auto it = annotated->find(name);
      if (it == annotated->end()) continue;
      name = it->second;
    }
    if (has_call_field(exprs[1].node())) index.callable_classes.insert(std::move(name));
  }
}

// Feeds one token to the grouper.
inline void group_token(Grouper& grouper, std::string_view source, const syntax::TokenTable& tokens, std::uint32_t i) {
  switch (tokens.kind(i)) {
    case SyntaxKind::Whitespace:
      break;
    case SyntaxKind::Newline:
      grouper.newline();
      break;
    case SyntaxKind::Comment: {
      const TextRange range{tokens.start(i), tokens.end(i)};
      grouper.comment(source.substr(range.start, range.end - range.start), range);
      break;
    }
    default:
      grouper.other();
      break;
  }
}

// A comment line `declared_name_above` could read, and where the first token after it that
// is not trivia starts (none: kNoStart).
struct DeclaringComment {
  syntax::TextSize start = 0;
  syntax::TextSize next_significant = syntax::kNoStart;
};

// The scan of the whole tree without walking it: a subtree's tokens are one run of the token
// array in pre-order, and the candidates are found in the node array and put in pre-order by
// their starts (two of these kinds never share a start). An assignment is kept only when a
// declaring comment may stand in the run above it: the backward scan stops at the first token
// that is not trivia. False when a candidate has no start or no parent: the walk then does the
// whole scan again.
bool scan_whole_tree(const SyntaxTree& tree, FileAnnotationIndex& index, std::vector<std::uint32_t>& candidates) {
  const syntax::NodeTable nodes = tree.nodes();
  std::vector<DeclaringComment> declaring;
  {
    Grouper grouper(index);
    const std::string_view source = tree.source();
    const syntax::TokenTable tokens = tree.tokens();
    if (const std::optional<syntax::TokenSpan> span = syntax::subtree_token_span(tree.root())) {
      // Declaring comments from here on still wait for their next significant token.
      std::size_t waiting = 0;
      // Inside a run of code tokens (white space between them aside): only the run's first
      // token can end a group or be the token a declaring comment waits for.
      bool in_code = false;
      for (std::uint32_t i = span->first; i <= span->last; ++i) {
        const SyntaxKind kind = tokens.kind(i);
        if (kind == SyntaxKind::Whitespace) continue;
        if (kind == SyntaxKind::Newline) {
          in_code = false;
          grouper.newline();
          continue;
        }
        if (kind == SyntaxKind::Comment) {
          in_code = false;
          const TextRange range{tokens.start(i), tokens.end(i)};
          const std::string_view text = source.substr(range.start, range.end - range.start);
          for (std::string_view prefix : kDeclaredNamePrefixes) {
            if (text::starts_with(text, prefix)) {
              declaring.push_back(DeclaringComment{range.start});
              break;
            }
          }
          grouper.comment(text, range);
          continue;
        }
        if (in_code) continue;
        in_code = true;
        for (; waiting < declaring.size(); ++waiting) declaring[waiting].next_significant = tokens.start(i);
        grouper.other();
      }
    }
    grouper.end();
  }
  if (index.classes.empty()) return true;
  std::vector<std::pair<syntax::TextSize, std::uint32_t>> found;
  for (std::uint32_t i = 0; i < nodes.size(); ++i) {
    const SyntaxKind kind = tree.node_kind(i);
    if (!may_attach_record(kind)) continue;
    const syntax::NodeRecord& record = tree.node_record(i);
    if (record.start == syntax::kNoStart || record.parent == syntax::NodeRecord::kNoParent) return false;
    const syntax::TextSize start = record.start;
    if (kind != SyntaxKind::Field) {
      auto after = std::lower_bound(declaring.begin(), declaring.end(), start,
                                    [](const DeclaringComment& c, syntax::TextSize at) { return c.start < at; });
      if (after == declaring.begin()) continue;
      const DeclaringComment& last = *(after - 1);
      if (last.next_significant != syntax::kNoStart && last.next_significant < start) continue;
    }
    found.emplace_back(start, i);
  }
  std::sort(found.begin(), found.end());
  candidates.reserve(found.size());
  for (const auto& [start, node] : found) candidates.push_back(node);
  return true;
}

}  // namespace

FileAnnotationIndex scan_file_annotation_declarations(const SyntaxTree& tree, std::uint32_t root_index) {
  if (root_index != tree.root().index() || tree.nodes().empty())
    return scan_annotation_declarations_walked(tree, root_index);
  FileAnnotationIndex index;
  std::vector<std::uint32_t> candidates;
  if (!scan_whole_tree(tree, index, candidates)) return scan_annotation_declarations_walked(tree, root_index);
  if (index.classes.empty()) return index;
  const SyntaxNode root(&tree, root_index);
  attach_records(tree, root, candidates, index);
  if (root.kind() == SyntaxKind::Block) find_callable_classes(root, index);
  return index;
}

FileAnnotationIndex scan_annotation_declarations_walked(const SyntaxTree& tree, std::uint32_t root_index) {
  FileAnnotationIndex index;
  SyntaxNode root(&tree, root_index);
  std::vector<std::uint32_t> candidates;
  {
    Grouper grouper(index);
    std::string_view source = tree.source();
    const syntax::TokenTable tokens = tree.tokens();
    // One walk serves both passes: the nodes the second one reads are noted on the way.
    walk_preorder(tree, root_index, [&](std::uint32_t i) {
      if (may_attach_record(tree.node_kind(i))) candidates.push_back(i);
    }, [&](std::uint32_t i) { group_token(grouper, source, tokens, i); });
    grouper.end();
  }
  if (index.classes.empty()) return index;
  attach_records(tree, root, candidates, index);
  if (root.kind() == SyntaxKind::Block) find_callable_classes(root, index);
  return index;
}

}  // namespace orvane::engine::annotations
