// The IR build of one parsed file: a fresh context over the store, the annotation
// and definition prescans, the statement walk and the post-walk passes. It never
// fails on user input; a broken invariant stops it with an InvariantError.
#pragma once

#include <memory>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/ir/analysis_options.hpp"
#include "engine/analysis/ir/narrowing_hooks.hpp"
#include "engine/analysis/ir/walk.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::ir {

// What a caller plugs in; each absent part takes the build's own.
struct IrBuildHooks {
  std::shared_ptr<const NarrowingHooks> narrowing{};
  const WalkSteps* walk = nullptr;
  DeferredFieldResolver resolve_deferred{};
  std::function<bool(const FieldInfo&, const PreResolvedGlobals&)> field_is_unknown{};
  // Installed before the prescans, since lowering may already ask for types.
  std::shared_ptr<const AnalysisServices> services{};
  std::shared_ptr<const resolve::ResolveHooks> resolve_hooks{};
};

AnalysisContext build_ir(std::shared_ptr<const syntax::SyntaxTree> tree, StoreRef store, AnalysisOptions options);
AnalysisContext build_ir(std::shared_ptr<const syntax::SyntaxTree> tree, StoreRef store, AnalysisOptions options,
                         const IrBuildHooks& hooks);

}  // namespace orvane::engine::analysis::ir
