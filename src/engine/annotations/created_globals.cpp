// Globals created by calls of registered creator functions, and member records of dotted paths.
#include "engine/annotations/created_globals.hpp"

#include <algorithm>

#include "core/text_equal.hpp"
#include "engine/annotations/node_reads.hpp"
#include "engine/annotations/tree_walks.hpp"
#include "engine/annotations/value_recognisers.hpp"
#include "platform/invariant.hpp"
#include "syntax/ast.hpp"

namespace orvane::engine::annotations {

using syntax::SyntaxKind;
using syntax::SyntaxNode;

namespace {

// The argument position of the creator `name`, or none. A workspace names a few creators: over
// so few, comparing lengths first turns a name away sooner than hashing every byte of it.
const std::uint64_t* creator_position(const GlobalCreators& creators, std::string_view name) {
  constexpr std::size_t kLinearUpTo = 8;
  if (creators.size() <= kLinearUpTo) {
    for (const auto& [creator, position] : creators) {
      if (core::same_text(creator, name)) return &position;
    }
    return nullptr;
  }
  auto it = creators.find(name);
  return it == creators.end() ? nullptr : &it->second;
}

}  // namespace

std::optional<std::string> created_global_name(const SyntaxNode& call, const GlobalCreators& creators) {
  if (creators.empty()) return std::nullopt;
  auto callee = call.call_target();
  if (!callee || callee->is_method_syntax()) return std::nullopt;
  // Most callees are plain names: their one segment is their Name token.
  std::optional<std::string_view> name;
  if (callee->kind() == SyntaxKind::NameRef) {
    if (auto token = callee->child_token_of_kind(SyntaxKind::Name)) name = token->text();
  } else {
    name = sole_path_segment(*callee);
  }
  if (!name) return std::nullopt;
  const std::uint64_t* creator = creator_position(creators, *name);
  if (!creator) return std::nullopt;
  const std::uint64_t position = *creator;
  auto args = call.call_arguments();
  if (!args) return std::nullopt;
  if (position == 0) return std::nullopt;
  auto argument = child_expression_at(*args, position - 1);
  if (!argument) return std::nullopt;
  return string_argument_text(*argument);
}

std::vector<ExternalGlobal> scan_call_created_globals(const syntax::SyntaxTree& tree, std::uint32_t node,
                                                      const GlobalCreators& creators,
                                                      const SharedPath& source_path) {
  if (creators.empty()) return {};
  std::vector<std::uint32_t> calls;
  for_each_subtree_node(SyntaxNode(&tree, node), [&](const SyntaxNode& n) {
    const SyntaxKind kind = n.kind();
    if (kind == SyntaxKind::FunctionCall || kind == SyntaxKind::MethodCall) calls.push_back(n.index());
  });
  return scan_call_created_globals(tree, calls, creators, source_path);
}

std::vector<ExternalGlobal> scan_call_created_globals(const syntax::SyntaxTree& tree,
                                                      std::span<const std::uint32_t> calls,
                                                      const GlobalCreators& creators,
                                                      const SharedPath& source_path, std::size_t room) {
  std::vector<ExternalGlobal> out;
  if (creators.empty()) return out;
  struct Hit {
    SyntaxNode call;
    syntax::TextRange range;
    std::string name;
  };
  std::vector<Hit> hits;
  for (const std::uint32_t index : calls) {
    const SyntaxNode n(&tree, index);
    if (auto name = created_global_name(n, creators)) {
      hits.push_back(Hit{n, n.text_range().value_or(syntax::TextRange{}), std::move(*name)});
    }
  }
  // Pre-order of the calls: an enclosing call starts no later and ends later than the calls inside it.
  std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
    if (a.range.start != b.range.start) return a.range.start < b.range.start;
    return a.range.end > b.range.end;
  });
  out.reserve(hits.size() + room);
  for (Hit& hit : hits) {
    const SyntaxNode n = hit.call;
    // Filled in the list's new element: a record is large, and one moved in costs nearly a copy.
    ExternalGlobal& g = out.emplace_back();
    g.name = std::move(hit.name);
    value_kind::FunctionCall call;
    if (auto callee = n.call_target()) call.callee = static_path_strings(*callee);
    g.kind = global_kind::Value{std::move(call)};
    g.source_path = source_path;
    const syntax::TextRange range = hit.range;
    g.decl_start = g.name_start = range.start;
    g.decl_end = g.name_end = range.end;
    g.call_created = true;
  }
  return out;
}

ExternalGlobal new_path_member_record(std::span<const std::string> segments, const syntax::SyntaxTree& tree,
                                      std::uint32_t statement, std::uint32_t target, bool in_function_body,
                                      SharedPath source_path) {
  platform::invariant(segments.size() >= 2, "a member path has two segments or more");
  ExternalGlobal g;
  g.name = segments.front();
  g.kind = global_kind::Member{std::vector<std::string>(segments.begin() + 1, segments.end() - 1), segments.back()};
  const syntax::TextRange range = SyntaxNode(&tree, statement).text_range().value_or(syntax::TextRange{});
  g.decl_start = range.start;
  g.decl_end = range.end;
  auto name = SyntaxNode(&tree, target).last_name_token();
  const syntax::TextRange name_range = name ? name->text_range() : range;
  g.name_start = name_range.start;
  g.name_end = name_range.end;
  g.source_path = std::move(source_path);
  // A declaration inside a function body stays out of qualified names.
  g.in_function_body = g.is_hidden = in_function_body;
  return g;
}

}  // namespace orvane::engine::annotations
