// Fields assigned from mixin-building calls, as the IR build records them, and the
// closing step that types them from the call's argument tables.
#pragma once

#include <string>
#include <vector>

#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::resolve {

// `receiver_name.field_name = call(args...)` where the call builds a table from its arguments.
struct MixinFieldRecord {
  std::string receiver_name;
  std::string field_name;
  std::vector<ExprId> args;
  ScopeIndex scope;
  ExprId call_expr;
  friend bool operator==(const MixinFieldRecord&, const MixinFieldRecord&) = default;
};

// Each recorded field becomes the intersection of its type with the argument tables;
// the readers of changed fields are invalidated and the fields listed in mixin_typed_fields.
void apply_mixin_records(AnalysisContext& ctx, std::vector<MixinFieldRecord> records);

}  // namespace orvane::engine::analysis::resolve
