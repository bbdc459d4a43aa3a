// The file walk behind the self-field scans: bindings, their assignments, and the merges of records.
#include <algorithm>
#include <limits>
#include <string_view>
#include <unordered_map>

#include "engine/annotations/annotation_block.hpp"
#include "engine/annotations/call_recognisers.hpp"
#include "engine/annotations/deep_call.hpp"
#include "engine/annotations/doc_comments.hpp"
#include "engine/annotations/literal_types.hpp"
#include "engine/annotations/self_bindings.hpp"
#include "engine/annotations/self_fields.hpp"
#include "engine/annotations/table_members.hpp"
#include "engine/annotations/tree_walks.hpp"

namespace orvane::engine::annotations {

using syntax::AstExpr;
using syntax::Statement;
using syntax::SyntaxKind;
using syntax::SyntaxNode;

// Finds the fields that a file assigns on instances of its classes. Bindings are collected first,
// then each is scanned on its own: the fields of its constructor, then the assignments to
// `<binding>.<field>` that follow its site, until the variable is redeclared or reassigned.
// Records are merged twice, first within a binding, where disagreeing assignments mark a conflict,
// then across bindings by class and field, where the better-informed record wins. Whichever record
// wins absorbs the other, so call sites and the has_type flag survive both merges.
void SelfFieldRecord::absorb(const SelfFieldRecord& other) {
  for (syntax::TextSize site : other.call_sites) {
    bool seen = false;
    // A linear search keeps each site once and in order of arrival, so a repeated merge adds
    // nothing.
    for (syntax::TextSize own : call_sites) seen = seen || own == site;
    if (!seen) call_sites.push_back(site);
  }
  has_type = has_type || other.has_type;
}

namespace {

bool is_any(const AnnotationType& t) { return t.is_simple("any"); }

// How a record compares with another assignment of the same field within one binding.
enum class Shape : std::uint8_t { Nothing, Type, Path };

// Writes `*type` only when it answers Type; callers must not read the pointer for the other
// shapes.
Shape shape_of(const SelfFieldRecord& r, const AnnotationType** type) {
  if (r.declared_type) {
    *type = &*r.declared_type;
    return Shape::Type;
  }
  if (r.call) return Shape::Path;
  // An `any` read from a value counts as no information, while a declared `any` is still a type.
  if (r.value_type && !is_any(*r.value_type)) {
    *type = &*r.value_type;
    return Shape::Type;
  }
  return Shape::Nothing;
}

// Priority of a record when bindings are merged.
int priority_of(const SelfFieldRecord& r) {
  // A declaration outranks a call, and a call outranks a value's type. Unlike in shape_of, a value
  // type of `any` still ranks above a record with nothing.
  if (r.declared_type) return 3;
  if (r.call) return 2;
  if (r.value_type) return 1;
  return 0;
}

// Scratch state for one binding. field_index maps a field to its position in `records`, which
// keeps the order of first assignment; `stopped` ends the whole scan once the variable no longer
// means the instance.
struct FieldScan {
  const SelfBinding& binding;
  ParamTypes param_types;
  std::vector<SelfFieldRecord> records;
  // Field names are views into the tree's text.
  std::unordered_map<std::string_view, std::size_t> field_index;
  bool stopped = false;
};

void merge_into_binding(FieldScan& scan, std::string_view field, SelfFieldRecord record) {
  // The size before the push is the position the new record will take.
  auto [it, fresh] = scan.field_index.try_emplace(field, scan.records.size());
  if (fresh) {
    scan.records.push_back(std::move(record));
    return;
  }
  SelfFieldRecord& held = scan.records[it->second];
  const AnnotationType* held_type = nullptr;
  const AnnotationType* new_type = nullptr;
  Shape held_shape = shape_of(held, &held_type);
  Shape new_shape = shape_of(record, &new_type);
  // An assignment without information neither replaces the held record nor raises a conflict.
  if (new_shape == Shape::Nothing) {
    held.absorb(record);
    return;
  }
  // Two calls disagree when their callee paths differ, two types when they are unequal, and a call
  // against a type in any case. If the held record said nothing, there is nothing to contradict.
  bool disagree = false;
  if (held_shape == Shape::Path && new_shape == Shape::Path) {
    disagree = held.call->callee_path != record.call->callee_path;
  } else if (held_shape == Shape::Type && new_shape == Shape::Type) {
    disagree = !(*held_type == *new_type);
  } else if (held_shape != Shape::Nothing) {
    disagree = true;
  }
  // Once set, the flag stays set, whichever record is kept.
  bool conflicting = held.conflicting || disagree;
  // A first assignment that says nothing at all (`self.x = nil`) gives way to the first one that
  // does, as a later declared type gives way below; otherwise the field's value would be lost.
  bool says_nothing = !held.declared_type && !held.call && !held.value_type;
  if (says_nothing || (!held.declared_type && record.declared_type)) {
    // Absorb first: the move below overwrites `held` and its call sites with it.
    record.absorb(held);
    record.conflicting = conflicting;
    held = std::move(record);
  } else {
    held.absorb(record);
    held.conflicting = conflicting;
  }
}

// `field` is the text of the field's name token.
void record_self_field_assignment(FieldScan& scan, std::string_view field, const std::optional<AstExpr>& value,
                                  std::optional<AnnotationType> declared, syntax::TextRange name_range) {
  const SelfBinding& b = scan.binding;
  SelfFieldRecord r;
  r.class_name = b.class_name;
  r.field_name = std::string(field);
  r.name_range = name_range;
  std::optional<SyntaxNode> call_node;
  if (declared) {
    // A declared type settles the field; the value is not examined, so no call or call site is
    // recorded.
    r.declared_type = std::move(declared);
  } else {
    if (value && value->kind() == AstExpr::Kind::Call) {
      SyntaxNode call = value->node();
      if (has_call_outside_value_lists(call)) {
        // With another call outside the argument lists there is no plain callee path. The pair
        // found by the scan, if there is one, becomes the callee path, without a string argument.
        if (auto pair = scan_call_argument_value(call)) {
          r.call = SelfFieldCall{{std::move(pair->first), std::move(pair->second)}, std::nullopt};
        }
      } else if (auto callee = call.call_target()) {
        std::vector<std::string> path = callee->static_path();
        if (!path.empty()) {
          // Variable names mean nothing outside this body, so the root becomes a class. If `o` is
          // an instance of Foo, `o.make()` is stored as `Foo.make`; a `self` in the same body
          // becomes the class of the enclosing method.
          if (path[0] == b.name) {
            path[0] = b.class_name;
          } else if (path[0] == "self" && b.self_class) {
            path[0] = *b.self_class;
          }
          std::optional<std::string> string_argument;
          if (auto args = call.call_arguments()) {
            auto first = args->first_child_expression();
            // Only the first argument is looked at, and kept only when it is a string literal,
            // without its quotes.
            if (first && first->kind() == AstExpr::Kind::Literal) {
              if (auto raw = first->node().string_literal_text()) string_argument = std::string(trim_quotes(*raw));
            }
          }
          r.call = SelfFieldCall{std::move(path), std::move(string_argument)};
        }
      }
      if (r.call) call_node = call;
    }
    // Also covers calls for which no path was found above.
    if (!r.call) r.value_type = literal_annotation_type(value, scan.param_types, b.origin);
  }
  // The start offset of the call identifies its site when records are merged.
  if (call_node) r.call_sites.push_back(call_node->text_range().value_or(syntax::TextRange{0, 0}).start);
  // A call leaves this false, since its type is not known from the assignment alone. Any declared
  // type sets it, even `any`, but a value type of `any` does not.
  r.has_type = !r.call && (r.declared_type || (r.value_type && !is_any(*r.value_type)));
  merge_into_binding(scan, field, std::move(r));
}

void scan_statement(FieldScan& scan, const Statement& statement);

void scan_statements(FieldScan& scan, const SyntaxNode& block, std::uint64_t after) {
  std::uint64_t index = 0;
  for (syntax::SyntaxElement e : block.children()) {
    if (scan.stopped) return;
    if (!e.is_node()) continue;
    auto statement = Statement::cast(e.as_node());
    if (!statement) continue;
    // The maximum stands for "from the start" and needs its own test, because no index can exceed
    // it. Otherwise the statement at `after` is skipped too: with `after` = 2, the first one
    // scanned is 3.
    if (after == std::numeric_limits<std::uint64_t>::max() || index > after) scan_statement(scan, *statement);
    ++index;
  }
}

void scan_assignment(FieldScan& scan, const SyntaxNode& statement) {
  auto vars = statement.variable_list();
  if (!vars) return;
  const std::string& binding = scan.binding.name;
  std::vector<AstExpr> values;
  AssignmentTypeComments comments;
  bool read_statement = false;
  std::size_t position = 0;
  for (syntax::SyntaxElement e : vars->children()) {
    if (!e.is_node()) continue;
    SyntaxNode target = e.as_node();
    SyntaxKind k = target.kind();
    if (k != SyntaxKind::NameRef && k != SyntaxKind::DotAccess && k != SyntaxKind::MethodCall &&
        k != SyntaxKind::BracketAccess) {
      continue;
    }
    // Advances for each target, plain names included, so that targets and values stay paired: in
    // `a, self.x = 1, 2` the field has position 1 and gets `2`.
    std::size_t i = position++;
    if (k == SyntaxKind::NameRef) {
      // The variable itself is reassigned: later statements no longer refer to the instance.
      auto name = target.child_token_of_kind(SyntaxKind::Name);
      // Only later statements are cut off; the loop goes on with this one. Lua evaluates its
      // expressions before it assigns, so in `o, o.x = {}, 1` the field still belongs to the old
      // instance.
      if (name && name->text() == binding) scan.stopped = true;
      continue;
    }
    // Only `<binding>.<field>` counts: not a longer path, one on a call result, or a bracket key.
    auto access = name_field_access(target);
    if (!access || access->base != binding) continue;
    const syntax::SyntaxToken& field = access->field;
    // Values and comments are read once, at the first matching target, so assignments to other
    // things cost neither.
    if (!read_statement) {
      read_statement = true;
      if (auto list = statement.call_arguments()) values = list->child_expressions();
      comments = assignment_type_comments(statement);
    }
    std::optional<AstExpr> value;
    // When there are fewer values than targets, the later fields are recorded without one: in
    // `self.a, self.b = f()` only `a` is tied to the call.
    if (i < values.size()) value = values[i];
    std::optional<AnnotationType> declared = comments.type_of_target(i, value);
    record_self_field_assignment(scan, field.text(), value, std::move(declared), field.text_range());
  }
}

void scan_statement(FieldScan& scan, const Statement& statement) {
  using K = Statement::Kind;
  SyntaxNode n = statement.node();
  switch (statement.kind()) {
    case K::LocalAssign:
      if (auto names = n.name_list()) {
        for (syntax::SyntaxToken t : syntax::collect_name_tokens(*names)) {
          // A new local of the same name hides the instance from here on.
          if (t.text() == scan.binding.name) scan.stopped = true;
        }
      }
      return;
    case K::Assign:
      scan_assignment(scan, n);
      return;
    // Nothing inside these is searched, so a field written in a nested function is not credited to
    // this binding.
    case K::Call:
    case K::FunctionDefinition:
    case K::Return:
      return;
    default:
      for_each_nested_block(statement, [&](const SyntaxNode& body) {
        // A nested block is read from its first statement, since it lies wholly after the binding.
        // The flag is tested again for each block because an earlier branch may have set it.
        if (!scan.stopped) detail::deep_call([&] { scan_statements(scan, body, std::numeric_limits<std::uint64_t>::max()); });
      });
  }
}

void scan_table_fields(FieldScan& scan, const SyntaxNode& table) {
  // One test for the whole constructor spares the comment lookups on every field when there is
  // nothing to find.
  const bool commented = comments_near(table);
  for (syntax::SyntaxElement e : table.children()) {
    if (!e.is_node() || e.kind() != SyntaxKind::Field) continue;
    SyntaxNode field = e.as_node();
    syntax::FieldParts parts = syntax::Field::parts(field);
    if (parts.kind != syntax::FieldParts::Kind::Named) continue;
    auto name = field.child_token_of_kind(SyntaxKind::Name);
    if (!name) continue;
    std::optional<AnnotationType> declared;
    if (commented) {
      // The sources go from most to least direct: the field's own type comment, a class declared
      // above a field whose value is a constructor, then a cast comment on the value.
      declared = annotation_type_of_comment(field);
      if (!declared && parts.value->kind() == AstExpr::Kind::TableConstructor) {
        if (auto cls = class_name_above_node(field)) declared = AnnotationType::simple(std::move(cls->first));
      }
      if (!declared) declared = as_cast_comment_type(parts.value->node());
    }
    record_self_field_assignment(scan, name->text(), parts.value, std::move(declared), name->text_range());
  }
}

std::vector<SelfFieldRecord> scan_binding(const SelfBinding& binding) {
  FieldScan scan{binding, {}, {}, {}, false};
  // Parameter types come from the definition's doc comments, so an assigned value can be typed by
  // them. If a name is documented twice, the last entry wins.
  if (has_comment_run_above(binding.annotated_node)) {
    for (ParamDoc& p : collect_annotation_block(binding.annotated_node).params) {
      scan.param_types.insert_or_assign(std::move(p.name), std::move(p.typ));
    }
  }
  // Constructor fields go first because they are set before any statement that follows.
  if (binding.table_node) scan_table_fields(scan, *binding.table_node);
  if (binding.name.empty()) return std::move(scan.records);
  // A method's `self` has no site: it is valid from the first statement of the body.
  if (binding.site.empty()) {
    scan_statements(scan, binding.body_block, std::numeric_limits<std::uint64_t>::max());
  } else {
    // Works outwards from the binding. If it was made in statement 1 of an `if` body that is
    // statement 3 of the function, the `if` body is read from statement 2 and then the function
    // body from statement 4.
    for (const BindingSite& entry : binding.site) {
      if (scan.stopped) break;
      scan_statements(scan, entry.block, entry.statement_index);
    }
  }
  return std::move(scan.records);
}

// Table names whose `__index` names a class, read from the file's statements.
StringKeyMap<std::string> file_index_classes_of(const std::vector<Statement>& statements, const AnnotatedNames& names) {
  StringKeyMap<std::string> out;
  auto resolves = [&](const AstExpr& e) -> std::optional<std::string> {
    auto single = single_name_of_expr(e);
    if (!single) return std::nullopt;
    return resolve_class_name(*single, names.annotated, names.known);
  };
  for (const Statement& s : statements) {
    SyntaxNode n = s.node();
    auto list = n.call_arguments();
    if (s.kind() == Statement::Kind::LocalAssign) {
      auto name_list = n.name_list();
      if (!name_list || !list) continue;
      std::vector<std::string> declared = name_list->name_texts();
      std::vector<AstExpr> values = list->child_expressions();
      // Only `local mt = { __index = Foo }` with one name and one value is unambiguous enough to
      // count.
      if (declared.size() != 1 || values.size() != 1 || values[0].kind() != AstExpr::Kind::TableConstructor) continue;
      auto index = index_field_value(values[0].node());
      if (!index) continue;
      if (auto cls = resolves(*index)) out.insert_or_assign(std::move(declared[0]), std::move(*cls));
    } else if (s.kind() == Statement::Kind::Assign) {
      auto vars = n.variable_list();
      if (!vars || !list) continue;
      std::vector<SyntaxNode> targets = vars->var_children();
      std::vector<AstExpr> values = list->child_expressions();
      if (targets.size() != 1 || values.size() != 1) continue;
      std::vector<std::string> segments = targets[0].static_path();
      if (segments.size() != 2 || segments[1] != "__index") continue;
      // A table that is itself a class needs no entry: metatable_class resolves the name directly
      // before it asks this map.
      if (resolve_class_name(segments[0], names.annotated, names.known)) continue;
      if (auto cls = resolves(values[0])) out.insert_or_assign(std::move(segments[0]), std::move(*cls));
    }
  }
  return out;
}

// The function definitions of the subtree in pre-order. Under the root that is every definition
// of the tree, read off the node kinds and ordered by start (no two definitions start together,
// and an enclosing one starts first); elsewhere a walk.
std::vector<SyntaxNode> function_definitions_under(const SyntaxNode& root) {
  std::vector<SyntaxNode> out;
  const syntax::SyntaxTree& tree = root.tree();
  // Index 0 is the root. Below it the node table cannot tell by itself what lies inside the
  // subtree, so the descendants are walked.
  if (root.index() != 0) {
    for (SyntaxNode n : root.descendant_nodes()) {
      if (n.kind() == SyntaxKind::FunctionDefinition) out.push_back(n);
    }
    return out;
  }
  const auto count = static_cast<std::uint32_t>(tree.nodes().size());
  for (std::uint32_t i = 0; i < count; ++i) {
    if (tree.node_kind(i) == SyntaxKind::FunctionDefinition) out.emplace_back(&tree, i);
  }
  auto start = [&](const SyntaxNode& n) { return tree.node_record(n.index()).start; };
  // The order is tested first, so that nodes already stored by start position cost no sort.
  if (!std::is_sorted(out.begin(), out.end(), [&](const SyntaxNode& a, const SyntaxNode& b) { return start(a) < start(b); })) {
    std::stable_sort(out.begin(), out.end(), [&](const SyntaxNode& a, const SyntaxNode& b) { return start(a) < start(b); });
  }
  return out;
}

std::vector<SelfBinding> collect_bindings(const SyntaxNode& root, const std::vector<Statement>& statements,
                                          const AnnotatedNames& names, const ClassNameSet& known) {
  std::vector<SelfBinding> bindings;
  // Only the definitions among the given statements give a `self` binding here. The empty site
  // makes the scan cover the whole body.
  for (const Statement& s : statements) {
    if (s.kind() != Statement::Kind::FunctionDefinition) continue;
    auto cls = method_definition_class(names, s.node());
    auto body = s.node().block();
    if (!cls || !body) continue;
    bindings.push_back(SelfBinding{*cls, "self", {}, *cls, *body, s.node(), std::nullopt, BindingOrigin::SelfParameter});
  }
  // The states below hold this map by reference, so it must outlive the loop.
  StringKeyMap<std::string> index_classes = file_index_classes_of(statements, names);
  // Nested functions get their own turn, because the walk of one body does not enter another. Each
  // starts with empty maps, and all append to the same list of bindings.
  for (SyntaxNode definition : function_definitions_under(root)) {
    auto body = definition.block();
    if (!body) continue;
    BindingScanState state{{}, method_definition_class(names, definition), known, names, index_classes, *body,
                           definition, {}, {}, {}, bindings};
    if (auto params = definition.parameter_list()) {
      for (std::string& p : params->parameter_names()) state.local_names.insert(std::move(p));
    }
    collect_block_self_bindings(state, *body);
  }
  return bindings;
}

}  // namespace

std::vector<SelfFieldRecord> collect_self_field_records(const syntax::SyntaxTree& tree, std::uint32_t node,
                                                        const ClassNameSet& known_classes) {
  SyntaxNode root(&tree, node);
  if (root.kind() != SyntaxKind::Block) return {};
  std::vector<Statement> statements;
  flatten_block_statements(statements, root);
  AnnotatedClassNames annotated = scan_block_annotations(statements);
  AnnotatedNames names{annotated, known_classes};
  std::vector<SelfBinding> bindings = collect_bindings(root, statements, names, known_classes);

  std::vector<SelfFieldRecord> out;
  StringKeyMap<std::size_t> positions;  // built once a second list arrives
  std::string key;
  // The separator keeps class `ab` with field `c` apart from class `a` with field `bc`. The
  // returned reference points to one shared buffer that the next call overwrites, so it must be
  // used at once.
  auto key_of = [&](const SelfFieldRecord& r) -> const std::string& {
    key.assign(r.class_name);
    key.push_back('\0');
    key.append(r.field_name);
    return key;
  };
  for (const SelfBinding& binding : bindings) {
    std::vector<SelfFieldRecord> records = scan_binding(binding);
    if (records.empty()) continue;
    if (out.empty()) {
      // A binding's records have distinct fields of one class: the first list is taken whole.
      out = std::move(records);
      continue;
    }
    // Filled once, from the first list; after that the loop below adds each new field as it
    // arrives.
    if (positions.empty()) {
      for (std::size_t i = 0; i < out.size(); ++i) positions.try_emplace(key_of(out[i]), i);
    }
    for (SelfFieldRecord& r : records) {
      auto [it, fresh] = positions.try_emplace(key_of(r), out.size());
      if (fresh) {
        out.push_back(std::move(r));
        continue;
      }
      SelfFieldRecord& held = out[it->second];
      // The comparison is strict, so on equal priority the record of the earlier binding stays.
      // The conflict flag is not merged: the winner keeps the one from its own binding.
      if (priority_of(r) > priority_of(held)) {
        r.absorb(held);
        held = std::move(r);
      } else {
        held.absorb(r);
      }
    }
  }
  return out;
}

}  // namespace orvane::engine::annotations
