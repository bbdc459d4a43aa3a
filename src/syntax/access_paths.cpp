// Index keys of bracket accesses and the name paths of access chains.
#include "platform/grow_stack.hpp"
#include "syntax/ast.hpp"

namespace orvane::syntax {

namespace {
using K = SyntaxKind;

// Resolves what the brackets of an access chain hold and flattens the chain into name segments.
// The public SyntaxNode members are thin wrappers: the key queries go through key_node and then
// one of the literal or name readers, while the path and predicate queries recurse down the base
// of the chain, innermost name first. Recursion follows only names, dot accesses and bracket
// accesses, so a call or parenthesised base ends the walk. Nothing is cached; each query reads the
// tree's children again.
bool is_chain_kind(K k) { return k == K::NameRef || k == K::DotAccess || k == K::BracketAccess; }

// The first child node after the `[` token of a BracketAccess.
std::optional<SyntaxNode> key_node(SyntaxNode n) {
  // The base of the access is a child node too, so in `a[b]` the flag is what keeps `a` from being
  // returned as the key.
  bool seen_bracket = false;
  for (SyntaxElement e : n.children()) {
    if (e.is_token()) {
      if (e.kind() == K::LeftSquareBracket) seen_bracket = true;
      continue;
    }
    if (seen_bracket) return e.as_node();
  }
  return std::nullopt;
}

// The key as a view of the literal's text: quotes are only trimmed, never unescaped.
std::optional<std::string_view> literal_string_key_view(SyntaxNode lit) {
  // Numbers, nil and booleans are literals as well; only one holding a String token has a string
  // key.
  if (lit.kind() != K::Literal || !lit.has_child_of_kind(K::String)) return std::nullopt;
  std::string_view s = lit.text();
  while (!s.empty() && (s.front() == '"' || s.front() == '\'')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == '"' || s.back() == '\'')) s.remove_suffix(1);
  // The view points into the tree's text and lives no longer than it. `""` gives an empty view,
  // which is still a present key, so callers that need a non-empty key must test for that.
  return s;
}

std::optional<std::string> literal_string_key(SyntaxNode lit) {
  if (auto s = literal_string_key_view(lit)) return std::string(*s);
  return std::nullopt;
}

std::optional<std::string> literal_constant_key(SyntaxNode lit) {
  if (auto s = literal_string_key(lit)) return s;
  // The brackets keep `t[1]`, key `[1]`, apart from `t["1"]`, key `1`. The number stays as
  // spelled, so `0x10` becomes `[0x10]`.
  if (lit.kind() == K::Literal && lit.has_child_of_kind(K::Number)) return "[" + std::string(lit.text()) + "]";
  return std::nullopt;
}

std::optional<std::string> name_ref_key(SyntaxNode n) {
  if (n.kind() != K::NameRef) return std::nullopt;
  std::optional<std::string> name;
  int count = 0;
  for (SyntaxElement e : n.children()) {
    if (e.is_token() && e.kind() == K::Name) {
      ++count;
      name = std::string(e.as_token().text());
    }
  }
  // Exactly one Name token is required; a reference with none or several has no single name to
  // offer.
  if (count != 1) return std::nullopt;
  return name;
}

// The static path: names, and string keys of brackets, all views of the tree's text. One walk
// over a node's children finds both its segments and, after the `[`, its key.
template <class Segment>
void string_path_segments(SyntaxNode n, std::vector<Segment>& out) {
  // For `a.b["c"].d` the recursion reaches `a` first and appends on the way back, giving a, b, c,
  // d. A key that is not a string adds no segment: `a[i].b` gives a, b. has_non_string_bracket_key
  // tells the two cases apart.
  const bool bracket = n.kind() == K::BracketAccess;
  bool seen_bracket = false;
  for (SyntaxElement e : n.children()) {
    if (e.is_token()) {
      if (seen_bracket) continue;
      if (bracket && e.kind() == K::LeftSquareBracket) {
        seen_bracket = true;
        continue;
      }
      if (e.kind() == K::Name) out.emplace_back(e.as_token().text());
      continue;
    }
    if (seen_bracket) {
      if (auto key = literal_string_key_view(e.as_node())) out.emplace_back(*key);
      return;
    }
    if (is_chain_kind(e.kind())) {
      const SyntaxNode child = e.as_node();
      // The recursion goes one level deeper per access, so its depth is set by the length of the
      // chain in the source.
      platform::grow_stack([&] { string_path_segments(child, out); });
    }
  }
}

void display_path_segments_of(SyntaxNode n, std::vector<std::string>& out) {
  const bool bracket = n.kind() == K::BracketAccess;
  for (SyntaxElement e : n.children()) {
    if (e.is_token()) {
      // The key is read after the loop instead, so that it lands behind every segment of the base.
      if (bracket && e.kind() == K::LeftSquareBracket) break;
      if (e.kind() == K::Name) out.emplace_back(e.as_token().text());
      continue;
    }
    if (is_chain_kind(e.kind())) {
      const SyntaxNode child = e.as_node();
      platform::grow_stack([&] { display_path_segments_of(child, out); });
    }
  }
  if (bracket) {
    // Unlike the static path, number and name keys count here: `a[i][1]` gives a, i, [1]. `t[i]`
    // and `t["i"]` therefore display alike. Other keys, such as `t[x + 1]`, are left out.
    std::optional<std::string> key = n.bracket_constant_key() ? n.bracket_constant_key() : n.bracket_name_key();
    if (key) out.push_back(std::move(*key));
  }
}

template <class Qualifies>
bool chain_has_bad_key(SyntaxNode n, const Qualifies& qualifies) {
  // A bracket without a key node fails each of the predicates passed in below, so it counts as
  // bad.
  if (n.kind() == K::BracketAccess && !qualifies(n)) return true;
  for (SyntaxElement e : n.children()) {
    if (!e.is_node() || !is_chain_kind(e.kind())) continue;
    const SyntaxNode child = e.as_node();
    if (platform::grow_stack([&] { return chain_has_bad_key(child, qualifies); })) return true;
  }
  return false;
}
}  // namespace

std::optional<std::string> SyntaxNode::bracket_string_key() const {
  auto k = key_node(*this);
  if (!k) return std::nullopt;
  return literal_string_key(*k);
}

std::optional<std::string> SyntaxNode::bracket_constant_key() const {
  auto k = key_node(*this);
  if (!k) return std::nullopt;
  return literal_constant_key(*k);
}

std::optional<std::string> SyntaxNode::bracket_name_key() const {
  auto k = key_node(*this);
  if (!k) return std::nullopt;
  return name_ref_key(*k);
}

// Recognises a key joined from two operands, one a string literal. The flag is true when the
// literal comes first: `t["Bar" .. i]` gives Bar and true, `t[i .. "Bar"]` gives Bar and false.
// With two literals the left one wins unless it is empty.
std::optional<std::pair<std::string, bool>> SyntaxNode::bracket_concat_key() const {
  auto k = key_node(*this);
  if (!k || k->kind() != K::BinaryExpression || k->binary_operator() != Operator::Concat) return std::nullopt;
  const std::vector<AstExpr> operands = k->child_expressions();
  if (operands.size() != 2) return std::nullopt;
  if (auto s = literal_string_key(operands[0].node()); s && !s->empty()) return std::make_pair(*s, true);
  if (auto s = literal_string_key(operands[1].node()); s && !s->empty()) return std::make_pair(*s, false);
  return std::nullopt;
}

void SyntaxNode::static_path_segments(std::vector<std::string>& out) const { string_path_segments(*this, out); }

// The views are only good while the tree's text lives; static_path_segments copies instead. Both
// append to `out` without clearing it.
void SyntaxNode::static_path_views(std::vector<std::string_view>& out) const { string_path_segments(*this, out); }

std::vector<std::string> SyntaxNode::static_path() const {
  std::vector<std::string> out;
  static_path_segments(out);
  return out;
}

void SyntaxNode::display_path_segments(std::vector<std::string>& out) const {
  display_path_segments_of(*this, out);
}

std::vector<std::string> SyntaxNode::display_path() const {
  std::vector<std::string> out;
  display_path_segments(out);
  return out;
}

bool SyntaxNode::has_non_string_bracket_key() const {
  return chain_has_bad_key(*this, [](SyntaxNode n) { return n.bracket_string_key().has_value(); });
}

bool SyntaxNode::has_non_constant_bracket_key() const {
  return chain_has_bad_key(*this, [](SyntaxNode n) { return n.bracket_constant_key().has_value(); });
}

// False means display_path has a segment for every bracket it walked through.
bool SyntaxNode::has_unnamed_bracket_key() const {
  return chain_has_bad_key(
      *this, [](SyntaxNode n) { return n.bracket_constant_key().has_value() || n.bracket_name_key().has_value(); });
}

namespace {
// Tests the children, not the node itself. A bracket's key is a child too, so `a[f()]` counts,
// while `(f()).x` does not because a grouped expression is not entered.
bool contains_call(SyntaxNode n) {
  for (SyntaxElement e : n.children()) {
    if (!e.is_node()) continue;
    const K k = e.kind();
    if (k == K::FunctionCall || k == K::MethodCall) return true;
    if (is_chain_kind(k)) {
      const SyntaxNode child = e.as_node();
      if (platform::grow_stack([&] { return contains_call(child); })) return true;
    }
  }
  return false;
}
}  // namespace

bool SyntaxNode::prefix_contains_call() const { return contains_call(*this); }

bool SyntaxNode::access_base_is_expression() const {
  const K k = kind();
  if (k != K::DotAccess && k != K::MethodCall && k != K::BracketAccess) return false;
  for (SyntaxElement e : children()) {
    if (!e.is_node()) continue;
    const K b = e.kind();
    // The first child node is the base and decides alone. A plain function call is not in the
    // list, so `f().x` answers true but `a:m().x` false.
    return !(b == K::NameRef || b == K::DotAccess || b == K::MethodCall || b == K::BracketAccess);
  }
  return false;
}

}  // namespace orvane::syntax
