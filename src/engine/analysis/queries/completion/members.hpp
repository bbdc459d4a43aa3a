// Completion of the members after "." or ":": the fields of the receiver's table, its
// extra fields and parents, and the fields of table shapes in its type.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/queries/completion/completion_item.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::queries {

// `member_start` is just past the separator; `prefix` is the member word typed so far, in
// lower case. None when no receiver table is found; empty when nothing passes.
std::optional<std::vector<CompletionItem>> complete_members(const FileAnalysis& file, const syntax::SyntaxTree& tree,
                                                            std::string_view source, TextSize member_start,
                                                            std::string_view prefix, bool call_snippets_allowed);

// The tables that stand for the code around the receiver, for private and protected fields.
struct MemberAccess {
  std::optional<TableIndex> enclosing_method_class;
  std::optional<TableIndex> receiver_class;
  // The class named by the receiver's text.
  std::optional<TableIndex> class_name_hit;
};

// A field and the table whose field map holds it.
struct MemberCandidate {
  std::string_view name;
  const FieldInfo* field = nullptr;
  TableIndex owner;
};

// The item for one field of the receiver; none when its visibility, the prefix or (after
// ":") its type rules it out.
std::optional<CompletionItem> member_completion_item(const MemberCandidate& candidate, const FileAnalysis& file,
                                                     const MemberAccess& access, std::string_view prefix,
                                                     bool is_method, bool call_snippets_allowed,
                                                     TextSize member_start);

}  // namespace orvane::engine::analysis::queries
