// The payload of each plug-in object kind and the rule by which it resolves against its run's
// snapshot; the run-ended check always comes first.
#pragma once

#include <lua.hpp>

#include <cstdint>
#include <memory>

#include "engine/analysis/ir_result.hpp"
#include "server/plugins/bridge/plugin_run.hpp"
#include "server/plugins/query/plugin_snapshot.hpp"

namespace orvane::server::plugins::bridge {

namespace model = engine::analysis::model;

inline constexpr const char* kRefersToNothingMessage = "plugin object refers to nothing";

using RunRef = std::shared_ptr<PluginRun>;

struct FileContextHandle {
  RunRef run;
};
struct VariableHandle {
  RunRef run;
  std::uint64_t symbol = 0;
};
struct InitializerHandle {
  RunRef run;
  std::uint64_t expr = 0;
};
struct MethodCallHandle {
  RunRef run;
  std::uint64_t call = 0;
};
struct MethodDefHandle {
  RunRef run;
  std::uint64_t write = 0;
};
enum class FieldAccessSource : std::uint8_t { read = 0, write = 1 };
struct FieldAccessHandle {
  FieldAccessSource source = FieldAccessSource::read;
  std::uint64_t position = 0;
  RunRef run;
};
struct ParamHandle {
  RunRef run;
  std::uint64_t function = 0;
  std::uint64_t position = 0;
};

// The snapshot of a live run; raises the run-ended error in plug-in code otherwise.
SnapshotRef upgrade_or_raise(lua_State* L, const PluginRun& run);
[[noreturn]] void raise_refers_to_nothing(lua_State* L);

// The resolution rules: null when the handle refers to nothing.
struct ResolvedVariable {
  const model::Symbol* symbol;
  const std::string* name;
};
ResolvedVariable resolve_variable(const query::PluginSnapshot& snapshot, std::uint64_t symbol) noexcept;

struct ResolvedMethodDef {
  const engine::analysis::FieldWrite* write;
  const model::Expr::FunctionLiteral* literal;
};
ResolvedMethodDef resolve_method_def(const query::PluginSnapshot& snapshot, std::uint64_t write) noexcept;

struct ResolvedMethodCall {
  const model::Expr::Call* call;
  const model::Expr::FieldAccess* callee;
};
ResolvedMethodCall resolve_method_call(const query::PluginSnapshot& snapshot, std::uint64_t call) noexcept;

// The field name and range of a read (an Expr::FieldAccess) or a write (a FieldWrite).
struct ResolvedFieldAccess {
  const std::string* name;
  model::TextRange range;
};
ResolvedFieldAccess resolve_field_access(const query::PluginSnapshot& snapshot, FieldAccessSource source,
                                         std::uint64_t position) noexcept;

}  // namespace orvane::server::plugins::bridge
