// Reading a class-defining call's arguments, and declaring the fields of its table literal.
#include "engine/annotations/field_visibility.hpp"
#include "engine/annotations/defclass_call.hpp"

#include <algorithm>

#include "engine/annotations/deep_call.hpp"
#include "syntax/ast.hpp"

namespace orvane::engine::annotations {

namespace {

using syntax::AstExpr;
using syntax::SyntaxNode;

// `joined` holds the call's path; `sole` is its segment when it has just one.
const DefclassKeys::Entry* matching_function(const SyntaxNode& call, const std::string& joined,
                                             std::optional<std::string_view> sole, const DefclassKeys& functions) {
  if (const DefclassKeys::Entry* entry = functions.match(joined)) return entry;
  if (sole && call.kind() == syntax::SyntaxKind::MethodCall) return functions.best_with_leaf(*sole);
  return nullptr;
}

std::optional<std::string> unquoted_string(const AstExpr& expr) {
  // Unquoted straight from the tree's text: no copy of the quoted literal.
  if (expr.kind() != AstExpr::Kind::Literal || !expr.node().has_child_of_kind(syntax::SyntaxKind::String)) {
    return std::nullopt;
  }
  return unquote_literal_text(expr.node().text());
}

std::optional<std::string> single_name(const AstExpr& expr) {
  if (expr.kind() != AstExpr::Kind::Var) return std::nullopt;
  std::vector<std::string> path = expr.node().static_path();
  if (path.size() != 1) return std::nullopt;
  return std::move(path[0]);
}

void add_unique(std::vector<std::string>& list, std::string text) {
  if (std::find(list.begin(), list.end(), text) == list.end()) list.push_back(std::move(text));
}

std::optional<DefclassCall> read_call(const SyntaxNode& call, const DefclassFunction& function,
                                      const ClassNameContext& context) {
  const std::optional<SyntaxNode> argument_list = call.call_arguments();
  if (!argument_list) return std::nullopt;
  const std::vector<AstExpr> arguments = argument_list->child_expressions();
  auto named = resolve_class_name_argument(arguments, function.name_positions, context);
  if (!named) return std::nullopt;
  const std::uint64_t position = named->second;
  DefclassCall out;
  out.class_name = std::move(named->first);
  if (function.first_name_position && *function.first_name_position == position) {
    out.addon_named = true;
  } else if (position < arguments.size() && context.addon_name_local) {
    const std::optional<std::string> name = single_name(arguments[position]);
    out.addon_named = name && *name == *context.addon_name_local;
  }
  out.parent_texts = function.constraint_names;
  if (function.varargs_are_names) {
    for (std::size_t i = position + 1; i < arguments.size(); ++i) {
      if (auto text = unquoted_string(arguments[i])) add_unique(out.parent_texts, std::move(*text));
    }
  }
  if (function.parent_position && *function.parent_position < arguments.size()) {
    const AstExpr& argument = arguments[*function.parent_position];
    std::optional<std::string> parent = unquoted_string(argument);
    if (!parent) parent = single_name(argument);
    if (parent) {
      add_unique(out.parent_texts, *parent);
      for (const auto& [name, texts] : function.parameterized_constraints) {
        std::vector<std::string> replaced;
        replaced.reserve(texts.size());
        for (const std::string& text : texts) {
          replaced.push_back(function.parent_generic && text == *function.parent_generic ? *parent : text);
        }
        out.parent_instantiations.emplace_back(name, std::move(replaced));
      }
    }
  }
  if (function.name_position && *function.name_position < arguments.size() &&
      arguments[*function.name_position].kind() == AstExpr::Kind::TableConstructor) {
    out.table = arguments[*function.name_position].node();
  }
  out.element_type = function.element_type;
  return out;
}

}  // namespace

std::optional<DefclassCall> match_defclass_call(const SyntaxNode& call, const DefclassKeys& functions,
                                                const ClassNameContext& context) {
  ChainMatchScratch scratch;
  return match_defclass_call(call, functions, context, scratch);
}

std::optional<DefclassCall> match_defclass_call(const SyntaxNode& call, const DefclassKeys& functions,
                                                const ClassNameContext& context, ChainMatchScratch& scratch) {
  if (functions.empty()) return std::nullopt;
  std::vector<std::string_view>& segments = scratch.segments;
  std::string& joined = scratch.joined;
  // Down the chain with a loop: chains can be thousands of links long.
  std::optional<SyntaxNode> current = call;
  while (current) {
    const std::optional<SyntaxNode> callee = call_callee(*current);
    if (!callee) return std::nullopt;
    ChainLink link = chain_link(*callee);
    // A name token ending the path that no key ends in: no match here, and the path is not empty.
    if (link.leaf && !functions.has_leaf(*link.leaf)) {
      current = link.inner;
      continue;
    }
    std::optional<std::string_view> sole;
    if (link.leaf_is_path) {
      sole = link.leaf;
      joined.assign(*sole);
    } else {
      segments.clear();
      callee->static_path_views(segments);
      if (segments.empty()) return std::nullopt;
      if (segments.size() == 1) sole = segments[0];
      join_path_segments(segments, joined);
    }
    if (const DefclassKeys::Entry* entry = matching_function(*current, joined, sole, functions)) {
      return read_call(*current, entry->second, context);
    }
    current = link.inner;
  }
  return std::nullopt;
}

void declare_table_fields(std::string_view class_name, const SyntaxNode& table, const AnnotationType& field_type,
                          std::vector<ClassDeclaration>& out, std::vector<FieldDoc>& members, MemberRangeMap& sites,
                          bool implicit_protected_prefix) {
  // Read from the tree in one pass: a list of the keys first would be one more table-sized
  // structure, built and dropped for every big literal. The room taken is one per child node:
  // the parser makes each a field (another would only add room), so the count reads no kinds,
  // only the entries' tag bits, four at a time.
  const syntax::ChildRange children = table.children();
  const std::size_t child_count = children.size();
  std::size_t tokens = 0;
  std::size_t c = 0;
  for (; c + 4 <= child_count; c += 4) {
    tokens += std::size_t{children[c].entry().is_token()} + std::size_t{children[c + 1].entry().is_token()} +
              std::size_t{children[c + 2].entry().is_token()} + std::size_t{children[c + 3].entry().is_token()};
  }
  for (; c < child_count; ++c) tokens += children[c].entry().is_token();
  const std::size_t fields = child_count - tokens;
  members.reserve(members.size() + fields);
  // The sites are added together once the fields are read, in the slot order of a big map.
  MemberRangeMap::Batch field_sites;
  field_sites.reserve(fields, table.text().size());
  const std::string_view source = table.tree().source();
  // One type for every plain field: a shared plain name (most often `any`) or one block. Each
  // plain field starts as a copy of this record, made in its place in the list.
  FieldDoc plain_field;
  plain_field.typ = field_type;
  for (syntax::SyntaxElement e : children) {
    if (!e.is_node() || e.kind() != syntax::SyntaxKind::Field) continue;
    const SyntaxNode field = e.as_node();
    // The key stays a view of the tree's text until the two records that keep it are made; the
    // value is told by its node kind, without casting it to an expression.
    const syntax::NamedFieldView parts = syntax::Field::named_view(field);
    if (!parts.value.valid()) continue;
    // The last site of a repeated key wins. A key that is the field's first child is its first
    // Name token, and its view of the source text gives the site without a second walk.
    const syntax::TextRange range =
        parts.key_is_first_child
            ? syntax::TextRange{static_cast<syntax::TextSize>(parts.key.data() - source.data()),
                                static_cast<syntax::TextSize>(parts.key.data() - source.data() + parts.key.size())}
            : first_name_range(field).value_or(syntax::TextRange{0, 0});
    if (range != syntax::TextRange{0, 0}) field_sites.add(parts.key, range);
    const Visibility visibility = implicit_prefix_visibility(parts.key, implicit_protected_prefix);
    if (parts.value.kind() == syntax::SyntaxKind::TableConstructor) {
      ClassDeclaration nested;
      nested.name.reserve(class_name.size() + 1 + parts.key.size());
      nested.name.append(class_name).append("_").append(parts.key);
      const SyntaxNode inner = parts.value;
      detail::deep_call([&] {
        declare_table_fields(nested.name, inner, field_type, out, nested.members, nested.member_ranges,
                             implicit_protected_prefix);
      });
      // A literal without named fields declares no class (nor any inside it): a plain field.
      if (!nested.members.empty()) {
        if (const std::string* parent = field_type.simple_text(); parent && *parent != "any") {
          nested.parents.push_back(*parent);
        }
        AnnotationType nested_type = AnnotationType::simple(nested.name);
        out.push_back(std::move(nested));
        members.push_back(FieldDoc{core::SmallString(parts.key), std::move(nested_type), visibility});
        continue;
      }
    }
    members.push_back(plain_field);
    FieldDoc& member = members.back();
    member.name.append(parts.key);
    member.visibility = visibility;
  }
  sites.insert_or_assign_all(std::move(field_sites));
}

}  // namespace orvane::engine::annotations
