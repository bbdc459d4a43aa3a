// The file-local tables that stand for shared class tables, in creation order.
#include <algorithm>

#include "engine/analysis/resolve/field_types.hpp"

namespace orvane::engine::analysis::resolve {

void note_class_override(AnalysisContext& ctx, TableIndex shared, TableIndex local) {
  if (!shared.is_global() || local.is_global()) return;
  auto& list = ctx.resolve.class_overrides[shared];
  if (std::find(list.begin(), list.end(), local) == list.end()) list.push_back(local);
}

}  // namespace orvane::engine::analysis::resolve
