// Doc comments of syntax nodes: `@as` casts, `@type` comments, inline `@class` comments, syntactic types.
#include "engine/annotations/doc_comments.hpp"

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "engine/annotations/deep_call.hpp"
#include "engine/annotations/text_scan.hpp"
#include "engine/annotations/type_text.hpp"
#include "syntax/significant_tokens.hpp"

namespace orvane::engine::annotations {

using syntax::SyntaxKind;
using syntax::SyntaxNode;
using syntax::SyntaxTree;

namespace {

// Finds the annotation comments that belong to a syntax node and tells the type of an expression
// from its syntax alone. White space, line breaks and comments are tokens too, so the lookups
// start at a node's first or last token and step through the file's flat token table, which Tokens
// pairs with the source text. They differ in what they step over, above all in whether a line
// break ends the search. The comment text is then stripped of its hyphens or brackets, and type
// texts go to the type parser. Tokens views the source, so the tree must outlive it.
struct Tokens {
  explicit Tokens(const SyntaxTree& tree) : table(tree.tokens()), source(tree.source()) {}
  std::size_t size() const { return table.size(); }
  SyntaxKind kind(std::size_t i) const { return table.kind(i); }
  std::string_view text(std::size_t i) const { return source.substr(table.start(i), table.end(i) - table.start(i)); }
  syntax::TextSize start(std::size_t i) const { return table.start(i); }

  syntax::TokenTable table;
  std::string_view source;
};

// Any number of leading hyphens goes, so "--@type T" and "---@type T" both give "@type T".
std::string_view dash_stripped(std::string_view t) {
  std::size_t i = 0;
  while (i < t.size() && t[i] == '-') ++i;
  return text::trim(t.substr(i));
}

// The trimmed long-bracket body, else the dash-stripped text.
std::string_view reduced_comment(std::string_view t) {
  // The bracket form must be tried first, since stripping the hyphens alone would leave the
  // brackets in front of the tag. "--[[@type T]]" reduces to "@type T".
  if (auto body = long_comment_body(t)) return text::trim(*body);
  return dash_stripped(t);
}

std::optional<std::string_view> type_comment_rest(std::string_view comment) {
  std::string_view r = reduced_comment(comment);
  if (!text::starts_with(r, "@type")) return std::nullopt;
  std::string_view rest = text::trim(r.substr(5));
  // A tag without a type counts as no type comment at all.
  if (rest.empty()) return std::nullopt;
  return rest;
}

// A comment with nothing but white space before it on its line.
bool begins_its_line(const Tokens& tk, std::size_t i) {
  while (i > 0) {
    --i;
    SyntaxKind k = tk.kind(i);
    if (k == SyntaxKind::Whitespace) continue;
    // The first token that isn't white space decides: a line break means the comment stands alone,
    // anything else means it shares its line. Running out of tokens means the first line of the
    // file.
    return k == SyntaxKind::Newline;
  }
  return true;
}

std::optional<std::string> class_comment_name(std::string_view comment) {
  std::string_view r = dash_stripped(comment);
  if (!text::starts_with(r, "@class")) return std::nullopt;
  std::string_view rest = text::trim(r.substr(6));
  if (rest.empty()) return std::nullopt;
  // Only the first word is the name, and a colon stuck to it goes: "Foo: Bar" gives "Foo".
  std::string_view word = text::strip_trailing(text::first_word(rest), ':');
  if (word.empty()) return std::nullopt;
  return std::string(word);
}

std::optional<std::size_t> last_code_token(const SyntaxNode& node) {
  auto t = syntax::last_significant_token(node);
  if (!t) return std::nullopt;
  return t->index();
}

// "@type" + separator + rest of a `---@type` line; the rest when the line is one.
std::optional<std::string_view> doc_type_line_rest(std::string_view comment) {
  if (!text::starts_with(comment, "---")) return std::nullopt;
  std::size_t i = 3;
  while (i < comment.size() && (comment[i] == ' ' || comment[i] == '\t')) ++i;
  std::string_view r = comment.substr(i);
  // The size test comes first so that r[5] exists. Asking for a blank there keeps longer tags such
  // as "@typed" out.
  if (r.size() <= 5 || !text::starts_with(r, "@type") || (r[5] != ' ' && r[5] != '\t')) return std::nullopt;
  return r.substr(6);
}

SyntacticType::Code of_expression_step(const syntax::AstExpr& e);

// Nested operands and grouped expressions come back through here, so each level of recursion
// passes through deep_call.
SyntacticType::Code of_expression_rec(const syntax::AstExpr& e) {
  return detail::deep_call([&] { return of_expression_step(e); });
}

SyntacticType::Code of_expression_step(const syntax::AstExpr& e) {
  using K = syntax::AstExpr::Kind;
  using syntax::Operator;
  SyntaxNode n = e.node();
  switch (e.kind()) {
    case K::Unary: {
      auto op = n.unary_operator();
      if (op == Operator::Not) return SyntacticType::Boolean;
      // Minus and length give a number whatever the operand is, so `#t` needs no look at `t`.
      if (op == Operator::Sub || op == Operator::Len) return SyntacticType::Number;
      return SyntacticType::Undetermined;
    }
    case K::Binary: {
      auto op = n.binary_operator();
      if (!op) return SyntacticType::Undetermined;
      switch (*op) {
        case Operator::Or:
        case Operator::And: {
          auto operands = n.child_expressions();
          if (operands.empty()) return SyntacticType::Undetermined;
          // The last operand stands for the whole expression: `x or 0` is a number, although the
          // value may come from `x` at run time.
          return of_expression_rec(operands.back());
        }
        case Operator::Less:
        case Operator::Greater:
        case Operator::LessEqual:
        case Operator::GreaterEqual:
        case Operator::NotEqual:
        case Operator::Equal:
          return SyntacticType::Boolean;
        case Operator::Concat:
          return SyntacticType::String;
        case Operator::Add:
        case Operator::Sub:
        case Operator::Mul:
        case Operator::Div:
        case Operator::Mod:
        case Operator::Pow:
          return SyntacticType::Number;
        default:
          return SyntacticType::Undetermined;
      }
    }
    case K::Grouped: {
      auto inner = n.first_child_expression();
      // Parentheses take the type of what they enclose; with no expression inside, the type stays
      // undetermined.
      return inner ? of_expression_rec(*inner) : SyntacticType::Undetermined;
    }
    case K::Literal:
      if (n.string_literal_text()) return SyntacticType::String;
      if (n.number_literal_text()) return SyntacticType::Number;
      if (n.bool_literal_value()) return SyntacticType::Boolean;
      if (n.is_nil_literal()) return SyntacticType::Nil;
      return SyntacticType::Undetermined;
    case K::FunctionDefinition:
      return SyntacticType::Function;
    case K::TableConstructor:
      return SyntacticType::Table;
    // Kinds not handled above have no type that the syntax alone would give.
    default:
      return SyntacticType::Undetermined;
  }
}

}  // namespace

std::optional<std::string_view> long_comment_body(std::string_view t) {
  if (!text::starts_with(t, "--[")) return std::nullopt;
  std::size_t i = 3;
  // The number of '=' signs must be the same at both ends: "--[==[ x ]==]" has level 2, closes
  // with "]==]" and has the body " x ".
  std::size_t level = 0;
  while (i < t.size() && t[i] == '=') {
    ++i;
    ++level;
  }
  if (i >= t.size() || t[i] != '[') return std::nullopt;
  ++i;
  std::string close = "]" + std::string(level, '=') + "]";
  // The size test keeps the length below from wrapping; "--[[]]" just passes, with an empty body.
  // A comment whose closing bracket is missing or of another level is refused.
  if (t.size() < i + close.size() || !text::ends_with(t, close)) return std::nullopt;
  return t.substr(i, t.size() - close.size() - i);
}

std::optional<std::string_view> inline_as_type_text(std::string_view comment) {
  // Only the long-bracket form can hold a cast: "--[[@as string]]" gives "string", while "---@as
  // string" gives nothing.
  const std::optional<std::string_view> body = long_comment_body(comment);
  if (!body) return std::nullopt;
  const std::string_view b = text::trim(*body);
  if (!text::starts_with(b, "@as")) return std::nullopt;
  const std::string_view rest = text::trim(b.substr(3));
  if (rest.empty()) return std::nullopt;
  return rest;
}

std::optional<AnnotationType> as_cast_comment_type(const SyntaxNode& node) {
  auto last = last_code_token(node);
  if (!last) return std::nullopt;
  Tokens tk{node.tree()};
  std::optional<std::size_t> candidate;
  for (std::size_t i = *last + 1; i < tk.size(); ++i) {
    SyntaxKind k = tk.kind(i);
    // Blanks and semicolons are passed, but a line break is not, so a comment on the next line
    // can't become this node's cast.
    if (k == SyntaxKind::Whitespace || k == SyntaxKind::Semicolon) continue;
    if (k == SyntaxKind::Comment) candidate = i;
    break;
  }
  if (!candidate) {
    std::size_t i = *last;
    while (true) {
      SyntaxKind k = tk.kind(i);
      if (k != SyntaxKind::Whitespace && k != SyntaxKind::Newline) {
        if (k == SyntaxKind::Comment) candidate = i;
        break;
      }
      if (i == 0) return std::nullopt;
      --i;
    }
  }
  if (!candidate) return std::nullopt;
  const std::optional<std::string_view> cast_text = inline_as_type_text(tk.text(*candidate));
  if (!cast_text) return std::nullopt;
  return parse_annotation_type(*cast_text);
}

std::optional<TypeCommentRef> find_type_annotation_comment(const SyntaxNode& node) {
  Tokens tk{node.tree()};
  auto qualifies = [&](std::size_t i) -> std::optional<TypeCommentRef> {
    if (tk.kind(i) != SyntaxKind::Comment) return std::nullopt;
    auto rest = type_comment_rest(tk.text(i));
    if (!rest) return std::nullopt;
    return TypeCommentRef{*rest, static_cast<std::uint32_t>(i)};
  };
  // 1. Inside the node, after its last direct Name token.
  if (auto range = node.text_range()) {
    std::optional<std::uint32_t> name;
    for (syntax::SyntaxElement e : node.children()) {
      // Each direct name replaces the one before, so the search starts behind the last of them.
      if (e.is_token() && e.kind() == SyntaxKind::Name) name = e.as_token().index();
    }
    if (name) {
      // The bound at the node's end leaves comments behind the node to step 2.
      for (std::size_t i = *name + 1; i < tk.size() && tk.start(i) < range->end; ++i) {
        SyntaxKind k = tk.kind(i);
        if (k == SyntaxKind::Whitespace || k == SyntaxKind::Semicolon || k == SyntaxKind::Comma) continue;
        if (auto hit = qualifies(i)) return hit;
        // Only the first token that isn't skipped is tried. If it is no type comment, this step
        // gives up and the next one gets its turn.
        break;
      }
    }
  }
  // 2. Behind the node on its line.
  if (auto last = last_code_token(node)) {
    for (std::size_t i = *last + 1; i < tk.size(); ++i) {
      SyntaxKind k = tk.kind(i);
      // Passing the comma lets a list or table entry find the comment written behind its
      // separator. A line break isn't passed, so the search stays on this line.
      if (k == SyntaxKind::Whitespace || k == SyntaxKind::Semicolon || k == SyntaxKind::Comma) continue;
      if (auto hit = qualifies(i)) return hit;
      break;
    }
  }
  // 3. The comment run above the node, searched from the bottom up.
  auto first = syntax::first_significant_token(node);
  if (!first || first->index() == 0) return std::nullopt;
  // True when exactly one line break lies between the current position and the node or comment
  // last seen below it.
  bool line_break = false;
  for (std::size_t i = first->index(); i-- > 0;) {
    SyntaxKind k = tk.kind(i);
    if (k == SyntaxKind::Whitespace) continue;
    if (k == SyntaxKind::Newline) {
      // A second line break in a row is a blank line, which ends the comment run.
      if (line_break) return std::nullopt;
      line_break = true;
      continue;
    }
    if (k != SyntaxKind::Comment || !line_break) return std::nullopt;
    // A comment behind code on an upper line belongs to that code, not to this node.
    if (!begins_its_line(tk, i)) return std::nullopt;
    if (auto hit = qualifies(i)) return hit;
    // Other comments in the run are passed, and the line break test starts anew. With "---@type
    // T", "-- note" and the node on three lines, the note is no hit and the type line above it is.
    line_break = false;
  }
  return std::nullopt;
}

std::optional<AnnotationType> annotation_type_of_comment(const SyntaxNode& node) {
  auto ref = find_type_annotation_comment(node);
  if (!ref) return std::nullopt;
  auto list = parse_annotation_type_list(ref->type_text);
  if (list.empty()) return std::nullopt;
  // Of several listed types only the first is taken: "A, B" gives A.
  return std::move(list.front());
}

std::vector<AnnotationType> type_comment_above(const SyntaxNode& node) {
  auto first = syntax::first_significant_token(node);
  if (!first || first->index() == 0) return {};
  Tokens tk{node.tree()};
  for (std::size_t i = first->index(); i-- > 0;) {
    SyntaxKind k = tk.kind(i);
    // Unlike find_type_annotation_comment, this search passes blank lines, but the nearest comment
    // alone decides: any other comment between the type line and the node gives an empty result.
    if (k == SyntaxKind::Whitespace || k == SyntaxKind::Newline) continue;
    if (k != SyntaxKind::Comment || !begins_its_line(tk, i)) return {};
    auto rest = doc_type_line_rest(tk.text(i));
    if (!rest) return {};
    return parse_annotation_type_list(*rest);
  }
  return {};
}

std::optional<std::uint32_t> trailing_type_comment_token(const SyntaxNode& node) {
  // From the node's very last token: the comment behind the code is trivia kept inside it.
  auto span = syntax::subtree_token_span(node);
  if (!span) return std::nullopt;
  return trailing_type_comment_token(node.tree(), span->last);
}

std::optional<std::uint32_t> trailing_type_comment_token(const SyntaxTree& tree, std::uint32_t last_token) {
  Tokens tk{tree};
  // The walk begins at last_token itself and goes backwards. The 1 is added as size_t so that the
  // highest token index can't wrap.
  for (std::size_t i = last_token + std::size_t{1}; i-- > 0;) {
    SyntaxKind k = tk.kind(i);
    if (k == SyntaxKind::Whitespace || k == SyntaxKind::Newline) continue;
    if (k != SyntaxKind::Comment) return std::nullopt;
    // A comment on a line of its own below the code is passed; the one wanted shares its line with
    // code.
    if (begins_its_line(tk, i)) continue;
    std::string_view r = dash_stripped(tk.text(i));
    // The first comment that shares its line decides, so one without a type ends the search.
    if (!text::starts_with(r, "@type") || text::trim(r.substr(5)).empty()) return std::nullopt;
    return static_cast<std::uint32_t>(i);
  }
  return std::nullopt;
}

std::vector<AnnotationType> trailing_type_comment_types(const SyntaxNode& node) {
  auto span = syntax::subtree_token_span(node);
  if (!span) return {};
  return trailing_type_comment_types(node.tree(), span->last);
}

std::vector<AnnotationType> trailing_type_comment_types(const SyntaxTree& tree, std::uint32_t last_token) {
  auto token = trailing_type_comment_token(tree, last_token);
  if (!token) return {};
  std::string_view r = dash_stripped(Tokens{tree}.text(*token));
  if (!text::starts_with(r, "@type")) return {};
  // The text behind the five characters of "@type" may list several types, and the whole list is
  // returned.
  return parse_annotation_type_list(r.substr(5));
}

std::optional<InlineClassComment> inline_class_comment(const SyntaxNode& node) {
  Tokens tk{node.tree()};
  auto span = syntax::subtree_token_span(node);
  if (!span) return std::nullopt;
  std::optional<std::size_t> last_code;
  bool after_newline = false;
  for (std::size_t i = span->first; i <= span->last; ++i) {
    SyntaxKind k = tk.kind(i);
    // Only the node's first line is searched: after a line break, anything but another line break
    // ends the loop.
    if (after_newline && k != SyntaxKind::Newline) break;
    if (k == SyntaxKind::Newline) {
      after_newline = true;
      continue;
    }
    if (k == SyntaxKind::Comment) {
      if (auto name = class_comment_name(tk.text(i))) return InlineClassComment{std::move(*name), tk.start(i)};
      // Inside the node, a comment that names no class doesn't end the search.
      continue;
    }
    if (k != SyntaxKind::Whitespace) last_code = i;
  }
  if (!last_code) return std::nullopt;
  // This matters when the node ends on its first line and the comment lies behind it. For a longer
  // node it only meets again what the first loop saw. Here the first comment decides.
  for (std::size_t i = *last_code + 1; i < tk.size(); ++i) {
    SyntaxKind k = tk.kind(i);
    if (k == SyntaxKind::Whitespace || k == SyntaxKind::Semicolon) continue;
    if (k == SyntaxKind::Comment) {
      if (auto name = class_comment_name(tk.text(i))) return InlineClassComment{std::move(*name), tk.start(i)};
    }
    break;
  }
  return std::nullopt;
}

// A cheap test to run before the costly lookups: true means that a comment may be near, not that
// it belongs to the node.
bool comments_near(const SyntaxNode& node) {
  constexpr std::size_t kLongestLookedAt = 64;
  auto span = syntax::subtree_token_span(node);
  if (!span) return false;
  // Long nodes are answered with true unread. The difference is one less than the token count, so
  // 64 tokens are still searched and 65 are not.
  if (span->last - span->first >= kLongestLookedAt) return true;
  Tokens tk{node.tree()};
  // The kinds are bytes in one column: the run is searched in one go.
  const std::span<const SyntaxKind> kinds = tk.table.kinds();
  // memchr counts and compares single bytes, so with a wider enum the length would fall short and
  // parts of values could match.
  static_assert(sizeof(SyntaxKind) == 1);
  if (std::memchr(kinds.data() + span->first, static_cast<int>(SyntaxKind::Comment), span->last - span->first + 1)) {
    return true;
  }
  for (std::size_t i = span->first; i-- > 0;) {
    SyntaxKind k = tk.kind(i);
    // Line breaks are passed on the way up, since a comment above the node counts as near. Below,
    // only the rest of the line does.
    if (k == SyntaxKind::Whitespace || k == SyntaxKind::Newline || k == SyntaxKind::Comma) continue;
    if (k == SyntaxKind::Comment) return true;
    break;
  }
  for (std::size_t i = span->last + std::size_t{1}; i < tk.size(); ++i) {
    SyntaxKind k = tk.kind(i);
    if (k == SyntaxKind::Whitespace || k == SyntaxKind::Semicolon || k == SyntaxKind::Comma) continue;
    return k == SyntaxKind::Comment;
  }
  return false;
}

bool has_call_outside_value_lists(const SyntaxNode& node) {
  // Asked of nearly every call the scans meet: one stack per thread, kept between calls, and
  // nothing called back while it is in use.
  thread_local std::vector<std::uint32_t> pending;
  // An earlier call that returned true may have left entries behind, and they belong to its own
  // tree.
  pending.clear();
  for (syntax::SyntaxElement e : node.children()) {
    if (!e.is_node()) continue;
    const SyntaxKind kind = e.kind();
    // Only the node's own lists are left out: in `f(g())` the call of `g` doesn't count. Lists
    // further down are walked like any other node.
    if (kind == SyntaxKind::ExpressionList || kind == SyntaxKind::ArgumentList) continue;
    pending.push_back(e.entry().index());
  }
  const syntax::SyntaxTree& tree = node.tree();
  while (!pending.empty()) {
    const SyntaxNode d(&tree, pending.back());
    pending.pop_back();
    // The node itself is never on the stack, so being a call doesn't make it count.
    if (d.kind() == SyntaxKind::FunctionCall || d.kind() == SyntaxKind::MethodCall) return true;
    for (syntax::SyntaxElement e : d.children()) {
      if (e.is_node()) pending.push_back(e.entry().index());
    }
  }
  return false;
}

SyntacticType::Code SyntacticType::of_expression(const syntax::AstExpr& expr) { return of_expression_rec(expr); }

}  // namespace orvane::engine::annotations
