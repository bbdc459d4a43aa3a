// Name paths of the add-on namespace: the namespace local, `select(2, ...)`, static calls with literal arguments.
#include "engine/annotations/name_paths.hpp"

#include "engine/annotations/class_call_chains.hpp"

#include "engine/annotations/doc_comments.hpp"
#include "engine/annotations/node_reads.hpp"
#include "engine/annotations/text_scan.hpp"
#include "engine/annotations/value_recognisers.hpp"
#include "engine/annotations/tree_walks.hpp"

namespace orvane::engine::annotations {

using syntax::AstExpr;
using syntax::SyntaxNode;

namespace {

// A missing argument list and an empty one both come back as an empty vector, so callers need test
// only the size or emptiness.
std::vector<AstExpr> argument_expressions(const SyntaxNode& call) {
  auto args = call.call_arguments();
  if (!args) return {};
  return args->child_expressions();
}

}  // namespace

// The result is a view into `raw`, so the caller must keep that text alive while using it. Text
// that opens with neither a quote nor a long bracket gives nothing, and so does a lone quote.
std::optional<std::string_view> string_literal_content(std::string_view raw) {
  if (raw.size() >= 2 && (raw[0] == '"' || raw[0] == '\'')) {
    // A literal with no matching end quote loses only its opening one: `"ab` gives `ab`.
    if (raw.back() != raw[0]) return raw.substr(1);
    return raw.substr(1, raw.size() - 2);
  }
  if (raw.size() >= 2 && raw[0] == '[') {
    std::size_t i = 1;
    while (i < raw.size() && raw[i] == '=') ++i;
    if (i >= raw.size() || raw[i] != '[') return std::nullopt;
    // For `[==[ab]==]` the loop stops at 3, so `level` is 2, `body` is 4 and `close` is 4; of the
    // 10 characters, 10 - 4 - 4 = 2 are kept, giving `ab`.
    std::size_t level = i - 1;
    std::size_t body = i + 1;
    std::size_t close = level + 2;
    // Text too short to hold both brackets keeps everything after the opening one. Without this
    // test the unsigned subtraction below would wrap around.
    if (raw.size() < body + close) return raw.substr(body);
    return raw.substr(body, raw.size() - close - body);
  }
  return std::nullopt;
}

std::optional<std::string> signed_number_literal_text(const AstExpr& expr) {
  if (expr.kind() == AstExpr::Kind::Literal) return expr.node().number_literal_text();
  // Just one minus sign is accepted, directly over a literal: `-5` gives "-5", while `-x` and `-
  // -5` give nothing.
  if (expr.kind() != AstExpr::Kind::Unary || expr.node().unary_operator() != syntax::Operator::Sub) return std::nullopt;
  auto operand = expr.node().first_child_expression();
  if (!operand || operand->kind() != AstExpr::Kind::Literal) return std::nullopt;
  auto text = operand->node().number_literal_text();
  if (!text) return std::nullopt;
  return "-" + *text;
}

std::string addon_ns_field_path(std::string_view path, std::optional<std::string_view> addon_name) {
  // Without an add-on name, or for a path that starts elsewhere, the path is returned unchanged.
  if (!addon_name || path.size() < ADDON_NS_ROOT.size() || !path.starts_with(ADDON_NS_ROOT)) return std::string(path);
  std::string out(*addon_name);
  out += "::";
  out += path;
  return out;
}

std::optional<std::string> last_path_segment(const AstExpr& expr) {
  if (expr.kind() == AstExpr::Kind::Var) {
    // Only the last segment is copied out of the tree's text; a name token ending the path
    // gives it without the path.
    if (const std::optional<std::string_view> leaf = plain_last_segment(expr.node())) return std::string(*leaf);
    std::vector<std::string_view> segments;
    expr.node().static_path_views(segments);
    if (segments.empty()) return std::nullopt;
    return std::string(segments.back());
  }
  return string_argument_text(expr);
}

std::optional<std::string> join_addon_ns_path(const std::vector<std::string>& segments,
                                              std::optional<std::string_view> namespace_local) {
  if (segments.empty()) return std::nullopt;
  std::string out;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (i > 0) out += '.';
    // Only the first segment can stand for the namespace table. With the local `ns`, the segments
    // `ns`, `db`, `ns` become `__addon_ns__.db.ns`, which `addon_ns_field_path` can then qualify.
    if (i == 0 && namespace_local && segments[0] == *namespace_local) {
      out += ADDON_NS_ROOT;
    } else {
      out += segments[i];
    }
  }
  return out;
}

std::optional<std::uint64_t> select_vararg_index(const AstExpr& expr) {
  if (expr.kind() != AstExpr::Kind::Call) return std::nullopt;
  SyntaxNode call = expr.node();
  auto callee = call.call_target();
  if (!callee || callee->kind() == syntax::SyntaxKind::MethodCall) return std::nullopt;
  if (sole_path_segment(*callee) != "select") return std::nullopt;
  auto args = argument_expressions(call);
  // The shape must match exactly: a third argument, or a number held in a variable, gives nothing.
  if (args.size() != 2 || args[0].kind() != AstExpr::Kind::Literal || args[1].kind() != AstExpr::Kind::VarArgs) {
    return std::nullopt;
  }
  auto number = args[0].node().number_literal_text();
  if (!number) return std::nullopt;
  std::uint64_t value = 0;
  if (!text::parse_position(*number, value)) return std::nullopt;
  return value;
}

// Returns the first match among the block's direct statements; nested blocks are not searched.
std::optional<std::string> addon_namespace_local(const SyntaxNode& block) {
  if (block.kind() != syntax::SyntaxKind::Block) return std::nullopt;
  // Straight over the children: the first statements usually decide, so no list of them all.
  for (syntax::SyntaxElement e : block.children()) {
    if (e.is_token() || e.as_node().kind() != syntax::SyntaxKind::LocalAssignStatement) continue;
    const SyntaxNode n = e.as_node();
    auto names = n.name_list();
    auto values = n.call_arguments();
    if (!names || !values) continue;
    std::vector<std::string> name_texts = names->name_texts();
    std::vector<AstExpr> exprs = values->child_expressions();
    // A single value is required because it then supplies the names from the first one on; further
    // values would shift which name receives what.
    if (exprs.size() != 1) continue;
    if (name_texts.size() >= 2 && exprs[0].kind() == AstExpr::Kind::VarArgs) return name_texts[1];
    // An empty index compares unequal to 2, so other values are passed over. `select(2, ...)`
    // yields the second vararg first, hence the first name here but the second name for a plain
    // `...`.
    if (!name_texts.empty() && select_vararg_index(exprs[0]) == 2u) return name_texts[0];
  }
  return std::nullopt;
}

std::optional<ConstructorCall> tree_node_to_name_path(const SyntaxNode& call) {
  // The checks are independent; the arguments go first because most calls fail on them cheaply.
  if (!call.call_arguments()) return std::nullopt;
  auto args = argument_expressions(call);
  if (args.empty()) return std::nullopt;
  ConstructorCall out;
  out.arguments.reserve(args.size());
  for (const AstExpr& a : args) {
    // One argument that is not a string literal rejects the whole call, so `arguments` never holds
    // a partial list.
    if (a.kind() != AstExpr::Kind::Literal) return std::nullopt;
    auto raw = a.node().string_literal_text();
    if (!raw) return std::nullopt;
    auto content = string_literal_content(*raw);
    if (!content) return std::nullopt;
    // The range covers the whole literal node, whereas the stored content has its delimiters
    // removed. A node without a range gets an empty one at 0.
    syntax::TextRange range = a.node().text_range().value_or(syntax::TextRange{0, 0});
    out.arguments.push_back({std::string(*content), range});
  }
  if (has_call_outside_value_lists(call)) return std::nullopt;
  auto callee = call.call_target();
  if (!callee) return std::nullopt;
  callee->static_path_segments(out.callee_path);
  // A callee that yields no static path cannot be named, so the call is dropped even though its
  // arguments qualified.
  if (out.callee_path.empty()) return std::nullopt;
  return out;
}

}  // namespace orvane::engine::annotations
