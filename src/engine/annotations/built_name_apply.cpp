// Applying the built-name index to one file: a class per builder chain with its parent and
// the fields its builder calls add.
#include <unordered_set>

#include "engine/annotations/field_visibility.hpp"
#include "engine/annotations/class_name_arguments.hpp"
#include "engine/annotations/deep_call.hpp"
#include "engine/annotations/node_reads.hpp"
#include "engine/annotations/recent_field_types.hpp"
#include "engine/annotations/scan_built_name.hpp"
#include "engine/annotations/tree_walks.hpp"
#include "syntax/ast.hpp"

namespace orvane::engine::annotations {

namespace {

using syntax::AstExpr;

// Gives the unquoted text of a string literal and nullopt for any other expression. Being a
// literal is not enough: the node must also have a String child.
std::optional<std::string> string_literal_of(const AstExpr& expr) {
  // Unquoted straight from the tree's text: no copy of the quoted literal.
  if (expr.kind() != AstExpr::Kind::Literal || !expr.node().has_child_of_kind(syntax::SyntaxKind::String)) {
    return std::nullopt;
  }
  return unquote_literal_text(expr.node().text());
}

// Generic name -> the type name the call passes for the parameter that captures it.
std::unordered_map<std::string, std::string> generic_bindings(const FieldBuilder& builder,
                                                              const std::vector<AstExpr>& arguments) {
  std::unordered_map<std::string, std::string> out;
  for (const GenericDoc& generic : builder.generics) {
    // Parameters and arguments are paired by position up to the end of the shorter list, so a
    // generic whose argument was left out of the call stays unbound.
    for (std::size_t i = 0; i < builder.params.size() && i < arguments.size(); ++i) {
      if (builder.params[i].typ.backtick_name() != generic.name) continue;
      if (auto text = string_literal_of(arguments[i])) {
        // A string literal replaces any earlier binding, while a variable's name only fills an
        // empty place. If two parameters capture T, both (foo, "Bar") and ("Bar", foo) bind T to
        // Bar.
        out.insert_or_assign(generic.name, std::move(*text));
      } else if (!out.contains(generic.name) && arguments[i].kind() == AstExpr::Kind::Var) {
        std::vector<std::string> segments = arguments[i].node().static_path();
        // Only a plain name counts: Foo has one segment and binds, whereas a.Foo has two and binds
        // nothing.
        if (segments.size() == 1) out.emplace(generic.name, std::move(segments[0]));
      }
    }
  }
  return out;
}

// Adds the field that one builder call declares. Nothing is added when the call has no argument
// list, the builder has no name parameter, or the name argument is missing or not a string
// literal, because a field needs a name that can be read from the source.
void add_built_field(const syntax::SyntaxNode& call, const FieldBuilder& builder, std::vector<FieldDoc>& fields,
                     MemberRangeMap& sites, bool implicit_protected_prefix) {
  const auto argument_list = call.call_arguments();
  // Positions count from 1 and 0 stands for no name parameter, so this test has to come before the
  // subtraction below.
  if (!argument_list || builder.name_param == 0) return;
  // The whole list only for a generic builder: most read just the name argument.
  const std::optional<AstExpr> name_argument = child_expression_at(*argument_list, builder.name_param - 1);
  if (!name_argument) return;
  std::optional<std::string> name = string_literal_of(*name_argument);
  if (!name) return;
  const auto bindings = builder.generics.empty() ? std::unordered_map<std::string, std::string>{}
                                                 : generic_bindings(builder, argument_list->child_expressions());
  AnnotationType type = bindings.empty() ? builder.field_type : substitute_generic_names(builder.field_type, bindings);
  // The first range recorded for a name is kept, while fields gets an entry for each call,
  // repeated names included. This line and the visibility below must come before the push, which
  // moves the name away.
  sites.try_emplace(*name, name_argument->node().text_range().value_or(syntax::TextRange{}));
  const Visibility visibility = implicit_prefix_visibility(*name, implicit_protected_prefix);
  fields.push_back(FieldDoc{std::move(*name), field_type_like_recent(fields, std::move(type)), visibility});
}

}  // namespace

// Rebuilds a type with generic names replaced, in one pass: with T bound to U and U bound to V, T
// becomes U, not V. Kinds that the switch does not list come back unchanged, so a generic inside
// one of them is not replaced.
AnnotationType substitute_generic_names(const AnnotationType& type,
                                        const std::unordered_map<std::string, std::string>& names) {
  auto each = [&](const std::vector<AnnotationType>& members) {
    std::vector<AnnotationType> out;
    out.reserve(members.size());
    for (const AnnotationType& member : members) {
      out.push_back(detail::deep_call([&] { return substitute_generic_names(member, names); }));
    }
    return out;
  };
  auto inner = [&](const AnnotationType& t) { return detail::deep_call([&] { return substitute_generic_names(t, names); }); };
  switch (type.kind()) {
    case AnnotationKind::Simple: {
      // The whole text has to equal a generic's name, so a binding for T leaves a type called Tail
      // alone.
      const auto found = names.find(*type.simple_text());
      return found == names.end() ? type : AnnotationType::simple(found->second);
    }
    case AnnotationKind::Union: return AnnotationType::union_of(each(type.as<ty::Union>()->members));
    case AnnotationKind::Intersection: return AnnotationType::intersection(each(type.as<ty::Intersection>()->members));
    case AnnotationKind::Array: return AnnotationType::array(inner(*type.as<ty::Array>()->inner));
    case AnnotationKind::NonNil: return AnnotationType::non_nil(inner(*type.as<ty::NonNil>()->inner));
    case AnnotationKind::Parameterized: {
      const auto* p = type.as<ty::Parameterized>();
      // Only the arguments are substituted; the parameterized type keeps its own name even if that
      // equals a generic's.
      return AnnotationType::parameterized(p->name, each(p->args));
    }
    default: return type;
  }
}

namespace {

// `collect_built_fields` with the buffer its builder keys are spelled in, kept by a caller
// that collects for many chains.
void collect_built_fields_with(const syntax::SyntaxNode& call, std::string_view builder,
                               const std::unordered_map<std::string, FieldBuilder>& builders,
                               std::vector<FieldDoc>& fields, MemberRangeMap& sites,
                               bool implicit_protected_prefix, std::string& key) {
  std::vector<std::string_view> segments;
  // Outermost call first, then down the chain.
  std::optional<syntax::SyntaxNode> current = call;
  // Because the outermost call is the last one written, fields are added in reverse of source
  // order: a chain that adds "a" and then "b" puts b first.
  while (current) {
    const std::optional<syntax::SyntaxNode> callee = call_callee(*current);
    // Leaving here keeps the fields already gathered from the outer calls.
    if (!callee) return;
    ChainLink link = chain_link(*callee);
    if (!builders.empty()) {
      // The last segment straight from its name token when that gives it, else from the path.
      std::optional<std::string_view> leaf = link.leaf;
      if (!leaf) {
        segments.clear();
        callee->static_path_views(segments);
        if (!segments.empty()) leaf = segments.back();
      }
      if (leaf) {
        // The key is the builder's name, a dot and the call's last segment: builder Maker with a
        // call to field looks up Maker.field. The keys of builders must be spelled the same way,
        // with a dot even for methods. Calls that are not in the map add nothing, and the walk
        // goes on.
        key.assign(builder).append(".").append(*leaf);
        if (auto found = builders.find(key); found != builders.end()) {
          add_built_field(*current, found->second, fields, sites, implicit_protected_prefix);
        }
      }
    }
    current = link.inner;
  }
}

}  // namespace

// Appends to fields and sites without clearing them, so what the caller already put there stays,
// and a name already in sites keeps its range.
void collect_built_fields(const syntax::SyntaxNode& call, std::string_view builder,
                          const std::unordered_map<std::string, FieldBuilder>& builders, std::vector<FieldDoc>& fields,
                          MemberRangeMap& sites, bool implicit_protected_prefix) {
  std::string key;
  collect_built_fields_with(call, builder, builders, fields, sites, implicit_protected_prefix, key);
}

// Produces one declaration per distinct class name, in the order of the matches. Both statements
// and calls may be null, in which case they are worked out here; statements passed in are taken as
// they are, without a check that they belong to this block.
std::vector<ClassDeclaration> apply_built_names(const syntax::SyntaxTree& tree, std::uint32_t node,
                                                const BuiltNameIndex& index, bool implicit_protected_prefix,
                                                const std::vector<syntax::Statement>* statements,
                                                const BuiltNameCalls* calls) {
  std::vector<ClassDeclaration> out;
  // The bounds test has to come before the node is constructed and its kind is read from the tree.
  if (index.name_param_by_path.empty() || node >= tree.nodes().size()) return out;
  const syntax::SyntaxNode block(&tree, node);
  if (block.kind() != syntax::SyntaxKind::Block) return out;
  std::vector<syntax::Statement> own_statements;
  if (!statements) {
    flatten_block_statements(own_statements, block);
    statements = &own_statements;
    calls = nullptr;  // matched over some other list
  }
  BuiltNameCalls own_calls;
  // Shared matches are used only if they were made against this index's own paths; otherwise the
  // statements are matched again.
  if (!calls || !calls->matched_against(index.name_param_by_path)) {
    own_calls = match_built_name_calls(*statements, index.name_param_by_path);
    calls = &own_calls;
  }
  std::unordered_set<std::string_view> produced;  // views of the matches' names, read before any moves
  // The named calls first, so the records are built in place in a list of their final size.
  std::vector<std::size_t> named;  // positions in the matches
  for (std::size_t k = 0; k < calls->matches.size(); ++k) {
    // The first match for a name wins, and later ones are dropped along with the fields of their
    // chains. Matches named A, B, A leave positions 0 and 1, hence two declarations.
    if (produced.insert(calls->matches[k].found.name).second) named.push_back(k);
  }
  out.reserve(named.size());
  std::string key;  // builder keys, spelled in one buffer for every chain
  for (const std::size_t k : named) {
    const syntax::SyntaxNode& call = calls->matches[k].call;
    // This is a reference into the matches, so the move below may empty its name. Only the range
    // and path are read after that.
    const BuiltClassName& found = calls->matches[k].found;
    ClassDeclaration& declaration = out.emplace_back();
    // Our own matches give up their names; shared ones are copied.
    declaration.name = calls == &own_calls ? std::move(own_calls.matches[k].found.name) : found.name;
    declaration.class_line = found.range;
    // The parent is found in two steps, from path to builder and from builder to parent. A path
    // without a builder still yields a class with its name and line, and a builder without a
    // parent still contributes its fields.
    if (auto builder = index.builder_by_path.find(found.path); builder != index.builder_by_path.end()) {
      if (auto parent = index.parent_by_builder.find(builder->second); parent != index.parent_by_builder.end()) {
        declaration.parents.push_back(parent->second);
      }
      collect_built_fields_with(call, builder->second, index.field_builders, declaration.members,
                                declaration.member_ranges, implicit_protected_prefix, key);
    }
  }
  return out;
}

// Builds the index for this one call and discards it. With several trees, collecting the index
// once and calling apply_built_names for each avoids repeating that work.
std::vector<ClassDeclaration> scan_built_name(const syntax::SyntaxTree& tree, std::uint32_t node,
                                              const StubScanIndex& stub_index, GlobalRefs globals,
                                              bool implicit_protected_prefix) {
  const BuiltNameIndex index = collect_built_names(stub_index, globals);
  return apply_built_names(tree, node, index, implicit_protected_prefix);
}

}  // namespace orvane::engine::annotations
