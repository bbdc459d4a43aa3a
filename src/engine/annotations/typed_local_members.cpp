// Methods defined inside function bodies on class-typed locals, walked body by body.
#include "engine/annotations/typed_local_members.hpp"

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <utility>

#include "engine/annotations/function_record.hpp"
#include "engine/annotations/scan_syntax.hpp"
#include "engine/annotations/tree_walks.hpp"
#include "syntax/ast.hpp"
#include "syntax/significant_tokens.hpp"

namespace orvane::engine::annotations {

using syntax::Statement;
using syntax::SyntaxNode;

namespace {

// A level's class map, shared with the level it came from until the level changes it: most
// bodies declare no class and hide nothing, so deep nesting copies nothing.
class TypedLocalClasses {
 public:
  explicit TypedLocalClasses(std::shared_ptr<const AnnotatedClassNames> shared) : map_(std::move(shared)) {}

  const AnnotatedClassNames& map() const { return *map_; }
  std::shared_ptr<const AnnotatedClassNames> share() const { return map_; }

  void erase(std::string_view name) {
    if (map_->empty()) return;
    auto it = map_->find(name);
    if (it == map_->end()) return;
    writable().erase(std::string(name));
  }

  void assign(std::string name, std::string cls) {
    assigned_ = true;
    if (auto it = map_->find(name); it != map_->end() && it->second == cls) return;
    writable().insert_or_assign(std::move(name), std::move(cls));
  }

  // Some name was given a class here (the outer levels' map is kept for the others).
  bool assigned() const { return assigned_; }

 private:
  AnnotatedClassNames& writable() {
    if (!owned_) {
      owned_ = std::make_shared<AnnotatedClassNames>(*map_);
      map_ = owned_;
    }
    return *owned_;
  }

  std::shared_ptr<const AnnotatedClassNames> map_;
  std::shared_ptr<AnnotatedClassNames> owned_;  // set once this level has its own copy
  bool assigned_ = false;
};

// One block being walked: its statements, the next one to look at, and its class map. The
// statements are the frame's own, or the file's list the scan already holds.
struct TypedLocalFrame {
  std::vector<Statement> owned;
  std::span<const Statement> statements;
  std::size_t next = 0;
  std::shared_ptr<const AnnotatedClassNames> classes;
  bool nested = false;
  // This level or one around it maps a name the file's class map does not hold.
  bool maps_beyond_file = false;
};

bool any_function_statement(std::span<const Statement> statements) {
  return std::any_of(statements.begin(), statements.end(),
                     [](const Statement& s) { return s.kind() == Statement::Kind::FunctionDefinition; });
}

// The frame of a block, or none when the block holds no function statement.
std::optional<TypedLocalFrame> typed_local_open_block(const SyntaxNode& block,
                                                      std::shared_ptr<const AnnotatedClassNames> outer, bool nested,
                                                      bool outer_maps_beyond_file) {
  TypedLocalFrame frame;
  flatten_block_statements(frame.owned, block);
  frame.statements = frame.owned;  // the span follows the buffer when the frame moves
  if (!any_function_statement(frame.statements)) return std::nullopt;

  TypedLocalClasses classes(std::move(outer));
  // A local anywhere at this level hides the outer binding for the whole level.
  for (const Statement& s : frame.statements) {
    const bool local_function =
        s.kind() == Statement::Kind::FunctionDefinition && s.node().has_child_of_kind(syntax::SyntaxKind::LocalKeyword);
    if (s.kind() != Statement::Kind::LocalAssign && !local_function) continue;
    for_each_declared_local_name(s.node(), [&](std::string_view name) { classes.erase(name); });
  }
  for (auto& [name, cls] : scan_block_annotations(frame.owned)) classes.assign(name, cls);
  frame.classes = classes.share();
  frame.nested = nested;
  frame.maps_beyond_file = outer_maps_beyond_file || classes.assigned();
  return frame;
}

void walk_typed_local_frames(std::vector<TypedLocalFrame>& open,
                             const SharedPath& source_path,
                             std::vector<ExternalGlobal>& out, const TypedLocalBodyMarks* marks);

// The caller's map as the outermost level's, borrowed rather than copied: it outlives the walk,
// and a level that changes it makes its own copy first.
std::shared_ptr<const AnnotatedClassNames> borrowed_classes(const AnnotatedClassNames& classes) {
  return std::shared_ptr<const AnnotatedClassNames>(std::shared_ptr<const AnnotatedClassNames>(), &classes);
}

}  // namespace

void scan_typed_local_members(const SyntaxNode& block, const AnnotatedClassNames& classes, bool nested,
                              const SharedPath& source_path,
                              std::vector<ExternalGlobal>& out) {
  std::vector<TypedLocalFrame> open;
  if (auto frame = typed_local_open_block(block, borrowed_classes(classes), nested, true)) {
    open.push_back(std::move(*frame));
  }
  walk_typed_local_frames(open, source_path, out, nullptr);
}

void scan_file_typed_local_members(std::span<const Statement> statements, const AnnotatedClassNames& classes,
                                   const SharedPath& source_path,
                                   std::vector<ExternalGlobal>& out, const TypedLocalBodyMarks* marks) {
  if (!any_function_statement(statements)) return;
  // The root's map starts empty, so its hiding locals remove nothing: its map is the annotations.
  std::vector<TypedLocalFrame> open(1);
  open.back().statements = statements;
  open.back().classes = borrowed_classes(classes);
  walk_typed_local_frames(open, source_path, out, marks);
}

namespace {

// The tree's comment tokens by index, ascending, found on first use.
class CommentTokens {
 public:
  // Whether a comment token lies in the definition's run of tokens.
  bool any_in(const SyntaxNode& definition) {
    const std::optional<syntax::TokenSpan> span = syntax::subtree_token_span(definition);
    if (!span) return false;
    if (!found_) find(definition.tree());
    auto it = std::lower_bound(tokens_.begin(), tokens_.end(), span->first);
    return it != tokens_.end() && *it <= span->last;
  }

 private:
  void find(const syntax::SyntaxTree& tree) {
    found_ = true;
    const std::span<const syntax::SyntaxKind> kinds = tree.tokens().kinds();
    static_assert(sizeof(syntax::SyntaxKind) == 1);
    const auto* begin = reinterpret_cast<const unsigned char*>(kinds.data());
    const auto* end = begin + kinds.size();
    const int comment = static_cast<int>(syntax::SyntaxKind::Comment);
    for (const unsigned char* at = begin; at < end; ++at) {
      at = static_cast<const unsigned char*>(std::memchr(at, comment, static_cast<std::size_t>(end - at)));
      if (!at) break;
      tokens_.push_back(static_cast<std::uint32_t>(at - begin));
    }
  }

  std::vector<std::uint32_t> tokens_;
  bool found_ = false;
};

void walk_typed_local_frames(std::vector<TypedLocalFrame>& open,
                             const SharedPath& source_path,
                             std::vector<ExternalGlobal>& out, const TypedLocalBodyMarks* marks) {
  // Bodies nest as deep as the input does: an explicit stack of open blocks, no recursion.
  std::vector<std::string_view> path;
  CommentTokens comments;
  while (!open.empty()) {
    TypedLocalFrame& top = open.back();
    if (top.next == top.statements.size()) {
      open.pop_back();
      continue;
    }
    const Statement statement = top.statements[top.next++];
    if (statement.kind() != Statement::Kind::FunctionDefinition) continue;
    const SyntaxNode definition = statement.node();
    const AnnotatedClassNames& visible = *top.classes;
    const bool outer_maps_beyond_file = top.maps_beyond_file;
    if (top.nested && !visible.empty()) {
      if (std::optional<SyntaxNode> name = definition.first_var_child()) {
        path.clear();
        static_path_views(*name, path);
        if (path.size() >= 2) {
          if (auto it = visible.find(path.front()); it != visible.end()) {
            const bool method = name->is_method_syntax();
            ExternalGlobal record = function_declaration_record(definition, definition, method, source_path);
            record.name = it->second;
            std::vector<std::string> owner_path(path.begin() + 1, path.end() - 1);
            record.kind = global_kind::Method{std::move(owner_path), std::string(path.back()), method};
            out.push_back(std::move(record));
          }
        }
      }
    }
    if (marks) {
      // A body with no function definition inside has no function statement at any level.
      if (!marks->holds(definition.index(), TypedLocalBodyMarks::kHoldsFunction)) continue;
      // Without a comment the body and its levels declare no class, so they see at most the
      // names visible here; when those are all of the file's map and no definition inside
      // starts at one of the file's names, none can give a record.
      if (!outer_maps_beyond_file && !marks->holds(definition.index(), TypedLocalBodyMarks::kHoldsRooted) &&
          !comments.any_in(definition)) {
        continue;
      }
    }
    std::optional<SyntaxNode> body = definition.block();
    if (!body) continue;
    TypedLocalClasses inner(top.classes);
    if (!visible.empty()) {
      if (std::optional<SyntaxNode> parameters = definition.parameter_list()) {
        for_each_declared_local_name(*parameters, [&](std::string_view name) { inner.erase(name); });
      }
    }
    // `top` may move when the stack grows.
    if (auto frame = typed_local_open_block(*body, inner.share(), true, outer_maps_beyond_file)) {
      open.push_back(std::move(*frame));
    }
  }
}

}  // namespace

}  // namespace orvane::engine::annotations
