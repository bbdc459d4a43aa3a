// The steps of per-file class discovery over one file's flattened statements.
#include "engine/annotations/field_visibility.hpp"
#include "engine/annotations/scan_defclass.hpp"

#include <algorithm>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "engine/annotations/class_call_chains.hpp"
#include "engine/annotations/class_name_arguments.hpp"
#include "engine/annotations/defclass_call.hpp"
#include "engine/annotations/doc_comments.hpp"
#include "engine/annotations/field_value_types.hpp"
#include "engine/annotations/file_string_constants.hpp"
#include "engine/annotations/node_reads.hpp"
#include "engine/annotations/method_self_fields.hpp"
#include "engine/annotations/name_paths.hpp"
#include "engine/annotations/recent_field_types.hpp"
#include "engine/annotations/statement_annotations.hpp"
#include "engine/annotations/string_keys.hpp"
#include "engine/annotations/tree_walks.hpp"
#include "platform/invariant.hpp"
#include "syntax/ast.hpp"

namespace orvane::engine::annotations {

namespace {

using syntax::AstExpr;
using syntax::Statement;
using syntax::SyntaxKind;
using syntax::SyntaxNode;

const AnnotationType& any_type() {
  static const AnnotationType any = AnnotationType::simple("any");
  return any;
}

std::optional<std::string> assigned_name(const Statement& statement) {
  const SyntaxNode node = statement.node();
  if (statement.kind() == Statement::Kind::LocalAssign) {
    const std::optional<SyntaxNode> names = node.name_list();
    if (!names) return std::nullopt;
    const std::optional<syntax::SyntaxToken> first = names->child_token_of_kind(SyntaxKind::Name);
    if (!first) return std::nullopt;
    return std::string(first->text());
  }
  const std::optional<SyntaxNode> targets = node.variable_list();
  if (!targets) return std::nullopt;
  const std::optional<SyntaxNode> var = sole_var_child(*targets);
  if (!var) return std::nullopt;
  std::vector<std::string_view> path;
  var->static_path_views(path);
  if (path.size() != 1) return std::nullopt;
  return std::string(path[0]);
}

std::vector<DefclassCandidate> collect_candidates(const std::vector<Statement>& statements) {
  std::vector<DefclassCandidate> out;
  out.reserve(statements.size());
  for (const Statement& statement : statements) {
    switch (statement.kind()) {
      case Statement::Kind::Assign:
      case Statement::Kind::LocalAssign: {
        // Two passes over the value list rather than a list of its values: most statements
        // assign no call and no table.
        const std::optional<SyntaxNode> list = statement.node().call_arguments();
        if (!list) break;
        std::size_t count = 0;
        std::optional<AstExpr> first;
        for (syntax::SyntaxElement e : list->children()) {
          if (!e.is_node()) continue;
          if (std::optional<AstExpr> value = AstExpr::cast(e.as_node())) {
            if (count++ == 0) first = value;
          }
        }
        if (count == 1 && first->kind() == AstExpr::Kind::Call) out.push_back(DefclassCandidate{statement, first->node()});
        for (syntax::SyntaxElement e : list->children()) {
          if (e.is_node() && e.kind() == SyntaxKind::TableConstructor) collect_table_field_calls(e.as_node(), out);
        }
        break;
      }
      case Statement::Kind::Call: {
        out.push_back(DefclassCandidate{std::nullopt, statement.node()});
        break;
      }
      default: break;
    }
  }
  return out;
}

// What the steps read of a function definition statement's name path (views of the tree's
// text), and its body.
struct Definition {
  std::size_t segments = 0;
  std::string_view owner;  // the first segment
  bool method = false;
  bool constructor_name = false;  // two or more segments, the last a constructor name
  std::optional<SyntaxNode> body;
};

// One run's state: the output, the variables holding its classes, and per output index the
// names each record declares and the maps of step 5.
class DefclassScan {
 public:
  DefclassScan(const syntax::SyntaxTree& tree, const DefclassIndex& index, bool prefix)
      : tree_(tree), index_(index), prefix_(prefix) {}

  void add_event_tables(const SyntaxNode& block, const std::vector<std::uint32_t>* calls);
  void declare_classes(const std::vector<DefclassCandidate>& candidates, const ClassNameContext& context);
  void add_variable_fields(const std::vector<Statement>& statements, const BuiltNameCalls* built_calls);
  void add_method_self_fields(const std::vector<Statement>& statements);
  std::vector<ClassDeclaration> take();

 private:
  struct Work {
    StringKeySet declared;  // names of the record's fields, once `declared_ready`
    bool declared_ready = false;
    bool addon_named = false;
    bool has_constructor = false;  // only constructor bodies read `known`
    std::uint32_t constructors_left = 0;  // the last one walks `known` itself, not a copy
    // Typed assignments in statement order; the last of a name wins.
    std::vector<std::pair<std::string, AnnotationType>> assigned;
    FieldTypeMap known;
    FieldClassMap field_classes;
  };

  std::optional<std::size_t> class_of(std::string_view variable) const {
    const auto found = class_by_variable_.find(variable);
    if (found == class_by_variable_.end()) return std::nullopt;
    platform::invariant(found->second < out_.size(), "a class variable names an output record");
    return found->second;
  }
  // Whether the record declares a field of that name. A short field list is searched in place;
  // past that the record's name set is built once and kept, so big tables stay linear.
  bool declares(std::size_t i, std::string_view name) {
    static constexpr std::size_t kSearchedInPlace = 16;
    Work& w = plain_work(i);
    const std::vector<FieldDoc>& members = out_[i].members;
    if (!w.declared_ready) {
      if (members.size() <= kSearchedInPlace) {
        return std::any_of(members.begin(), members.end(), [&](const FieldDoc& f) { return f.name == name; });
      }
      w.declared.reserve(members.size());
      for (const FieldDoc& field : members) w.declared.insert(field.name);
      w.declared_ready = true;
    }
    return w.declared.contains(name);
  }
  Work& plain_work(std::size_t i) {
    if (work_.size() < out_.size()) work_.resize(out_.size());
    return work_[i];
  }
  void add_field(std::size_t i, std::string name, AnnotationType type) {
    Work& w = plain_work(i);
    if (w.declared_ready) w.declared.insert(name);
    const Visibility visibility = implicit_prefix_visibility(name, prefix_);
    std::vector<FieldDoc>& members = out_[i].members;
    members.push_back(FieldDoc{std::move(name), field_type_like_recent(members, std::move(type)), visibility});
  }
  const std::vector<Definition>& definitions(const std::vector<Statement>& statements);
  bool ancestor_declares(std::size_t i, const std::string& field) const;

  const syntax::SyntaxTree& tree_;
  const DefclassIndex& index_;
  const bool prefix_;
  std::vector<ClassDeclaration> out_;
  std::vector<Work> work_;
  StringKeyMap<std::size_t> class_by_variable_;
  // Event tables come after the classes; they are found first, so the output is sized once.
  struct EventTableRecord {
    std::string owner;
    const std::string* field;
    std::vector<TableEntry> events;
    syntax::TextRange line;
  };
  std::vector<EventTableRecord> event_tables_;
  std::optional<std::vector<Definition>> definitions_;
};

const std::vector<Definition>& DefclassScan::definitions(const std::vector<Statement>& statements) {
  if (!definitions_) {
    definitions_.emplace();
    std::vector<std::string_view> path;
    std::string leaf;
    for (const Statement& statement : statements) {
      if (statement.kind() != Statement::Kind::FunctionDefinition) continue;
      Definition& out = definitions_->emplace_back();
      if (auto name = statement.node().first_var_child()) {
        path.clear();
        name->static_path_views(path);
        out.segments = path.size();
        if (!path.empty()) out.owner = path.front();
        out.method = name->is_method_syntax();
        out.constructor_name = path.size() >= 2 && index_.is_constructor_name(leaf.assign(path.back()));
      }
      out.body = statement.node().block();
    }
  }
  return *definitions_;
}

void DefclassScan::declare_classes(const std::vector<DefclassCandidate>& candidates, const ClassNameContext& context) {
  const DefclassKeys functions(index_.defclass_functions);
  ChainMatchScratch scratch;
  // Records copy when the list grows, so room for one per candidate and the event tables up front.
  out_.reserve(candidates.size() + event_tables_.size());
  work_.reserve(candidates.size());
  for (const DefclassCandidate& candidate : candidates) {
    std::optional<DefclassCall> call = match_defclass_call(candidate.call, functions, context, scratch);
    if (!call) continue;
    // A parent passed as the variable of an earlier class is named by that class.
    auto resolve = [&](std::string& text) {
      if (auto i = class_of(text)) text = out_[*i].name;
    };
    if (!class_by_variable_.empty()) {
      for (std::string& parent : call->parent_texts) resolve(parent);
      for (auto& [name, arguments] : call->parent_instantiations) {
        for (std::string& argument : arguments) resolve(argument);
      }
    }
    const AnnotationType field_type = call->element_type ? std::move(*call->element_type) : any_type();
    std::vector<FieldDoc> members;
    MemberRangeMap sites;
    // Nested literals' classes come first, so the record is made in place after them.
    if (call->table) declare_table_fields(call->class_name, *call->table, field_type, out_, members, sites, prefix_);
    const std::size_t own = out_.size();
    if (candidate.assignment) {
      if (std::optional<std::string> variable = assigned_name(*candidate.assignment)) {
        class_by_variable_.insert_or_assign(std::move(*variable), own);
      }
    }
    ClassDeclaration& record = out_.emplace_back();
    record.name = std::move(call->class_name);
    record.members = std::move(members);
    record.member_ranges = std::move(sites);
    record.parents = std::move(call->parent_texts);
    record.related_names = std::move(call->parent_instantiations);
    record.class_line = candidate.call.text_range().value_or(syntax::TextRange{});
    if (call->addon_named) {
      work_.resize(out_.size());
      work_[own].addon_named = true;
    }
  }
}

void DefclassScan::add_variable_fields(const std::vector<Statement>& statements, const BuiltNameCalls* built_calls) {
  if (out_.empty() || !index_.has_constructor_names()) return;
  const NamingKeys naming(index_.name_param_by_path);
  // The file's built-name matches serve when made against the same keys; a call they do not
  // cover (not its statement's own call) is matched here.
  const BuiltNameCalls* shared =
      built_calls && built_calls->matched_against(index_.name_param_by_path) ? built_calls : nullptr;
  std::size_t next_match = 0;  // statements are visited in order, and so are the matches
  const auto built_name = [&](std::size_t s, const SyntaxNode& call) -> std::optional<std::string> {
    if (shared) {
      const std::vector<BuiltNameCall>& matches = shared->matches;
      while (next_match < matches.size() && matches[next_match].statement < s) ++next_match;
      if (next_match < matches.size() && matches[next_match].statement == s && matches[next_match].call == call) {
        return matches[next_match].found.name;
      }
      if (statement_call(statements[s]) == call) return std::nullopt;
    }
    auto built = match_built_name_call(call, naming);
    if (!built) return std::nullopt;
    return std::move(built->first);
  };
  const FieldTypeMap no_fields;
  const FieldClassMap no_classes;
  const FieldTypeMaps guesses = index_.field_type_maps(no_fields, no_classes);
  const auto is_constructor = [&](const Definition& definition) { return definition.constructor_name && definition.body; };
  for (const Definition& definition : definitions(statements)) {
    if (!is_constructor(definition)) continue;
    if (const std::optional<std::size_t> i = class_of(definition.owner)) {
      Work& w = plain_work(*i);
      w.has_constructor = true;
      ++w.constructors_left;
    }
  }
  std::vector<std::size_t> typed;  // output indexes with assigned field types, first-seen order
  std::vector<std::string_view> path;  // views of the tree's text
  for (std::size_t s = 0; s < statements.size(); ++s) {
    const Statement& statement = statements[s];
    if (statement.kind() == Statement::Kind::Call) {
      if (naming.empty()) continue;
      std::optional<std::string> built = built_name(s, statement.node());
      if (!built) continue;
      auto head = innermost_call_head(statement.node());
      if (!head) continue;
      if (auto i = class_of(head->first)) plain_work(*i).field_classes.insert_or_assign(head->second, std::move(*built));
      continue;
    }
    if (statement.kind() != Statement::Kind::Assign) continue;
    const SyntaxNode node = statement.node();
    const std::optional<SyntaxNode> targets = node.variable_list();
    if (!targets) continue;
    const std::optional<SyntaxNode> var = sole_var_child(*targets);
    if (!var) continue;
    path.clear();
    var->static_path_views(path);
    if (path.size() < 2) continue;
    const std::optional<std::size_t> i = class_of(path[0]);
    if (!i) continue;
    const std::optional<SyntaxNode> list = node.call_arguments();
    const std::optional<AstExpr> first_value = list ? list->first_child_expression() : std::nullopt;
    if (!first_value) continue;
    const AstExpr& value = *first_value;
    const std::string field(path.back());
    std::vector<AnnotationType> declared = type_comment_above(node);
    AnnotationType type = declared.empty() ? infer_value_type(value, guesses) : std::move(declared.front());
    Work& w = plain_work(*i);
    const bool is_any = type.is_simple("any");
    if (!is_any || !call_chain_starts_with(value.node(), path[0], field)) {
      if (w.assigned.empty()) {
        typed.push_back(*i);
        w.assigned.reserve(4);  // a class variable rarely gets more fields; spares the first regrowths
      }
      if (!is_any && w.has_constructor) w.known.insert_or_assign(field, type);
      w.assigned.emplace_back(field, std::move(type));
    }
    if (value.kind() == AstExpr::Kind::Call && !naming.empty()) {
      if (std::optional<std::string> built = built_name(s, value.node())) {
        w.field_classes.insert_or_assign(field, std::move(*built));
      }
    }
  }
  // Per record, its assigned names in byte order, each with its last type.
  struct Slot {
    std::uint64_t head;  // the name's first 8 bytes, big-endian and zero-filled
    const char* data;
    std::uint32_t size;
    std::uint32_t at;
    // Byte order of the names, most often told by the heads alone. Equal names keep
    // statement order: the sort is stable.
    bool operator<(const Slot& o) const {
      if (head != o.head) return head < o.head;
      const std::size_t n = std::min(size, o.size);
      for (std::size_t k = 8; k < n; ++k) {
        const auto a = static_cast<unsigned char>(data[k]);
        const auto b = static_cast<unsigned char>(o.data[k]);
        if (a != b) return a < b;
      }
      return size < o.size;
    }
  };
  const auto slot_of = [](std::string_view name, std::size_t at) {
    std::uint64_t head = 0;
    for (std::size_t k = 0; k < 8; ++k) {
      head = head << 8 | (k < name.size() ? static_cast<unsigned char>(name[k]) : 0u);
    }
    return Slot{head, name.data(), static_cast<std::uint32_t>(name.size()), static_cast<std::uint32_t>(at)};
  };
  std::vector<Slot> slots;
  for (std::size_t i : typed) {
    Work& w = plain_work(i);
    slots.clear();
    slots.reserve(w.assigned.size());
    for (std::size_t k = 0; k < w.assigned.size(); ++k) slots.push_back(slot_of(w.assigned[k].first, k));
    // A merge sort: numbered names (`k0`, `k1`, ... in statement order) drove the quicksort's
    // pivots to its heap sort fallback.
    std::stable_sort(slots.begin(), slots.end());
    // The names are distinct, so only the fields declared before this step can hide one.
    const bool had_fields = !out_[i].members.empty();
    out_[i].members.reserve(out_[i].members.size() + slots.size());
    for (std::size_t k = 0; k < slots.size(); ++k) {
      if (k + 1 < slots.size() && !(slots[k] < slots[k + 1])) continue;
      auto& [name, type] = w.assigned[slots[k].at];
      if (had_fields && declares(i, name)) continue;
      add_field(i, std::move(name), std::move(type));
    }
    std::vector<std::pair<std::string, AnnotationType>>().swap(w.assigned);
  }
  for (const Definition& definition : definitions(statements)) {
    if (!is_constructor(definition)) continue;
    const std::optional<std::size_t> i = class_of(definition.owner);
    if (!i) continue;
    Work& w = plain_work(*i);
    const FieldTypeMaps maps = index_.field_type_maps(w.known, w.field_classes);
    std::vector<MethodSelfField> fields =
        --w.constructors_left == 0 ? scan_method_self_fields(tree_, definition.body->index(), maps, std::move(w.known))
                                   : scan_method_self_fields(tree_, definition.body->index(), maps);
    ClassDeclaration& record = out_[*i];
    record.members.reserve(record.members.size() + fields.size());
    for (MethodSelfField& field : fields) {
      // Self-field names are distinct, so the names this constructor adds never meet each other.
      if (declares(*i, field.name)) continue;
      if (field.name_range) record.member_ranges.insert_or_assign(field.name, *field.name_range);
      if (field.inferred) record.inferred_members.insert(field.name);
      if (field.call_range) record.range_map.insert_or_assign(field.name, *field.call_range);
      add_field(*i, std::move(field.name), std::move(field.type));
    }
  }
  for (std::size_t i = 0; i < work_.size(); ++i) {
    if (!work_[i].field_classes.empty()) out_[i].text_map = work_[i].field_classes;
  }
}

bool DefclassScan::ancestor_declares(std::size_t i, const std::string& field) const {
  // Each class once, so cyclic parents end.
  std::unordered_set<std::string_view> visited;
  std::vector<std::string_view> pending(out_[i].parents.rbegin(), out_[i].parents.rend());
  while (!pending.empty()) {
    const std::string_view name = pending.back();
    pending.pop_back();
    if (!visited.insert(name).second) continue;
    const std::string key(name);
    if (index_.class_declares_field(key, field)) return true;
    index_.push_parents_reversed(key, pending);
  }
  return false;
}

void DefclassScan::add_method_self_fields(const std::vector<Statement>& statements) {
  if (class_by_variable_.empty()) return;
  std::unordered_set<std::string_view> constructor_owners;
  for (const Definition& definition : definitions(statements)) {
    if (definition.constructor_name) constructor_owners.insert(definition.owner);
  }
  std::optional<AnnotatedClassNames> annotated;
  const FunctionReturnsMap no_returns;
  const FieldTypeMap no_fields;
  const FieldClassMap no_classes;
  const ClassFieldTypesMap no_class_fields;
  const FieldTypeMaps empty{no_returns, no_fields, no_classes, no_class_fields};
  for (const Definition& definition : definitions(statements)) {
    if (!definition.method || definition.segments != 2 || !definition.body) continue;
    const std::string_view owner = definition.owner;
    if (constructor_owners.contains(owner)) continue;
    const std::optional<std::size_t> i = class_of(owner);
    if (!i || *i >= work_.size() || !work_[*i].addon_named) continue;
    if (!annotated) annotated = scan_block_annotations(statements);
    if (annotated->contains(owner)) continue;
    // Every name the body walk reports is a `self.NAME` target of the body, so the walk's
    // records need no second test against the body's targets.
    std::vector<MethodSelfField> fields = scan_method_self_fields(tree_, definition.body->index(), empty);
    ClassDeclaration& record = out_[*i];
    record.members.reserve(record.members.size() + fields.size());
    for (MethodSelfField& field : fields) {
      if (declares(*i, field.name) || ancestor_declares(*i, field.name)) continue;
      if (field.name_range) record.member_ranges.insert_or_assign(field.name, *field.name_range);
      record.inferred_members.insert(field.name);
      add_field(*i, std::move(field.name), any_type());
    }
  }
}

void DefclassScan::add_event_tables(const SyntaxNode& block, const std::vector<std::uint32_t>* calls) {
  if (index_.event_generators.empty() || !index_.has_known_class_names()) return;
  const syntax::SyntaxTree& tree = block.tree();
  // Views of the tree's text, copied only for the few calls a generator names.
  std::vector<std::string_view> path;
  std::string leaf;
  std::string owner;
  // Given all calls, the method calls are those among them, in the same order.
  const std::vector<std::uint32_t> method_calls = calls ? std::vector<std::uint32_t>{} : calls_in_preorder(block, true);
  for (const std::uint32_t call : calls ? *calls : method_calls) {
    if (calls && tree.node_kind(call) != SyntaxKind::MethodCall) continue;
    const SyntaxNode node(&tree, call);
    // A method name no generator has needs no path: most calls stop here.
    if (const std::optional<std::string_view> name = plain_last_segment(node);
        name && !index_.event_generators.contains(leaf.assign(*name))) {
      continue;
    }
    path.clear();
    node.static_path_views(path);
    if (path.size() != 2) continue;
    const auto generator = index_.event_generators.find(leaf.assign(path[1]));
    if (generator == index_.event_generators.end() || !index_.is_known_class_name(owner.assign(path[0]))) continue;
    const std::optional<SyntaxNode> argument_list = node.call_arguments();
    if (!argument_list) continue;
    const std::uint64_t position = std::max<std::uint64_t>(generator->second.position, 1);
    const std::optional<AstExpr> argument = child_expression_at(*argument_list, position - 1);
    if (!argument || argument->kind() != AstExpr::Kind::TableConstructor) continue;
    const std::vector<SyntaxNode> fields = argument->node().table_fields();
    // Room for every field up front, so the set's views of the names stay valid.
    std::vector<TableEntry> events;
    events.reserve(fields.size());
    // A repeated name is looked for in the short list itself; past that, in a set of views.
    static constexpr std::size_t kSearchedInPlace = 16;
    std::unordered_set<std::string_view> seen;
    for (const SyntaxNode& field : fields) {
      const syntax::FieldParts parts = syntax::Field::parts(field);
      if (parts.kind != syntax::FieldParts::Kind::Positional || !parts.value) continue;
      std::optional<std::string> name = last_path_segment(*parts.value);
      if (!name) continue;
      if (events.size() < kSearchedInPlace) {
        if (std::any_of(events.begin(), events.end(), [&](const TableEntry& e) { return e.key == *name; })) continue;
      } else {
        if (seen.empty()) {
          for (const TableEntry& e : events) seen.insert(e.key);
        }
        if (seen.contains(*name)) continue;
      }
      events.push_back(TableEntry{std::move(*name), AnnotationType::simple("string")});
      if (!seen.empty()) seen.insert(events.back().key);
    }
    if (events.empty()) continue;
    event_tables_.push_back(EventTableRecord{owner, &generator->second.text, std::move(events),
                                             node.text_range().value_or(syntax::TextRange{})});
  }
}

std::vector<ClassDeclaration> DefclassScan::take() {
  out_.reserve(out_.size() + event_tables_.size());
  for (EventTableRecord& table : event_tables_) {
    ClassDeclaration& record = out_.emplace_back();
    record.name = std::move(table.owner);
    record.members.push_back(
        FieldDoc{*table.field, AnnotationType(ty::TableLiteral{std::move(table.events)}), VISIBILITY_PUBLIC});
    record.class_line = table.line;
  }
  return std::move(out_);
}

}  // namespace

std::vector<ClassDeclaration> scan_defclass(const syntax::SyntaxTree& tree, std::uint32_t node,
                                            const DefclassIndex& index, bool implicit_protected_prefix,
                                            std::optional<std::string_view> addon_name,
                                            const std::vector<std::uint32_t>* calls,
                                            const std::vector<syntax::Statement>* statements,
                                            const BuiltNameCalls* built_calls) {
  if (node >= tree.nodes().size()) return {};
  const SyntaxNode block(&tree, node);
  if (block.kind() != SyntaxKind::Block) return {};
  if (index.defclass_functions.empty() && index.event_generators.empty()) return {};
  const FileStringConstants unread;
  LazyFileStringConstants constants(block);
  const std::optional<std::string> addon_local = addon_name_local(block);
  const ClassNameContext context{unread, addon_local, addon_name, &constants};
  DefclassScan scan(tree, index, implicit_protected_prefix);
  scan.add_event_tables(block, calls);
  if (!index.defclass_functions.empty()) {
    std::vector<Statement> own_statements;
    if (!statements) {
      flatten_block_statements(own_statements, block);
      statements = &own_statements;
      built_calls = nullptr;  // matched over some other list
    }
    scan.declare_classes(collect_candidates(*statements), context);
    scan.add_variable_fields(*statements, built_calls);
    scan.add_method_self_fields(*statements);
  }
  return scan.take();
}

std::vector<ClassDeclaration> run_defclass_scan(const syntax::SyntaxTree& tree, std::uint32_t node,
                                                const DefclassInput& input, bool implicit_protected_prefix,
                                                std::optional<std::string_view> addon_name) {
  const DefclassIndex index = discover_defclass_classes(input);
  return scan_defclass(tree, node, index, implicit_protected_prefix, addon_name);
}

std::vector<ClassDeclaration> run_defclass_scan(const syntax::SyntaxTree& tree, std::uint32_t node,
                                                const DefclassInput& input,
                                                std::shared_ptr<const DefclassStubHalf> stub_half,
                                                bool implicit_protected_prefix,
                                                std::optional<std::string_view> addon_name) {
  const DefclassIndex index = discover_defclass_classes(input, std::move(stub_half));
  return scan_defclass(tree, node, index, implicit_protected_prefix, addon_name);
}

}  // namespace orvane::engine::annotations
