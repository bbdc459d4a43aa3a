// Members of declared tables: constructor fields, enum-builder arguments, class comments above nodes.
#include "engine/annotations/table_members.hpp"

#include <unordered_set>

#include "engine/annotations/deep_call.hpp"
#include "engine/annotations/doc_comments.hpp"
#include "engine/annotations/text_scan.hpp"
#include "syntax/ast.hpp"
#include "syntax/significant_tokens.hpp"

namespace orvane::engine::annotations {

using syntax::SyntaxKind;
using syntax::SyntaxNode;

// Looks back from the newline over whitespace only. Another newline, or the start of the file,
// means the line it ends is blank; any other token, a comment included, means it is not.
bool closes_blank_line(const syntax::TokenTable& tokens, std::size_t newline) {
  std::size_t i = newline;
  while (i > 0) {
    --i;
    if (tokens[i].kind == SyntaxKind::Whitespace) continue;
    return tokens[i].kind == SyntaxKind::Newline;
  }
  return true;
}

namespace {

// Gives text only for a number or string literal or a minus directly before a number literal, so
// `-5` gives "-5". A minus before anything else, such as a name or a second minus, gives none.
std::optional<std::string> value_text(const syntax::AstExpr& v) {
  SyntaxNode n = v.node();
  if (v.kind() == syntax::AstExpr::Kind::Literal) {
    if (auto num = n.number_literal_text()) return num;
    if (auto str = n.string_literal_text()) return str;
    return std::nullopt;
  }
  if (v.kind() == syntax::AstExpr::Kind::Unary && n.unary_operator() == syntax::Operator::Sub) {
    auto inner = n.first_child_expression();
    if (inner && inner->kind() == syntax::AstExpr::Kind::Literal) {
      if (auto num = inner->node().number_literal_text()) return "-" + *num;
    }
  }
  return std::nullopt;
}

// Builds a tree of the named keys: `{a = 1, b = {c = 2}}` gives a, and b with the child c. Fields
// of other kinds are left out together with any table they hold.
std::vector<TableKey> keys_of(const SyntaxNode& ctor) {
  const std::vector<SyntaxNode> fields = ctor.table_fields();
  std::vector<TableKey> out;
  // Sized once: doubling a list of big literals' keys copies it repeatedly and overshoots.
  out.reserve(fields.size());
  for (const SyntaxNode& field : fields) {
    syntax::FieldParts parts = syntax::Field::parts(field);
    if (parts.kind != syntax::FieldParts::Kind::Named) continue;
    TableKey key;
    key.name = std::move(parts.key);
    // A key without a name token keeps its place in the tree with the empty range 0 to 0.
    key.range = first_name_range(field).value_or(syntax::TextRange{0, 0});
    if (parts.value && parts.value->kind() == syntax::AstExpr::Kind::TableConstructor) {
      SyntaxNode inner = parts.value->node();
      // Nesting depth is set by the source text, so each level of the recursion goes through
      // `deep_call` rather than straight into `keys_of`.
      key.children = detail::deep_call([&] { return keys_of(inner); });
    }
    out.push_back(std::move(key));
  }
  return out;
}

}  // namespace

// Looks only at the field's direct children, so a name deeper inside the value expression is not
// taken for the key.
std::optional<syntax::TextRange> first_name_range(const SyntaxNode& field) {
  for (syntax::SyntaxElement e : field.children()) {
    if (e.is_token() && e.kind() == SyntaxKind::Name) return e.as_token().text_range();
  }
  return std::nullopt;
}

std::optional<std::pair<std::string, syntax::TextSize>> class_name_above_node(const SyntaxNode& node) {
  // The first token by one path down the tree.
  const std::optional<syntax::TokenSpan> span = syntax::subtree_token_span(node);
  // A node without tokens has no position to search upwards from.
  if (!span) return std::nullopt;
  return class_name_above_token(node.tree(), span->first);
}

// Walks back from the token before `first_token` and returns the nearest class comment's name with
// that comment's start offset. Whitespace, commas and single newlines are passed; any other code
// token ends the search, so a class comment above an earlier field's code is not picked up.
std::optional<std::pair<std::string, syntax::TextSize>> class_name_above_token(const syntax::SyntaxTree& tree,
                                                                               std::uint32_t first_token) {
  const auto& tokens = tree.tokens();
  std::string_view source = tree.source();
  for (std::size_t i = first_token; i-- > 0;) {
    const syntax::TokenData& t = tokens[i];
    switch (t.kind) {
      case SyntaxKind::Whitespace:
      case SyntaxKind::Comma:
        continue;
      case SyntaxKind::Newline:
        // A blank line detaches a comment from the node below it, so the search ends there.
        if (i == 0 || closes_blank_line(tokens, i)) return std::nullopt;
        continue;
      case SyntaxKind::Comment: {
        std::string_view text = source.substr(t.start, t.end - t.start);
        std::string_view rest;
        if (text::starts_with(text, "---@class ")) {
          rest = text.substr(10);
        } else if (text::starts_with(text, "--- @class ")) {
          rest = text.substr(11);
        } else {
          // Other comments do not end the search, so lines such as `---@field` may stand between
          // the class line and the node.
          continue;
        }
        rest = text::trim(rest);
        // The name ends at a space, parenthesis, angle bracket or colon: `---@class Foo: Bar`
        // gives "Foo". With none of these the search returns `npos`, and the minimum takes the
        // whole rest.
        std::string_view name = rest.substr(0, std::min(rest.size(), rest.find_first_of(" (<:")));
        if (name.empty()) return std::nullopt;
        return std::make_pair(std::string(name), t.start);
      }
      default:
        return std::nullopt;
    }
  }
  return std::nullopt;
}

// Adds the constructor's named fields to the declaration, leaving members it already has
// untouched. Results are gathered in local lists and written to `d` at the end, so a constructor
// that adds nothing changes nothing.
void scan_table_constructor_members(ClassDeclaration& d, const SyntaxNode& ctor) {
  std::unordered_set<std::string> existing;
  for (const FieldDoc& m : d.members) existing.insert(m.name);
  std::vector<FieldDoc> added;
  std::vector<std::pair<std::string, syntax::TextRange>> ranges;
  std::vector<std::pair<std::string, std::string>> values;
  std::unordered_set<std::string> annotated, functions, untyped;
  std::vector<std::string> inferred;
  for (const SyntaxNode& field : ctor.table_fields()) {
    syntax::FieldParts parts = syntax::Field::parts(field);
    if (parts.kind != syntax::FieldParts::Kind::Named) continue;
    const std::string& name = parts.key;
    if (existing.contains(name)) continue;
    std::optional<AnnotationType> typ;
    // The order sets the precedence: a class comment above the field, then a type comment on it,
    // then a cast comment on its value. Only when all three give nothing is the type read from the
    // value's syntax.
    if (auto above = class_name_above_node(field)) {
      typ = AnnotationType::simple(above->first);
    } else if (auto typed = annotation_type_of_comment(field)) {
      typ = std::move(typed);
    } else if (parts.value) {
      typ = as_cast_comment_type(parts.value->node());
    }
    // Must be taken before the switch below fills `typ`, or inferred types would count as
    // annotated.
    bool is_annotated = typ.has_value();
    if (!typ) {
      auto code = parts.value ? SyntacticType::of_expression(*parts.value) : SyntacticType::Undetermined;
      switch (code) {
        case SyntacticType::String: typ = AnnotationType::simple("string"); break;
        case SyntacticType::Number: typ = AnnotationType::simple("number"); break;
        case SyntacticType::Boolean: typ = AnnotationType::simple("boolean"); break;
        case SyntacticType::Function:
          typ = AnnotationType::simple("function");
          functions.insert(name);
          break;
        case SyntacticType::Table: typ = AnnotationType::simple("table"); break;
        // This continues the field loop, not just the switch: an unannotated nil value makes no
        // member at all, while one with a declared type never gets here.
        case SyntacticType::Nil: continue;
        // A missing value or one whose type cannot be told from syntax still becomes a member,
        // typed any and recorded as untyped.
        default:
          typ = AnnotationType::simple("any");
          untyped.insert(name);
          break;
      }
      if (code == SyntacticType::String || code == SyntacticType::Number) {
        // Either code implies that a value exists, so the dereference holds. The value may be a
        // longer expression and not a literal, in which case no text is stored.
        if (auto v = value_text(*parts.value)) values.emplace_back(name, std::move(*v));
      }
    }
    if (is_annotated) {
      annotated.insert(name);
    } else if (!annotated.contains(name)) {
      inferred.push_back(name);
    }
    if (auto range = first_name_range(field)) ranges.emplace_back(name, *range);
    added.push_back({name, std::move(*typ), VISIBILITY_PUBLIC});
  }
  if (added.empty()) return;
  d.members.insert(d.members.end(), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
  for (auto& [k, r] : ranges) d.member_ranges[k] = r;
  for (auto& [k, v] : values) d.member_values[k] = std::move(v);
  d.annotated_members.insert(annotated.begin(), annotated.end());
  d.function_members.insert(functions.begin(), functions.end());
  d.untyped_members.insert(untyped.begin(), untyped.end());
  d.inferred_members.insert(inferred.begin(), inferred.end());
}

// The caller must make sure `constructor_call` is set, since it is read without a check. It is
// moved out and reset, so the same call cannot be applied twice.
void detail::apply_enum_builder_call(ClassDeclaration& d) {
  ConstructorCall call = std::move(*d.constructor_call);
  d.constructor_call.reset();
  std::unordered_set<std::string> existing;
  for (const FieldDoc& m : d.members) existing.insert(m.name);
  std::unordered_set<std::string> made;
  for (std::size_t i = 0; i < call.arguments.size(); ++i) {
    const CallArgument& arg = call.arguments[i];
    // A skipped argument still uses up its position. With B already declared, the arguments A, B,
    // C add A = 1 and C = 3.
    if (existing.contains(arg.text)) continue;
    // A repeated argument adds one member only, but the two lines below run again, so its number
    // and range come from the last occurrence.
    if (made.insert(arg.text).second) d.members.push_back({arg.text, AnnotationType::simple("number"), VISIBILITY_PUBLIC});
    d.member_values[arg.text] = std::to_string(i + 1);
    d.member_ranges[arg.text] = arg.range;
  }
}

// Copies ranges only for names `dest` has none for, so its own always win. Each copied range is
// stored with the file it belongs to.
void merge_member_ranges(ClassDeclaration& dest, const ClassDeclaration& src) {
  for (const auto& [site_name, range] : src.member_ranges) {
    if (dest.member_ranges.contains(site_name)) continue;
    const std::string name(site_name);
    const std::filesystem::path* origin = nullptr;
    // The member's own origin goes before that of the whole declaration, since members merged in
    // earlier may come from another file.
    if (auto it = src.member_origins.find(name); it != src.member_origins.end()) {
      origin = &it->second;
    } else if (src.origin) {
      origin = &*src.origin;
    }
    // With neither origin known, the range could not be tied to a file, so it is left out.
    if (!origin) continue;
    dest.member_ranges[name] = range;
    dest.member_origins[name] = *origin;
  }
}

std::vector<TableKey> table_constructor_keys(const SyntaxNode& ctor) { return keys_of(ctor); }

}  // namespace orvane::engine::annotations
