// Value and call result types of discovered fields, from declared returns and the fields known so far.
#include "engine/annotations/field_value_types.hpp"

#include "engine/annotations/class_call_chains.hpp"

namespace orvane::engine::annotations {

namespace {

using syntax::AstExpr;
using syntax::SyntaxNode;

constexpr std::string_view BUILT_PREFIX = "built:";

const std::vector<AnnotationType>* returns_of(const FieldTypeMaps& maps, std::string_view owner, std::string_view leaf) {
  std::string path;
  path.reserve(owner.size() + 1 + leaf.size());
  path.append(owner).append(".").append(leaf);
  return maps.returns_of(path);
}

std::optional<CallResultType> unowned(std::optional<AnnotationType> type) {
  if (!type) return std::nullopt;
  return CallResultType{std::nullopt, std::move(*type)};
}

// The innermost call of a chain, by its callee's static path.
std::optional<CallResultType> path_call_result(const SyntaxNode& callee, const FieldTypeMaps& maps,
                                              std::vector<std::string_view>& s) {
  s.clear();  // views of the tree's text
  callee.static_path_views(s);
  const std::size_t n = s.size();
  if (n == 0) return std::nullopt;
  if (n > 2 && s[0] == "self") {
    const std::string name(s[1]);
    const auto field = maps.field_types.find(name);
    if (field == maps.field_types.end()) return std::nullopt;
    const std::string* owner = field->second.simple_text();
    if (!owner) return std::nullopt;
    const std::vector<AnnotationType>* returns = returns_of(maps, *owner, s[n - 1]);
    if (!returns) return std::nullopt;
    std::optional<std::string> instance_class;
    if (auto k = maps.field_classes.find(name); k != maps.field_classes.end()) instance_class = k->second;
    if (auto type = first_declared_return_type(*returns, *owner)) return CallResultType{instance_class, std::move(*type)};
    if (instance_class && has_built_marker_type(*returns)) {
      AnnotationType type = AnnotationType::simple(*instance_class);
      return CallResultType{std::move(instance_class), std::move(type)};
    }
    return std::nullopt;
  }
  if (n == 3) {
    if (const AnnotationType* field = maps.class_field_type(std::string(s[0]), std::string(s[1]))) {
      const AnnotationType& typ = *field;
      const std::string* owner = typ.simple_text();
      if (!owner && typ.kind() == AnnotationKind::Parameterized) owner = &typ.as<ty::Parameterized>()->name;
      if (owner) {
        if (const std::vector<AnnotationType>* returns = returns_of(maps, *owner, s[2])) {
          return unowned(first_declared_return_type(*returns, *owner));
        }
      }
    }
  }
  std::string path;
  join_path_segments(s, path);
  const std::vector<AnnotationType>* returns = maps.returns_of(path);
  if (!returns) return std::nullopt;
  std::optional<std::string_view> owner;
  if (n >= 2) owner = s[n - 2];
  return unowned(first_declared_return_type(*returns, owner));
}

}  // namespace

const std::vector<AnnotationType>* FieldTypeMaps::returns_of(const std::string& path) const {
  if (auto found = function_returns.find(path); found != function_returns.end()) return &found->second;
  if (stub_function_returns) {
    if (auto found = stub_function_returns->find(path); found != stub_function_returns->end()) return &found->second;
  }
  return nullptr;
}

const AnnotationType* FieldTypeMaps::class_field_type(const std::string& class_name, const std::string& field) const {
  const auto in = [&](const ClassFieldTypesMap& map) -> const AnnotationType* {
    const auto fields = map.find(class_name);
    if (fields == map.end()) return nullptr;
    const auto found = fields->second.find(field);
    return found == fields->second.end() ? nullptr : &found->second;
  };
  if (const AnnotationType* found = in(class_field_types)) return found;
  return stub_class_field_types ? in(*stub_class_field_types) : nullptr;
}

std::optional<AnnotationType> first_declared_return_type(const std::vector<AnnotationType>& types,
                                                         std::optional<std::string_view> class_name) {
  for (const AnnotationType& type : types) {
    const std::string* name = type.simple_text();
    if (!name) return type;
    if (*name == "self") {
      if (class_name) return AnnotationType::simple(std::string(*class_name));
      continue;
    }
    if (*name == "built") continue;
    if (name->starts_with(BUILT_PREFIX)) return AnnotationType::simple(name->substr(BUILT_PREFIX.size()));
    return type;
  }
  return std::nullopt;
}

bool has_built_marker_type(const std::vector<AnnotationType>& types) {
  for (const AnnotationType& type : types) {
    const std::string* name = type.simple_text();
    if (name && (*name == "built" || (name->size() >= BUILT_PREFIX.size() && name->starts_with(BUILT_PREFIX)))) {
      return true;
    }
  }
  return false;
}

std::optional<CallResultType> infer_call_result_type(const SyntaxNode& call, const FieldTypeMaps& maps) {
  // The links of the chain, outermost first; the last one starts the chain. Most chains are
  // short, so the first links need no heap list. An outer link needs only its callee's last
  // segment, which its name token gives unless a bracket key or an access ends the path.
  struct Link {
    SyntaxNode callee;
    std::optional<std::string_view> leaf;
  };
  static constexpr std::size_t kInline = 8;
  Link first_links[kInline];
  std::vector<Link> more_links;
  std::size_t count = 0;
  std::optional<SyntaxNode> current = call;
  while (current) {
    const std::optional<SyntaxNode> callee = call_callee(*current);
    if (!callee) return std::nullopt;
    const ChainLink link = chain_link(*callee);
    if (count < kInline) {
      first_links[count] = Link{*callee, link.leaf};
    } else {
      more_links.push_back(Link{*callee, link.leaf});
    }
    ++count;
    current = link.inner;
  }
  const auto link_at = [&](std::size_t i) -> const Link& { return i < kInline ? first_links[i] : more_links[i - kInline]; };
  std::vector<std::string_view> segments;
  std::optional<CallResultType> result = path_call_result(link_at(count - 1).callee, maps, segments);
  for (std::size_t i = count - 1; i-- > 0 && result;) {
    const std::string* owner = result->type.simple_text();
    if (!owner) return std::nullopt;
    const Link& link = link_at(i);
    std::string_view leaf;
    if (link.leaf) {
      leaf = *link.leaf;
    } else {
      segments.clear();
      link.callee.static_path_views(segments);
      if (segments.empty()) return std::nullopt;
      leaf = segments.back();
    }
    const std::vector<AnnotationType>* returns = returns_of(maps, *owner, leaf);
    if (!returns) return std::nullopt;
    std::optional<AnnotationType> type = first_declared_return_type(*returns, *owner);
    if (!type) return std::nullopt;
    result->type = std::move(*type);
  }
  return result;
}

AnnotationType infer_value_type(const AstExpr& value, const FieldTypeMaps& maps) {
  const SyntaxNode node = value.node();
  switch (value.kind()) {
    case AstExpr::Kind::Unary: {
      if (node.unary_operator() == syntax::Operator::Sub) {
        const std::optional<AstExpr> operand = node.first_child_expression();
        if (operand && operand->kind() == AstExpr::Kind::Literal && operand->node().number_literal_text()) {
          return AnnotationType::simple("number");
        }
      }
      return AnnotationType::simple("any");
    }
    case AstExpr::Kind::Literal:
      // The kind of the literal's token is enough; its text is not needed.
      if (node.has_child_of_kind(syntax::SyntaxKind::String)) return AnnotationType::simple("string");
      if (node.has_child_of_kind(syntax::SyntaxKind::Number)) return AnnotationType::simple("number");
      if (node.bool_literal_value()) return AnnotationType::simple("boolean");
      return AnnotationType::simple("any");
    case AstExpr::Kind::FunctionDefinition: return AnnotationType::simple("function");
    case AstExpr::Kind::TableConstructor: return AnnotationType::simple("table");
    case AstExpr::Kind::Call: {
      std::optional<CallResultType> result = infer_call_result_type(node, maps);
      if (!result) return AnnotationType::simple("any");
      if (result->class_name) return AnnotationType::simple(std::move(*result->class_name));
      return std::move(result->type);
    }
    default: return AnnotationType::simple("any");
  }
}

}  // namespace orvane::engine::annotations
