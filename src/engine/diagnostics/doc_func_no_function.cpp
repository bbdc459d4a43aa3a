// Finds function tags whose doc block is not followed by a function definition.
#include "engine/diagnostics/doc_func_no_function.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "engine/annotations/text_scan.hpp"
#include "engine/diagnostics/code_table.hpp"
#include "engine/diagnostics/shared_comment_list.hpp"
#include "platform/grow_stack.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::engine::diagnostics {

namespace {

namespace text = annotations::text;
using syntax::SyntaxKind;
using syntax::SyntaxNode;

// The size must equal the number of tags: a smaller list would leave empty views at the end, and
// `front()` on those breaks the compile-time table below.
constexpr std::array<std::string_view, 30> FUNCTION_TAGS = {
    "param",          "return",           "overload",         "generic",       "nodiscard",
    "noreturn",       "deprecated",       "constructor",      "builds-field",  "built-name",
    "built-extends",  "type-narrows",     "returns-class-name", "returns-enum", "defclass",
    "narrows-arg",    "stores-into",      "creates-global",   "generates-events", "callback-event-arg",
    "requires",       "secret-when",      "secret-args",      "secret-aspect", "secret-guard",
    "secret-unless",  "secret-clears",    "secret-restriction-guard", "secret-precondition", "secret-satisfies",
};

// For each first byte, the lengths (below 32) of the function tags that begin with it: most
// tags of a doc block (`field`, `type`, `class`) fail this test and skip the list search.
constexpr std::array<std::uint32_t, 256> FUNCTION_TAG_LENGTHS = [] {
  std::array<std::uint32_t, 256> table{};
  // Bit n stands for a tag of n bytes. For 'n' the tags are `noreturn` (8), `nodiscard` (9) and
  // `narrows-arg` (11), so the entry is 256 + 512 + 2048 = 2816.
  for (const std::string_view tag : FUNCTION_TAGS)
    table[static_cast<unsigned char>(tag.front())] |= 1u << tag.size();
  return table;
}();

bool is_function_tag(std::string_view tag) {
  // `front()` needs a non-empty tag, and shifting a 32-bit mask by 32 or more is undefined.
  if (tag.empty() || tag.size() >= 32) return false;
  if ((FUNCTION_TAG_LENGTHS[static_cast<unsigned char>(tag.front())] >> tag.size() & 1u) == 0) return false;
  // The mask can let a wrong word through: `print` has the first byte and length of `param`, and
  // only this search rejects it.
  return std::find(FUNCTION_TAGS.begin(), FUNCTION_TAGS.end(), tag) != FUNCTION_TAGS.end();
}

// The tag of a `---@tag` or `--- @tag` comment; empty for other comments.
std::string_view annotation_tag(std::string_view comment) {
  std::size_t at;
  if (text::starts_with(comment, "---@")) {
    at = 4;
  } else if (text::starts_with(comment, "--- @")) {
    at = 5;
  } else {
    return {};
  }
  const std::string_view after = comment.substr(at);
  // "---@param x number" gives "param". The result is a view into the comment, not a copy.
  return after.substr(0, text::find_ws(after));
}

bool is_function_value(const SyntaxNode& node) {
  if (node.kind() == SyntaxKind::FunctionDefinition) return true;
  // Operands of an operator are searched too, so `old or function() end` counts as a function
  // value. Each nested operator adds a level of recursion, hence `grow_stack`.
  if (node.kind() != SyntaxKind::BinaryExpression) return false;
  return platform::grow_stack([&] {
    for (const syntax::SyntaxElement& child : node.children()) {
      if (child.is_node() && is_function_value(child.as_node())) return true;
    }
    return false;
  });
}

// Looks at the items of the list itself; a function inside a table constructor in that list is not
// found.
bool has_function_value_in(const SyntaxNode& node, SyntaxKind list_kind) {
  for (const syntax::SyntaxElement& child : node.children()) {
    if (!child.is_node() || child.kind() != list_kind) continue;
    for (const syntax::SyntaxElement& item : child.as_node().children()) {
      if (item.is_node() && is_function_value(item.as_node())) return true;
    }
  }
  return false;
}

// Whether the construct that begins at this token defines a function.
bool defines_function(const syntax::SyntaxToken& token) {
  const syntax::TextSize start = token.text_range().start;
  std::optional<SyntaxNode> node = token.parent();
  while (node) {
    const auto range = node->text_range();
    // The climb goes on only while the node still begins at the token. A node that begins earlier
    // merely contains the code after the comment.
    if ((range ? range->start : 0) != start) return false;
    switch (node->kind()) {
      case SyntaxKind::FunctionDefinition:
        return true;
      case SyntaxKind::FunctionCall:
      case SyntaxKind::MethodCall:
        // The innermost call decides, with no further climb. For `foo(function() end)` the climb
        // goes from `foo` to the call, whose argument is a function, so the answer is true.
        return has_function_value_in(*node, SyntaxKind::ArgumentList);
      case SyntaxKind::AssignStatement:
      case SyntaxKind::LocalAssignStatement:
        return has_function_value_in(*node, SyntaxKind::ExpressionList);
      case SyntaxKind::Field:
        for (const syntax::SyntaxElement& child : node->children()) {
          if (child.is_node() && is_function_value(child.as_node())) return true;
        }
        return false;
      default:
        node = node->parent();
    }
  }
  return false;
}

// `tag` points into the tree's source, so an entry must not outlive the tree.
struct PendingTag {
  syntax::TextSize start;
  syntax::TextSize end;
  std::string_view tag;
};

// Holds the tags and marks of the block being read. Tags are judged when the block closes, so a
// `class` or `event` line excuses them whether it stands above or below them.
class PlacementWalk {
 public:
  explicit PlacementWalk(std::vector<Diagnostic>& out) : out_(out) {}

  void run(const syntax::SyntaxTree& tree) {
    const std::shared_ptr<const CommentList> comments = comments_in_order(tree);
    const std::string_view source = tree.source();
    for (const ListedComment& comment : comments->comments) {
      // The gap comes before the comment, so it must close the old block before this comment's tag
      // is added to the new one.
      take_gap(tree, comment.before);
      const std::string_view tag = annotation_tag(source.substr(comment.start, comment.end - comment.start));
      if (tag == "class") {
        class_mark_ = true;
      } else if (tag == "event") {
        event_mark_ = true;
      } else if (is_function_tag(tag)) {
        pending_.push_back(PendingTag{comment.start, comment.end, tag});
      }
    }
    // Code or an empty line after the last comment settles the last block and empties the list.
    // The `report` below then acts only on tags with neither after them.
    take_gap(tree, comments->tail);
    report();
  }

 private:
  void end_block() {
    // Must run before the marks are reset, since `excused` reads them.
    report();
    pending_.clear();
    class_mark_ = false;
    event_mark_ = false;
  }

  // Whatever comes first between two comments closes the block: an empty line reports its
  // tags, code reports them unless it defines a function; anything after that finds it empty.
  void take_gap(const syntax::SyntaxTree& tree, const CommentGap& gap) {
    if (gap.empty_line_first) {
      end_block();
    } else if (gap.has_code) {
      if (!pending_.empty()) {
        // With nothing pending the tree is not consulted. Tags above a function definition are
        // dropped without a report.
        if (!defines_function(syntax::SyntaxToken(&tree, gap.first_code))) report();
        pending_.clear();
      }
      class_mark_ = false;
      event_mark_ = false;
    }
  }

  // The marks excuse different tags: `param` passes beside `event` but not beside `class` alone,
  // and `return` passes beside neither.
  bool excused(std::string_view tag) const {
    if (class_mark_ && (tag == "constructor" || tag == "deprecated" || tag == "overload" || tag == "secret-when")) {
      return true;
    }
    return event_mark_ && (tag == "param" || tag == "secret-when");
  }

  void report() {
    // Leaves the list as it is; callers that go on walking clear it themselves.
    for (const PendingTag& p : pending_) {
      if (excused(p.tag)) continue;
      push_diagnostic(codes::DOC_FUNC_NO_FUNCTION, out_, "@" + std::string(p.tag) + " is not attached to a function definition",
                      p.start, p.end);
    }
  }

  std::vector<Diagnostic>& out_;
  std::vector<PendingTag> pending_;
  bool class_mark_ = false;
  bool event_mark_ = false;
};

}  // namespace

void DocFuncNoFunction::check_file(const analysis::FileAnalysis& /*file*/, const syntax::SyntaxTree& tree,
                                   std::vector<Diagnostic>& out) const {
  PlacementWalk(out).run(tree);
}

const DiagnosticRule& rule_doc_func_no_function() {
  static const DocFuncNoFunction rule;
  return rule;
}

}  // namespace orvane::engine::diagnostics
