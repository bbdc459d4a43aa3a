// The callback scan: event registrations on registries and event tables of one file.
#include "engine/annotations/scan_callback.hpp"

#include <algorithm>
#include <tuple>

#include "engine/annotations/class_call_chains.hpp"
#include "engine/annotations/node_reads.hpp"
#include "engine/annotations/index_scan_steps.hpp"
#include "engine/annotations/name_paths.hpp"
#include "engine/annotations/tree_walks.hpp"
#include "syntax/ast.hpp"

namespace orvane::engine::annotations {

namespace {

using syntax::SyntaxKind;

// Finds in one file's tree the method calls whose last name is a known generator, and the
// assignments that give a table of names to a dotted path. The generator map is collected
// beforehand and passed to the scan, which goes through the calls first and the statements second.
// Both kinds of result normalise their paths through one PathContext, so a registration's table
// path and an event table's own path are spelled alike. Both also read table constructors the same
// way, with a flag telling whether each field gave a name.
constexpr std::string_view kSelf = "self";

// What paths are normalised against, built once per scan. The addon name is only a view, so the
// caller's text must outlive the context.
struct PathContext {
  std::optional<std::string> namespace_local;
  std::optional<std::string_view> addon_name;

  // The normalised dotted path; none for an empty path or one rooted at `self`.
  std::optional<std::string> normalise(const std::vector<std::string>& segments) const {
    if (segments.empty() || segments.front() == kSelf) return std::nullopt;
    auto joined = join_addon_ns_path(segments, namespace_local);
    if (!joined) return std::nullopt;
    return addon_ns_field_path(*joined, addon_name);
  }
};

// `segments` is scratch space lent by the caller so that its storage is reused from call to call;
// its contents afterwards mean nothing. Once the generator and registry are known a registration
// is returned, even if the event argument is missing or unreadable.
std::optional<EventRegistration> registration_of(const syntax::SyntaxNode& call, const EventGenerators& generators,
                                                 const PathContext& context, std::vector<std::string>& segments) {
  const std::optional<syntax::SyntaxNode> callee = call.call_target();
  if (!callee || !callee->is_method_syntax()) return std::nullopt;
  // A method name no generator has: no registration, whatever the rest of the path.
  if (auto leaf = plain_last_segment(*callee); leaf && !generators.contains(std::string(*leaf))) return std::nullopt;
  segments.clear();
  callee->static_path_segments(segments);
  // One segment must name the registry and one the method: from A, B, Gen the last is looked up
  // and A, B remain as the registry path.
  if (segments.size() < 2) return std::nullopt;
  const auto generator = generators.find(segments.back());
  if (generator == generators.end()) return std::nullopt;
  segments.pop_back();
  const std::optional<std::string> registry = context.normalise(segments);
  if (!registry) return std::nullopt;
  EventRegistration out;
  out.registry = *registry;
  // Positions count from 1 and children from 0. Raising a position of 0 to 1 keeps `k - 1` from
  // wrapping around; position 2 reads child 1.
  const std::uint64_t k = std::max<std::uint64_t>(generator->second.position, 1);
  const std::optional<syntax::SyntaxNode> arguments = call.call_arguments();
  if (!arguments) return out;
  const std::optional<syntax::AstExpr> argument = child_expression_at(*arguments, k - 1);
  if (!argument) return out;
  switch (argument->kind()) {
    case syntax::AstExpr::Kind::TableConstructor:
      std::tie(out.events, out.complete) = table_field_names(argument->node());
      break;
    case syntax::AstExpr::Kind::Var:
      // The names are not at hand here, so the table's path is recorded in their place, in the
      // same normalised form that event_table_of stores.
      out.events_table = context.normalise(argument->node().static_path());
      out.complete = true;
      break;
    default:
      break;
  }
  return out;
}

// Accepts only an assignment with a single table constructor as its value and a single variable as
// its target, so no value has to be paired with a target by position. An empty table gives
// nothing.
std::optional<EventTable> event_table_of(const syntax::Statement& statement, const PathContext& context) {
  if (statement.kind() != syntax::Statement::Kind::Assign) return std::nullopt;
  const syntax::SyntaxNode node = statement.node();
  const std::optional<syntax::SyntaxNode> targets = node.variable_list();
  const std::optional<syntax::SyntaxNode> values = node.call_arguments();
  if (!targets || !values) return std::nullopt;
  // The sole value first, found without building the list: most assignments give no table.
  const std::optional<syntax::AstExpr> value = sole_child_expression(*values);
  if (!value || value->kind() != syntax::AstExpr::Kind::TableConstructor) return std::nullopt;
  const std::optional<syntax::SyntaxNode> target = sole_var_child(*targets);
  if (!target) return std::nullopt;
  auto [events, complete] = table_field_names(value->node());
  if (events.empty()) return std::nullopt;
  std::optional<std::string> path = context.normalise(target->static_path());
  if (!path) return std::nullopt;
  return EventTable{std::move(*path), std::move(events), complete};
}

}  // namespace

// The map is keyed by leaf name alone, so generators that share a leaf on different tables share
// one entry, the last one added.
EventGenerators collect_event_generators(const StubScanIndex& stub_index, GlobalRefs globals) {
  EventGenerators out;
  auto add = [&](const ExternalGlobal& global) {
    out.insert_or_assign(std::string(global_leaf_name(global)), *global.rare().generates_events);
  };
  for (const ExternalGlobal& global : stub_index.annotated) {
    if (global.rare().generates_events) add(global);
  }
  // Runs after the stubs so that insert_or_assign lets a workspace global replace a stub of the
  // same leaf name.
  for (const ExternalGlobal* global : globals) {
    if (global->rare().generates_events && global->is_relevant_to_index()) add(*global);
  }
  return out;
}

// Names keep the order of the fields, duplicates included. A field without a readable name is
// skipped and only clears the flag: three fields, one of them unreadable, give two names and
// false. An empty table gives no names and true.
std::pair<std::vector<std::string>, bool> table_field_names(const syntax::SyntaxNode& table) {
  const std::vector<syntax::SyntaxNode> fields = table.table_fields();
  std::vector<std::string> names;
  names.reserve(fields.size());
  bool complete = true;
  for (const syntax::SyntaxNode& field : fields) {
    syntax::FieldParts parts = syntax::Field::parts(field);
    switch (parts.kind) {
      case syntax::FieldParts::Kind::Named:
        names.push_back(std::move(parts.key));
        break;
      case syntax::FieldParts::Kind::Positional:
        if (auto name = parts.value ? last_path_segment(*parts.value) : std::nullopt) {
          names.push_back(std::move(*name));
        } else {
          complete = false;
        }
        break;
      case syntax::FieldParts::Kind::Other:
        complete = false;
        break;
    }
  }
  return {std::move(names), complete};
}

// `calls` and `statements` let a caller share lists it already has; the call entries are node
// indexes into this same `tree`. Either may be null, and that list is then gathered here.
CallbackScan scan_callback_receivers(const syntax::SyntaxTree& tree, std::uint32_t root,
                                     const EventGenerators& event_generators,
                                     std::optional<std::string_view> addon_name,
                                     const std::vector<std::uint32_t>* calls,
                                     const std::vector<syntax::Statement>* statements) {
  CallbackScan out;
  // Without generators the event tables are not gathered either. The bound on `root` is tested
  // before a node is made from it.
  if (event_generators.empty() || root >= tree.nodes().size()) return out;
  const syntax::SyntaxNode block(&tree, root);
  if (block.kind() != SyntaxKind::Block) return out;
  const PathContext context{addon_namespace_local(block), addon_name};
  std::vector<std::string> segments;
  std::vector<std::uint32_t> own;
  // `own` is declared outside the condition because `calls` points at it through the loop below.
  if (!calls) calls = &(own = calls_in_preorder(block, false));
  for (const std::uint32_t call : *calls) {
    if (auto registration = registration_of(syntax::SyntaxNode(&tree, call), event_generators, context, segments)) {
      out.registrations.push_back(std::move(*registration));
    }
  }
  std::vector<syntax::Statement> own_statements;
  if (!statements) {
    flatten_block_statements(own_statements, block);
    statements = &own_statements;
  }
  for (const syntax::Statement& statement : *statements) {
    if (auto table = event_table_of(statement, context)) out.event_tables.push_back(std::move(*table));
  }
  return out;
}

}  // namespace orvane::engine::annotations
