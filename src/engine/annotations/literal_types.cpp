// Annotation types read off value syntax: table constructor shapes, their joins, field value literals.
#include "engine/annotations/literal_types.hpp"

#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/annotations/deep_call.hpp"
#include "engine/annotations/doc_comments.hpp"
#include "engine/annotations/name_paths.hpp"
#include "engine/annotations/scan_syntax.hpp"
#include "engine/annotations/table_members.hpp"

namespace orvane::engine::annotations {

using syntax::AstExpr;
using syntax::SyntaxKind;
using syntax::SyntaxNode;

namespace {

// Reads annotation types from the syntax of values, without evaluating them. For a table
// constructor, constructor_type walks the fields and asks entry_type for the type of each keyed
// one; entry_type comes back to constructor_type for a nested table, handing down the depth and
// the comment flag. Joins recurse in the same way: join_step compares two types, and pair_entries
// matches the entries of two table literals and joins each pair through join_step. An empty result
// means that there is no type to give, while `any` is a type in its own right, so callers must
// keep the two apart.
AnnotationType simple(std::string_view name) { return AnnotationType::simple(std::string(name)); }

std::string_view syntactic_type_name(SyntacticType::Code code) {
  switch (code) {
    case SyntacticType::String: return "string";
    case SyntacticType::Number: return "number";
    case SyntacticType::Boolean: return "boolean";
    case SyntacticType::Function: return "function";
    case SyntacticType::Table: return "table";
    default: return "any";  // nil included: a nil value never gives "nil"
  }
}

bool is_nil_literal(const AstExpr& e) { return e.kind() == AstExpr::Kind::Literal && e.node().is_nil_literal(); }

// `commented`: a comment stands in or next to the outermost constructor; without one, no field
// of it or of a nested constructor has a comment to read.
std::optional<AnnotationType> constructor_type(const SyntaxNode& ctor, std::uint32_t depth, bool commented);

// The first source that answers wins: a type comment on the field, then for a nested table a class
// name above the field, then a cast comment on the value, and last the value's own syntax. So a
// type comment on `x = 5` replaces the `number` its value would give.
AnnotationType entry_type(const SyntaxNode& field, const AstExpr& value, std::uint32_t depth, bool commented) {
  const bool nested = value.kind() == AstExpr::Kind::TableConstructor;
  if (commented) {
    if (auto t = annotation_type_of_comment(field)) return std::move(*t);
    if (nested) {
      if (auto cls = class_name_above_node(field)) return AnnotationType::simple(std::move(cls->first));
    }
    if (auto t = as_cast_comment_type(value.node())) return std::move(*t);
  }
  if (nested) {
    std::optional<AnnotationType> inner;
    // The outermost constructor has depth 0. With a limit of 3, nested ones at depths 1 and 2
    // would be read and one at depth 3 would become `table`, which also ends the recursion.
    if (depth + 1 < MAX_TYPE_NESTING) {
      SyntaxNode node = value.node();
      inner = detail::deep_call([&] { return constructor_type(node, depth + 1, commented); });
    }
    // `inner` is empty past the limit, and also for a constructor without keyed fields, such as
    // `{}` or `{1, 2}`.
    return inner ? std::move(*inner) : simple("table");
  }
  return simple(syntactic_type_name(SyntacticType::of_expression(value)));
}

std::optional<AnnotationType> constructor_type(const SyntaxNode& ctor, std::uint32_t depth, bool commented) {
  std::vector<TableEntry> entries;
  // Runs parallel to `entries`: both grow in the same step, so not_nil[i] speaks for entries[i].
  // The types alone can't tell, as an uncommented nil value has become `any` there.
  std::vector<bool> not_nil;
  bool unkeyed = false;
  bool bracket_key = false;
  for (syntax::SyntaxElement e : ctor.children()) {
    if (!e.is_node() || e.kind() != SyntaxKind::Field) continue;
    SyntaxNode field = e.as_node();
    auto split = field_key_value(field);
    if (!split) {
      unkeyed = true;
      continue;
    }
    AnnotationType typ = entry_type(field, split->value, depth, commented);
    if (field.child_token_of_kind(SyntaxKind::LeftSquareBracket)) bracket_key = true;
    not_nil.push_back(!is_nil_literal(split->value));
    entries.push_back(TableEntry{std::move(split->key), std::move(typ)});
  }
  if (entries.empty()) return std::nullopt;
  // One unkeyed field is enough to rule out the `[string]` entry: `{1, ["a"] = 2}` keeps its keyed
  // entry as `number` and adds `[any]` as `any`.
  if (unkeyed) {
    entries.push_back(TableEntry{"[any]", simple("any")});
  } else if (bracket_key) {
    std::optional<AnnotationType> joined;
    // Entries with plain names join in too: `{["a"] = 1, b = "x"}` gives `[string]` as `any`. Nil
    // values are passed over, so `{["a"] = 1, b = nil}` gives `number`, and with nothing but nil
    // values no entry is added.
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (!not_nil[i]) continue;
      joined = joined ? join_literal_types(std::move(*joined), entries[i].typ) : entries[i].typ;
    }
    if (joined) entries.push_back(TableEntry{"[string]", std::move(*joined)});
  }
  return AnnotationType(ty::TableLiteral{std::move(entries)});
}

AnnotationType join_step(AnnotationType first, AnnotationType second);

// Pairs entries by key, as a search of the second's remaining entries would: with unique keys in
// the second, through an index; with repeated keys, by the search itself (its removal order
// decides which of the repeats pairs).
std::optional<std::vector<TableEntry>> pair_entries(std::vector<TableEntry>& a, std::vector<TableEntry>& b) {
  std::vector<TableEntry> out;
  out.reserve(a.size());
  // The keys are views into the strings of `b`, so those must stay in place while the index is in
  // use; the indexed branch moves out only the types.
  std::unordered_map<std::string_view, std::size_t> index;
  index.reserve(b.size());
  bool unique = true;
  for (std::size_t i = 0; i < b.size() && unique; ++i) unique = index.emplace(b[i].key, i).second;
  if (unique) {
    std::vector<bool> used(b.size(), false);
    for (TableEntry& entry : a) {
      auto it = index.find(entry.key);
      // A key repeated in `a` fails here on its second turn, as its one partner is taken. The
      // caller has checked that both lists are equally long, so when each entry of `a` finds its
      // own partner, none of `b` is left over.
      if (it == index.end() || used[it->second]) return std::nullopt;
      used[it->second] = true;
      out.push_back(TableEntry{entry.key, join_step(std::move(entry.typ), std::move(b[it->second].typ))});
    }
    return out;
  }
  std::size_t remaining = b.size();
  for (TableEntry& entry : a) {
    std::size_t j = 0;
    while (j < remaining && b[j].key != entry.key) ++j;
    if (j == remaining) return std::nullopt;
    // Taken out before the slot is refilled below, which would overwrite it.
    AnnotationType partner = std::move(b[j].typ);
    --remaining;
    // The last remaining entry fills the gap, so repeats don't pair in written order: with keys x,
    // y, x, x in `b`, the first x of `a` takes the first entry, the fourth moves into its place,
    // and the next x takes that one before the third.
    if (j != remaining) b[j] = std::move(b[remaining]);
    out.push_back(TableEntry{entry.key, join_step(std::move(entry.typ), std::move(partner))});
  }
  return out;
}

// A differing count or key turns the whole table into `any`, but a differing type under a shared
// key affects just that entry: `{x = 1, y = "a"}` and `{x = 2, y = 3}` join to x as `number` and y
// as `any`. The result keeps the entry order of `first`.
AnnotationType join_step(AnnotationType first, AnnotationType second) {
  auto* a = first.as<ty::TableLiteral>();
  auto* b = second.as<ty::TableLiteral>();
  if (a && b) {
    if (a->entries.size() != b->entries.size()) return simple("any");
    auto paired = detail::deep_call([&] { return pair_entries(a->entries, b->entries); });
    if (!paired) return simple("any");
    return AnnotationType(ty::TableLiteral{std::move(*paired)});
  }
  if (first == second) return first;
  return simple("any");
}

}  // namespace

// The comment test is made once, on the outermost constructor, and its answer holds for the nested
// ones.
std::optional<AnnotationType> table_constructor_literal_type(const SyntaxNode& table_constructor) {
  return constructor_type(table_constructor, 0, comments_near(table_constructor));
}

AnnotationType join_literal_types(AnnotationType first, AnnotationType second) {
  return join_step(std::move(first), std::move(second));
}

std::optional<AnnotationType> literal_annotation_type(const std::optional<AstExpr>& value,
                                                      const ParamTypes& param_types, BindingOrigin origin) {
  if (!value) return simple("any");
  SyntaxNode n = value->node();
  switch (value->kind()) {
    case AstExpr::Kind::Unary:
      return simple(signed_number_literal_text(*value) ? "number" : "any");
    case AstExpr::Kind::Binary:
    case AstExpr::Kind::Grouped:
    case AstExpr::Kind::VarArgs:
      return simple("any");
    case AstExpr::Kind::Var: {
      if (param_types.empty()) return simple("any");
      std::vector<std::string> path = n.static_path();
      // A longer path such as `cfg.size` reads a field of the parameter, whose type the map
      // doesn't give, so it ends as `any`.
      if (path.size() == 1) {
        if (auto it = param_types.find(path[0]); it != param_types.end()) return it->second;
      }
      return simple("any");
    }
    case AstExpr::Kind::Literal:
      if (n.is_nil_literal()) {
        if (origin == BindingOrigin::Setmetatable) return simple("any");
        return std::nullopt;
      }
      if (n.has_child_of_kind(SyntaxKind::Number)) return simple("number");
      if (n.has_child_of_kind(SyntaxKind::String)) return simple("string");
      if (n.bool_literal_value()) return simple("boolean");
      return simple("any");
    case AstExpr::Kind::FunctionDefinition:
      if (origin == BindingOrigin::SelfParameter) return std::nullopt;
      return simple("any");
    case AstExpr::Kind::Call:
      if (has_call_outside_value_lists(n)) return simple("any");
      return std::nullopt;
    case AstExpr::Kind::TableConstructor:
      // An empty result here means no keyed field, which still shows that the value is a table.
      if (auto t = table_constructor_literal_type(n)) return t;
      return simple("table");
  }
  return std::nullopt;
}

}  // namespace orvane::engine::annotations
