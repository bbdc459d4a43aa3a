// Lowering of function literals and table constructors.
#include "engine/analysis/ir/lower_constructors.hpp"

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/analysis/expr_queries.hpp"
#include "engine/analysis/ir/file_tags.hpp"
#include "engine/analysis/ir/function_annotations.hpp"
#include "engine/analysis/ir/function_definition.hpp"
#include "engine/analysis/ir/lowering.hpp"
#include "engine/analysis/ir/node_comments.hpp"
#include "engine/analysis/ir/table_merging.hpp"
#include "engine/annotations/doc_comments.hpp"
#include "engine/annotations/table_members.hpp"

namespace orvane::engine::analysis::ir {

using core::TypeKind;
using core::ValueType;
using syntax::AstExpr;
using syntax::FieldPartViews;
using syntax::FieldParts;
using syntax::SyntaxKind;
using syntax::SyntaxNode;

SyntaxNode function_literal_anchor(const SyntaxNode& node) {
  const std::optional<SyntaxNode> parent = node.parent();
  if (!parent) return node;
  switch (parent->kind()) {
    case SyntaxKind::Field: return *parent;
    case SyntaxKind::BinaryExpression: {
      SyntaxNode current = *parent;
      for (;;) {
        const std::optional<SyntaxNode> up = current.parent();
        if (!up) return node;
        if (up->kind() == SyntaxKind::BinaryExpression) {
          current = *up;
          continue;
        }
        if (up->kind() == SyntaxKind::Field) return *up;
        if (up->kind() == SyntaxKind::ExpressionList) {
          const std::optional<SyntaxNode> statement = up->parent();
          if (statement && (statement->kind() == SyntaxKind::AssignStatement ||
                            statement->kind() == SyntaxKind::LocalAssignStatement))
            return *statement;
        }
        return node;
      }
    }
    case SyntaxKind::ArgumentList: {
      const std::optional<SyntaxNode> call = parent->parent();
      if (!call || (call->kind() != SyntaxKind::FunctionCall && call->kind() != SyntaxKind::MethodCall)) return node;
      const std::optional<SyntaxNode> holder = call->parent();
      if (!holder || holder->kind() != SyntaxKind::Block) return node;
      std::size_t functions = 0;
      // Only a FunctionDefinition node is a function literal: the kinds tell, and no other
      // argument is read.
      for (syntax::SyntaxElement e : parent->children())
        if (e.is_node() && e.kind() == SyntaxKind::FunctionDefinition) ++functions;
      return functions == 1 ? *call : node;
    }
    default: return node;
  }
}

ExprId lower_function_literal(AnalysisContext& ctx, SyntaxNode node, ScopeIndex scope) {
  const ScopeIndex body = lower_function_definition(ctx, node, scope, false);
  const FunctionIndex function(ctx.functions.size() - 1);
  apply_function_annotations(ctx, function, function_literal_anchor(node), std::nullopt);
  const ExprId id = ctx.push_expr(Expr::FunctionLiteral{function});
  if (const std::optional<SyntaxNode> block = node.block()) ctx.pending_bodies.push_back(PendingBody{body, block->index(), function});
  return id;
}

namespace {

// The plain kind (nil, boolean, number, string) of a constant; none for anything else.
std::optional<TypeKind> plain_kind(const AnalysisContext& ctx, ExprId id) {
  const auto* constant = ctx.expr(id).as<Expr::Constant>();
  if (!constant) return std::nullopt;
  switch (constant->type.kind()) {
    case TypeKind::Nil:
    case TypeKind::Boolean:
    case TypeKind::Number:
    case TypeKind::String: return constant->type.kind();
    default: return std::nullopt;
  }
}

ValueType plain_type(TypeKind kind) {
  switch (kind) {
    case TypeKind::Nil: return ValueType::nil();
    case TypeKind::Boolean: return ValueType::boolean();
    case TypeKind::Number: return ValueType::number();
    default: return ValueType::string();
  }
}

// The distinct plain kinds of a table's keys or values in first-seen order: at most
// four, so no list until two or more are joined.
class PlainKinds {
 public:
  void add(TypeKind kind) {
    for (std::size_t i = 0; i < count_; ++i)
      if (kinds_[i] == kind) return;
    kinds_[count_++] = kind;
  }
  ValueType joined() const {
    if (count_ == 1) return plain_type(kinds_[0]);
    std::vector<ValueType> types;
    types.reserve(count_);
    for (std::size_t i = 0; i < count_; ++i) types.push_back(plain_type(kinds_[i]));
    return ValueType::union_of(std::move(types));
  }

 private:
  std::array<TypeKind, 4> kinds_{};
  std::size_t count_ = 0;
};

std::uint8_t visibility_of(const AnalysisContext& ctx, std::string_view name) {
  return ctx.implicit_protected_prefix && !name.empty() && name[0] == '_' ? VISIBILITY_PROTECTED : VISIBILITY_PUBLIC;
}

// The name is a view of the tree's text.
struct NamedEntry {
  std::string_view name;
  ExprId value;
};

// Working lists of the constructors being lowered, nested ones included: each
// constructor appends above the length it found and cuts the list back to it when
// done, so a table grows no lists of its own. Indices only: a nested constructor
// may move the elements.
struct ConstructorScratch {
  std::vector<ExprId> positional;
  std::vector<NamedEntry> named;
  std::vector<TableEntryPair> pairs;
};
ConstructorScratch& constructor_scratch() {
  thread_local ConstructorScratch scratch;
  return scratch;
}

template <class T>
class ScratchTail {
 public:
  explicit ScratchTail(std::vector<T>& list) : list_(list), base_(list.size()) {}
  ScratchTail(const ScratchTail&) = delete;
  ScratchTail& operator=(const ScratchTail&) = delete;
  ~ScratchTail() { list_.erase(list_.begin() + static_cast<std::ptrdiff_t>(base_), list_.end()); }
  std::size_t size() const { return list_.size() - base_; }
  T& operator[](std::size_t i) { return list_[base_ + i]; }
  void push_back(T item) { list_.push_back(std::move(item)); }
  auto begin() const { return list_.begin() + static_cast<std::ptrdiff_t>(base_); }
  auto end() const { return list_.end(); }

 private:
  std::vector<T>& list_;
  std::size_t base_;
};

// `name = value`: the value (or the class constant it stands for), its declared type
// and its boolean widening, written into the key's fresh entry of the constructor's own
// map (no other lowering reads that map), so the record is not moved in afterwards.
// `type_comments` is whether the field's tree may hold a `@type` comment at all.
void lower_named_field(AnalysisContext& ctx, FieldInfo& info, const SyntaxNode& field, std::string_view name,
                       const AstExpr& value_node, ScopeIndex scope, bool type_comments) {
  info.value_expr = lower_value(ctx, value_node, scope);
  info.visibility = visibility_of(ctx, name);
  info.name_range = node_range_in_line(field);

  if (!ctx.class_declaration_offsets.empty()) {
    if (auto comment = annotations::class_name_above_node(field)) {
      auto it = ctx.class_declaration_offsets.find(comment->second);
      if (it != ctx.class_declaration_offsets.end() && !it->second.is_global()) {
        const TableIndex class_table = it->second;
        if (auto table = expr_table_id(ctx, info.value_expr, false); table && !table->is_global() && *table != class_table)
          merge_table_fields_into(ctx, class_table, *table);
        info.value_expr = ctx.push_expr(Expr::Constant{ValueType::table(class_table)});
      }
    }
  }

  std::optional<annotations::AnnotationType> declared;
  if (type_comments) {
    declared = annotations::annotation_type_of_comment(field);
    if (!declared && value_node.kind() == AstExpr::Kind::TableConstructor)
      declared = find_child_annotation_nodes(value_node.node());
  }
  if (declared) {
    info.optional = declared->kind() == annotations::AnnotationKind::NonNil;
    info.ty = lower_declared_annotation(ctx, *declared);
    if (info.ty) info.signature_text = declared->to_text();
    info.annotation = std::move(declared);
  }

  if (!info.ty) {
    const auto* constant = ctx.expr(info.value_expr).as<Expr::Constant>();
    if (constant && constant->type.is(TypeKind::Boolean)) {
      if (std::optional<bool> literal = constant->type.boolean_value();
          literal && !inline_cast_of(ctx, value_node.node())) {
        info.value_expr = ctx.push_expr(Expr::Constant{ValueType::boolean()});
        ctx.boolean_values.insert_or_assign(info.value_expr, *literal);
      }
    }
  }
}

// Past this many children (fields, separators, braces) a constructor may have more
// keys than its map scans.
constexpr std::size_t BIG_CONSTRUCTOR_CHILDREN = 32;

// Runs a few fields ahead of a big constructor's lowering and asks the cache for the
// index slot of each `name = value` key: with a hundred thousand keys the slots leave
// the caches, and each insert's probe would wait on memory. A hint only: it reads a
// field's first child, a Name token in that form, or after a `[` a quoted string
// without escapes, whose text is its key; the lowering reads the rest.
class KeySlotPrefetch {
  static constexpr std::size_t DISTANCE = 16;

 public:
  explicit KeySlotPrefetch(const SyntaxNode& node) : next_(node.children().begin()), end_(node.children().end()) {}
  // Once per field lowered; the first call moves the lead to its distance.
  void step(const FieldMap& fields) {
    for (std::size_t moves = started_ ? 1 : DISTANCE + 1; moves > 0 && next_ != end_; ++next_) {
      const syntax::SyntaxElement element = *next_;
      if (!element.is_node() || element.kind() != SyntaxKind::Field) continue;
      --moves;
      const syntax::ChildRange children = element.as_node().children();
      if (children.empty()) continue;
      const syntax::SyntaxElement first = children[0];
      if (!first.is_token()) continue;
      if (first.kind() == SyntaxKind::Name) {
        fields.prefetch(FieldMap::key_hash(first.as_token().text()));
      } else if (first.kind() == SyntaxKind::LeftSquareBracket && children.size() > 1 && children[1].is_node()) {
        const syntax::ChildRange literal = children[1].as_node().children();
        if (literal.size() != 1 || !literal[0].is_token()) continue;
        const std::string_view text = literal[0].as_token().text();
        if (text.size() >= 2 && (text[0] == '"' || text[0] == '\'') && text.back() == text[0] &&
            text.find('\\') == std::string_view::npos)
          fields.prefetch(FieldMap::key_hash(text.substr(1, text.size() - 2)));
      }
    }
    started_ = true;
  }

 private:
  syntax::ChildRange::iterator next_;
  syntax::ChildRange::iterator end_;
  bool started_ = false;
};

}  // namespace

ExprId lower_table_constructor(AnalysisContext& ctx, SyntaxNode node, ScopeIndex scope) {
  FieldMap fields;
  ConstructorScratch& scratch = constructor_scratch();
  ScratchTail<ExprId> positional(scratch.positional);
  ScratchTail<NamedEntry> named(scratch.named);
  // Kept as one list of exactly its size: a big table's pairs would otherwise grow by
  // doubling and hold up to twice their memory.
  ScratchTail<TableEntryPair> pairs(scratch.pairs);
  bool string_keyed_pair = false;
  // Asked at the first named field only: every field is a node of the constructor's tree.
  std::optional<bool> type_comments;
  // A big constructor sizes its key index once, for every field (a bound on its keys):
  // growing by doubling re-hashes all keys each time. A small one never builds an index.
  const bool big = node.child_count() > BIG_CONSTRUCTOR_CHILDREN;
  if (big) {
    std::size_t field_count = 0;
    for (syntax::SyntaxElement element : node.children())
      field_count += element.is_node() && element.kind() == SyntaxKind::Field;
    fields.reserve(field_count);
  }
  KeySlotPrefetch prefetch(node);

  for (syntax::SyntaxElement element : node.children()) {
    if (!element.is_node() || element.kind() != SyntaxKind::Field) continue;
    if (big) prefetch.step(fields);
    const SyntaxNode field = element.as_node();
    const FieldPartViews parts = syntax::Field::part_views(field);
    if (parts.kind == FieldParts::Kind::Positional) {
      const ExprId value = lower_value(ctx, *parts.value, scope);
      positional.push_back(value);
    } else if (parts.kind == FieldParts::Kind::Named) {
      // A repeated key's entry starts over in its place, as the last write wins.
      FieldInfo& info = fields.insert_or_assign_default(parts.key);
      if (!type_comments) type_comments = type_comment_possible(ctx, node);
      lower_named_field(ctx, info, field, parts.key, *parts.value, scope, *type_comments);
      named.push_back(NamedEntry{parts.key, info.value_expr});
    } else if (parts.bracketed) {
      // Every expression child is lowered; a pair needs exactly two.
      std::array<ExprId, 2> lowered;
      std::size_t count = 0;
      TextRange key_range;
      for (syntax::SyntaxElement e : field.children()) {
        if (!e.is_node()) continue;
        const std::optional<AstExpr> expr = AstExpr::cast(e.as_node());
        if (!expr) continue;
        const ExprId id = lower_value(ctx, *expr, scope);
        if (count == 0) key_range = node_range_in_line(expr->node());
        if (count < lowered.size()) lowered[count] = id;
        ++count;
      }
      if (count == 0) continue;
      ctx.index_key_sites.push_back(ExprSite{lowered[0], key_range.start, key_range.end});
      if (count != 2) continue;
      if (auto key = ctx.string_values.find(lowered[0]); key != ctx.string_values.end()) {
        string_keyed_pair = true;
        // The first of a key's fields stays: one lookup decides and inserts.
        if (auto [info, fresh] = fields.try_emplace_default(key->second); fresh) {
          info->value_expr = lowered[1];
          info->visibility = visibility_of(ctx, key->second);
        }
      }
      pairs.push_back(TableEntryPair{lowered[0], lowered[1]});
    }
  }

  if (string_keyed_pair) {
    for (std::size_t i = 0; i < named.size(); ++i) {
      const ExprId key = ctx.push_expr(Expr::Constant{ValueType::string()});
      ctx.string_values.insert_or_assign(key, named[i].name);
      pairs.push_back(TableEntryPair{key, named[i].value});
    }
  }

  // Made in place once the values are lowered (their tables come first): a table
  // record is large, and moving one in costs more than filling it.
  const TableIndex id(ctx.tables.size());
  TableInfo& table = ctx.tables.emplace_back_default();
  if (pairs.size() != 0 || positional.size() != 0) {
    PlainKinds keys;
    PlainKinds values;
    bool plain = true;
    for (const TableEntryPair& pair : pairs) {
      const std::optional<TypeKind> k = plain_kind(ctx, pair.key);
      const std::optional<TypeKind> v = plain_kind(ctx, pair.value);
      if (!k || !v) {
        plain = false;
        break;
      }
      keys.add(*k);
      values.add(*v);
    }
    for (std::size_t i = 0; plain && i < positional.size(); ++i) {
      const std::optional<TypeKind> v = plain_kind(ctx, positional[i]);
      if (!v) {
        plain = false;
        break;
      }
      keys.add(TypeKind::Number);
      values.add(*v);
    }
    if (plain) {
      table.key_type = keys.joined();
      table.value_type = values.joined();
    }
  }
  const bool keep_entries = pairs.size() != 0 || (positional.size() != 0 && !table.key_type);
  table.items.assign(positional.begin(), positional.end());
  table.item_count = pairs.size();
  table.count_b = fields.size();
  table.fields = std::move(fields);

  if (keep_entries) ctx.table_entries.insert_or_assign(id, std::vector<TableEntryPair>(pairs.begin(), pairs.end()));
  ctx.table_constructor_ranges.insert_or_assign(node_range_in_line(node), id);
  return ctx.push_expr(Expr::TableConstructor{id});
}

}  // namespace orvane::engine::analysis::ir
