// Call chains of class discovery. Chains are walked with loops and an explicit stack, so
// thousands of links or nested constructors need no deep native stack.
#include "engine/annotations/class_call_chains.hpp"

#include "engine/annotations/class_name_arguments.hpp"
#include "engine/annotations/node_reads.hpp"
#include "syntax/ast.hpp"

namespace orvane::engine::annotations {

namespace {

using syntax::SyntaxKind;
using Entry = NamingKeys::Entry;

bool is_call_node_kind(SyntaxKind kind) { return kind == SyntaxKind::FunctionCall || kind == SyntaxKind::MethodCall; }

// The string literal at a 1-based argument position, unquoted, with its range.
std::optional<std::pair<std::string, syntax::TextRange>> string_argument(const syntax::SyntaxNode& call,
                                                                          ArgPosition position) {
  // Positions count from 1; zero names no argument and would spoil the subtraction below.
  if (position == 0) return std::nullopt;
  const std::optional<syntax::SyntaxNode> arguments = call.call_arguments();
  if (!arguments) return std::nullopt;
  const std::optional<syntax::AstExpr> argument = child_expression_at(*arguments, position - 1);
  if (!argument || argument->kind() != syntax::AstExpr::Kind::Literal) return std::nullopt;
  // Unquoted straight from the tree's text: no copy of the quoted literal.
  if (!argument->node().has_child_of_kind(SyntaxKind::String)) return std::nullopt;
  // The text loses its quotes but the range is that of the whole literal, quotes included. Unlike
  // `first_string_argument`, an empty text is not turned away here.
  return std::make_pair(unquote_literal_text(argument->node().text()),
                        argument->node().text_range().value_or(syntax::TextRange{}));
}

}  // namespace

std::string join_path_segments(const std::vector<std::string>& segments) {
  std::string out;
  for (const std::string& segment : segments) {
    // The separator depends on what is already written, not on the index: "A", "B", "C" give
    // "A.B.C", and empty leading segments add no dot.
    if (!out.empty()) out += '.';
    out += segment;
  }
  return out;
}

void join_path_segments(const std::vector<std::string_view>& segments, std::string& out) {
  // The buffer still holds the path of the previous link. The segments must not be views into
  // `out`, which is overwritten from here on.
  out.clear();
  for (std::string_view segment : segments) {
    if (!out.empty()) out += '.';
    out += segment;
  }
}

std::optional<std::string_view> plain_last_segment(const syntax::SyntaxNode& callee) {
  if (callee.kind() == SyntaxKind::BracketAccess) return std::nullopt;
  std::optional<std::string_view> leaf;
  for (syntax::SyntaxElement e : callee.children()) {
    if (e.is_token()) {
      // A later name token replaces an earlier one, so the last one in source order stays.
      if (e.kind() == SyntaxKind::Name) leaf = e.as_token().text();
      continue;
    }
    const SyntaxKind kind = e.kind();
    // The segments of an access child come after the names before it.
    if (kind == SyntaxKind::NameRef || kind == SyntaxKind::DotAccess || kind == SyntaxKind::BracketAccess) leaf.reset();
  }
  return leaf;
}

std::optional<syntax::SyntaxNode> call_callee(const syntax::SyntaxNode& call) { return call.call_target(); }

std::optional<syntax::SyntaxNode> inner_chain_call(const syntax::SyntaxNode& callee) {
  for (syntax::SyntaxElement e : callee.children()) {
    // For a method call the callee is the call itself, so its argument list is a child here too.
    // Calls within that list lie a level further down and are not mistaken for the receiver.
    if (e.is_node() && is_call_node_kind(e.as_node().kind())) return e.as_node();
  }
  return std::nullopt;
}

ChainLink chain_link(const syntax::SyntaxNode& callee) {
  ChainLink out;
  const bool bracket = callee.kind() == SyntaxKind::BracketAccess;
  // The path of a callee that is no bracket access is its name tokens and its access
  // children's segments.
  std::size_t names = 0;
  bool access_child = false;
  for (syntax::SyntaxElement e : callee.children()) {
    if (e.is_token()) {
      // A bracket access yields no leaf, as in `plain_last_segment`, but the loop goes on because
      // its inner call is still wanted.
      if (!bracket && e.kind() == SyntaxKind::Name) {
        out.leaf = e.as_token().text();
        ++names;
      }
      continue;
    }
    const SyntaxKind kind = e.kind();
    if (kind == SyntaxKind::NameRef || kind == SyntaxKind::DotAccess || kind == SyntaxKind::BracketAccess) {
      // The reset must come with the flag: names seen before an access child no longer end the
      // path, while a name token after it sets the leaf again.
      out.leaf.reset();
      access_child = true;
    }
    if (!out.inner && is_call_node_kind(kind)) out.inner = e.as_node();
  }
  // In `Lib("x"):New()` the only direct name is `New` and the other part is a call, so the path is
  // `New` alone. In `a.b:New()` the access child adds segments, and the path has to be built.
  out.leaf_is_path = !bracket && names == 1 && !access_child;
  return out;
}

std::optional<BuiltClassName> find_built_class_name(const syntax::SyntaxNode& call, const NamingKeys& keys) {
  // Fresh buffers suit a single call; a loop over many calls should pass its own scratch to the
  // other overload.
  ChainMatchScratch scratch;
  return find_built_class_name(call, keys, scratch);
}

std::optional<BuiltClassName> find_built_class_name(const syntax::SyntaxNode& call, const NamingKeys& keys,
                                                    ChainMatchScratch& scratch) {
  std::vector<std::string_view>& segments = scratch.segments;
  std::string& joined = scratch.joined;
  std::optional<syntax::SyntaxNode> current = call;
  // Walks from the outermost call inwards. With the key `Lib.New` at position 1,
  // `Lib.New("Foo"):Embed("x")` first skips `Embed`, which ends no key, then matches `Lib.New` and
  // returns "Foo".
  while (current) {
    const std::optional<syntax::SyntaxNode> callee = call_callee(*current);
    if (!callee) return std::nullopt;
    ChainLink link = chain_link(*callee);
    // A name token ending the path that no key ends in: no match here, and the path is not empty.
    if (link.leaf && !keys.has_leaf(*link.leaf)) {
      current = link.inner;
      continue;
    }
    if (link.leaf_is_path) {
      // A path without a dot matches only a key equal to it, so `X():New("Foo")` needs a key
      // spelled `New`; the key `Lib.New` does not apply.
      joined.assign(*link.leaf);
    } else {
      segments.clear();
      callee->static_path_views(segments);
      if (segments.empty()) return std::nullopt;
      join_path_segments(segments, joined);
    }
    if (const Entry* entry = keys.match(joined)) {
      auto argument = string_argument(*current, entry->second);
      if (!argument) return std::nullopt;
      // The path reported is the matched key, not the path written in the call: `Other.New("Foo")`
      // matched through the key `Lib.New` reports `Lib.New`.
      return BuiltClassName{std::move(argument->first), entry->first, argument->second};
    }
    // Reached when some key shares the leaf but none matches the path; the call this one is made
    // on gets its turn.
    current = link.inner;
  }
  return std::nullopt;
}

std::optional<std::pair<std::string, std::string>> match_built_name_call(const syntax::SyntaxNode& call,
                                                                         const NamingKeys& keys) {
  auto found = find_built_class_name(call, keys);
  if (!found) return std::nullopt;
  // The class name comes first and the matched key second; the range of the argument is dropped.
  return std::make_pair(std::move(found->name), std::move(found->path));
}

std::optional<syntax::SyntaxNode> statement_call(const syntax::Statement& statement) {
  using K = syntax::Statement::Kind;
  switch (statement.kind()) {
    case K::Call: return statement.node();
    case K::Assign:
    case K::LocalAssign: {
      // On an assignment node this gives the list of assigned values, not the arguments of a call.
      const auto values = statement.node().call_arguments();
      if (!values) return std::nullopt;
      // `local a, b = F(), G()` offers nothing, as neither call is the sole value.
      const std::optional<syntax::AstExpr> sole = sole_child_expression(*values);
      if (!sole || sole->kind() != syntax::AstExpr::Kind::Call) return std::nullopt;
      return sole->node();
    }
    default: return std::nullopt;
  }
}

BuiltNameCalls match_built_name_calls(const std::vector<syntax::Statement>& statements, const NameParamMap& keys) {
  BuiltNameCalls out;
  // Set before the early return, so that `matched_against` also holds for an empty map. Only the
  // address is kept: the map must outlive the result.
  out.keys = &keys;
  if (keys.empty()) return out;
  // Grouped once for all statements; it holds views and pointers into `keys`, which must not
  // change during the loop.
  const NamingKeys naming(keys);
  ChainMatchScratch scratch;
  for (std::size_t i = 0; i < statements.size(); ++i) {
    const std::optional<syntax::SyntaxNode> call = statement_call(statements[i]);
    if (!call) continue;
    if (std::optional<BuiltClassName> found = find_built_class_name(*call, naming, scratch)) {
      // The index counts all statements, including those without a match, so a reader can line the
      // matches up with the same statement list.
      out.matches.push_back(BuiltNameCall{i, *call, std::move(*found)});
    }
  }
  return out;
}

std::optional<std::pair<std::string, std::string>> innermost_call_head(const syntax::SyntaxNode& call) {
  std::optional<syntax::SyntaxNode> callee = call_callee(call);
  if (!callee) return std::nullopt;
  // Follows receivers down to the call with no call before it: `A.B("x"):C():D()` passes `D` and
  // `C` and ends at the callee `A.B`, giving "A" and "B".
  while (auto inner = inner_chain_call(*callee)) {
    callee = call_callee(*inner);
    if (!callee) return std::nullopt;
  }
  std::vector<std::string> segments;
  callee->static_path_segments(segments);
  // A single name has no second part to return; a longer path such as `A.B.C` is cut to its first
  // two segments.
  if (segments.size() < 2) return std::nullopt;
  return std::make_pair(std::move(segments[0]), std::move(segments[1]));
}

void collect_table_field_calls(const syntax::SyntaxNode& table, std::vector<DefclassCandidate>& out) {
  // The constructor being read and, on a stack, where each enclosing one resumes: the walk is
  // depth first in source order, and a flat constructor needs no list at all.
  using Position = std::pair<syntax::ChildRange::iterator, syntax::ChildRange::iterator>;
  std::vector<Position> enclosing;
  const syntax::ChildRange children = table.children();
  Position at{children.begin(), children.end()};
  // For `{ a = A(), b = { c = B() }, d = C() }` the output order is `A()`, `B()`, `C()`: the
  // nested constructor is read to its end before the outer one resumes.
  while (true) {
    if (at.first == at.second) {
      if (enclosing.empty()) return;
      at = enclosing.back();
      enclosing.pop_back();
      continue;
    }
    const syntax::SyntaxElement e = *at.first;
    // Advanced before the position can be pushed, so an enclosing constructor resumes after the
    // nested one; otherwise it would enter the same field again without end.
    ++at.first;
    if (!e.is_node() || e.kind() != SyntaxKind::Field) continue;
    // A field with a bracketed key holds the key expression as well, and the value is the last of
    // them.
    const std::optional<syntax::AstExpr> value = last_child_expression(e.as_node());
    if (!value) continue;
    if (value->kind() == syntax::AstExpr::Kind::TableConstructor) {
      enclosing.push_back(at);
      const syntax::ChildRange inner = value->node().children();
      at = Position{inner.begin(), inner.end()};
    } else if (value->kind() == syntax::AstExpr::Kind::Call) {
      // A call counts only when it is the value itself, not when it is part of a larger
      // expression. No statement assigns it directly, so the assignment stays empty.
      out.push_back(DefclassCandidate{std::nullopt, value->node()});
    }
  }
}

}  // namespace orvane::engine::annotations
