// The scanned-global record of a function declaration.
#include "engine/annotations/function_record.hpp"

#include <algorithm>
#include <vector>

#include "engine/annotations/deep_call.hpp"
#include "engine/annotations/function_guard.hpp"
#include "engine/annotations/secret_meta.hpp"
#include "engine/annotations/tree_walks.hpp"
#include "syntax/ast.hpp"

namespace orvane::engine::annotations {

using syntax::Statement;
using syntax::SyntaxKind;
using syntax::SyntaxNode;

namespace {

ParamInfo param_from_doc(const ParamDoc& doc) { return ParamInfo{doc.name, doc.typ, doc.optional, doc.description}; }

ParamInfo parameter(const AnnotationBlock& block, std::string_view name) {
  for (const ParamDoc& doc : block.params) {
    if (doc.name == name) return param_from_doc(doc);
  }
  return ParamInfo{core::SmallString(name), AnnotationType::simple(""), false, std::nullopt};
}

// The parameter `name` made where the list builds its new element: one returned and handed in
// would be moved there once more.
struct NamedParameter {
  const AnnotationBlock& block;
  std::string_view name;
  operator ParamInfo() const { return parameter(block, name); }  // NOLINT: converts by design
};

// Calls `visit(gives_value)` for every `return` of the block and of its nested control-flow
// blocks, in order, until it answers true; says whether it did. With the node index, a
// statement that holds no `return` at any depth is passed over unread.
template <class Visit>
bool walk_returns(const SyntaxNode& block, Visit& visit, const ScanNodeIndex* index = nullptr) {
  for (syntax::SyntaxElement e : block.children()) {
    if (!e.is_node()) continue;
    if (index && !index->holds(e.as_node().index(), ScanNodeIndex::kReturn)) continue;
    auto statement = Statement::cast(e.as_node());
    if (!statement) continue;
    if (statement->kind() == Statement::Kind::Return) {
      auto values = statement->node().call_arguments();
      if (visit(values && values->first_child_expression())) return true;
      continue;
    }
    bool stopped = false;
    for_each_nested_block(*statement, [&](const SyntaxNode& body) {
      if (!stopped) detail::deep_call([&] { stopped = walk_returns(body, visit, index); });
    });
    if (stopped) return true;
  }
  return false;
}

// The flags need only whether one return gives a value, so the walk ends at the first.
bool some_return_gives_value(const SyntaxNode& block, const ScanNodeIndex* index) {
  if (index && !index->holds(block.index(), ScanNodeIndex::kReturn)) return false;
  auto gives_value = [](bool value) { return value; };
  return walk_returns(block, gives_value, index);
}

// The documentation and literal facts of a function's block, boxed only when one is set.
void fill_rare_facts(ExternalGlobal& g, const AnnotationBlock& block) {
  // Filled in a fresh box itself, as a set filled aside replaced the whole box: a documented
  // block nearly always sets one of them, and a full set moved in costs as much again.
  g.rare_box = {};
  RareGlobalFacts& r = g.edit_rare();
  r.types = block.return_types;
  r.return_labels = block.return_names;
  r.return_descriptions = block.return_descriptions;
  r.overloads = parse_overload_signatures(block.overloads);
  r.generics = block.generics;
  r.see = block.see_also;
  r.requires_constraints = block.requires_;
  r.doc = block.description;
  r.deprecated_message = block.deprecated_message;
  r.defclass = block.defclass_name;
  r.defclass_parent = block.defclass_parent;
  r.type_narrows_class = block.type_narrows_name;
  r.built_name = block.built_name_arg;
  r.type_narrows = block.type_narrows_args;
  r.narrows_arg = block.narrows_arg;
  r.stores_into = block.stores_into_arg;
  r.creates_global = block.creates_global_arg;
  if (block.generates_events) r.generates_events = GeneratedEvents{block.generates_events->second, block.generates_events->first};
  r.callback_event_arg = block.callback_event_arg;
  r.builds_field = block.builds_field;
  static const RareGlobalFacts kBlank;
  if (r == kBlank) g.rare_box = {};
}

}  // namespace

void collect_return_emptiness(const SyntaxNode& block, std::vector<bool>& out) {
  auto record = [&out](bool value) {
    out.push_back(!value);
    return false;
  };
  walk_returns(block, record);
}

ExternalGlobal function_declaration_record(const SyntaxNode& function, const SyntaxNode& annotated, bool method,
                                           const SharedPath& source_path) {
  return function_declaration_record(function, collect_annotation_block(annotated), method, source_path);
}

ExternalGlobal function_declaration_record(const SyntaxNode& function, const AnnotationBlock& block, bool method,
                                           const SharedPath& source_path, const ScanNodeIndex* index) {
  ExternalGlobal g;
  g.kind = global_kind::Function{};

  // Read once, in one pass over the children: the return flags, the parameters and the guard
  // all look at the body and the parameter list; the first Name token is the name.
  std::optional<SyntaxNode> body;
  std::optional<SyntaxNode> parameters;
  std::optional<syntax::SyntaxToken> name_token;
  for (syntax::SyntaxElement e : function.children()) {
    const SyntaxKind kind = e.kind();
    if (e.is_token()) {
      if (kind == SyntaxKind::Name && !name_token) name_token = e.as_token();
    } else if (kind == SyntaxKind::Block) {
      if (!body) body = e.as_node();
    } else if (kind == SyntaxKind::ParameterList) {
      if (!parameters) parameters = e.as_node();
    }
  }
  if (block.return_types.empty()) {
    if (body) {
      g.some_return_has_value = some_return_gives_value(*body, index);
      g.all_returns_empty = !g.some_return_has_value;
    }
  }

  const syntax::TextRange range = function.text_range().value_or(syntax::TextRange{});
  g.decl_start = range.start;
  g.decl_end = range.end;
  const syntax::TextRange name = name_token ? name_token->text_range() : range;
  g.name_start = name.start;
  g.name_end = name.end;

  if (parameters) {
    // The names are read in one pass so that the list is sized once: the record keeps it. One
    // list per thread, as nothing below comes back here.
    thread_local std::vector<std::string_view> names;
    names.clear();
    bool vararg = false;
    for (syntax::SyntaxElement e : parameters->children()) {
      if (!e.is_token()) continue;
      if (e.kind() == SyntaxKind::ParameterVarArgs) vararg = true;
      if (e.kind() != SyntaxKind::Parameter) continue;
      const std::string_view param = e.as_token().text();
      if (!(method && param == "self")) names.push_back(param);
    }
    g.params.reserve(names.size() + (vararg ? 1 : 0));
    for (const std::string_view param : names) g.params.emplace_back(NamedParameter{block, param});
    if (vararg) g.params.emplace_back(NamedParameter{block, "..."});
  } else {
    g.params.reserve(block.params.size());
    for (const ParamDoc& doc : block.params) g.params.push_back(param_from_doc(doc));
  }
  if (method) {
    for (const ParamDoc& doc : block.params) {
      if (doc.name != "self") continue;
      g.edit_working().self_param = param_from_doc(doc);
      break;
    }
  }

  if (auto guard = infer_function_guard(body, parameters, method)) g.inferred_guard = std::move(*guard);

  // Filled aside and kept only when something is set: most functions carry no documentation,
  // and a block without any of these facts fills nothing.
  const bool documented =
      !block.return_types.empty() || !block.return_names.empty() || !block.return_descriptions.empty() ||
      !block.overloads.empty() || !block.generics.empty() || !block.see_also.empty() || !block.requires_.empty() ||
      block.description || block.deprecated_message || block.defclass_name || block.defclass_parent ||
      block.type_narrows_name || block.built_name_arg || block.type_narrows_args || block.narrows_arg ||
      block.stores_into_arg || block.creates_global_arg || block.generates_events || block.callback_event_arg ||
      block.builds_field;
  if (documented) fill_rare_facts(g, block);
  // After the documentation facts, which fill the shared box whole.
  if (core::SecretMetaBox secret = build_secret_meta(block)) g.edit_rare().secret = std::move(secret);
  g.deprecated = block.deprecated;
  g.nodiscard = block.nodiscard;
  g.noreturn = block.noreturn;
  g.constructor = block.is_constructor;
  g.built_extends = block.built_extends;
  g.returns_class_name = block.returns_class_name;
  g.returns_enum = block.returns_enum;
  g.visibility = block.visibility;
  g.flavor_guard = block.flavor_narrows;
  g.source_path = source_path;
  return g;
}

}  // namespace orvane::engine::annotations
