// The per-file IR build: context set-up from the options, the two prescans (the second
// with the capture pre-pass), the walk and the post-walk passes.
#include "engine/analysis/ir/build_ir.hpp"

#include <utility>

#include "core/sip_hash.hpp"
#include "engine/analysis/annotation_prescan.hpp"
#include "engine/analysis/ir/captured_locals.hpp"
#include "engine/analysis/ir/definition_prescan.hpp"
#include "engine/analysis/ir/post_walk.hpp"

namespace orvane::engine::analysis::ir {

// Forwards with default-constructed hooks: the walk pointer is null, so `default_walk_steps()`
// runs, and null services leave the ones the new context came with.
AnalysisContext build_ir(std::shared_ptr<const syntax::SyntaxTree> tree, StoreRef store, AnalysisOptions options) {
  return build_ir(std::move(tree), std::move(store), std::move(options), IrBuildHooks{});
}

AnalysisContext build_ir(std::shared_ptr<const syntax::SyntaxTree> tree, StoreRef store, AnalysisOptions options,
                         const IrBuildHooks& hooks) {
  // Hashed before the next line moves `tree` away, since the text can't be read through it
  // afterwards; a null tree gives key 0.
  const std::uint64_t text_key = tree ? core::hash_bytes_sip13(tree->source()) : 0;
  AnalysisContext ctx = new_context(std::move(store), std::move(tree));
  ctx.addon_table = options.addon_namespace;
  ctx.read_globals = std::move(options.read_globals);
  ctx.write_globals = std::move(options.write_globals);
  ctx.addon_name = std::move(options.addon_name);
  // Without a file path, `current_path` and `file_kind` keep the values the new context gave them.
  if (options.file_path) {
    ctx.current_path = std::move(options.file_path->path);
    ctx.ir_state.file_kind = options.file_path->reserved_flag;
  }
  ctx.frame_xml = options.framexml;
  ctx.allow_slash_commands = options.allow_slash_commands;
  ctx.allow_binding_globals = options.allow_binding_globals;
  ctx.ir_state.backward_param_types = options.backward_param_types;
  ctx.ir_state.correlated_return_overloads = options.correlated_return_overloads;
  ctx.implicit_protected_prefix = options.implicit_protected_prefix;
  ctx.file_flavors = options.file_flavors;
  ctx.configured_flavors = options.flavors;
  ctx.resolve.dependency_files = ResolveResult::DependencySet(0, DependencyFileHash{text_key, 0});
  ctx.ir_state.narrowing_hooks = hooks.narrowing;
  ctx.ir_state.resolve_deferred = hooks.resolve_deferred;
  ctx.ir_state.field_is_unknown = hooks.field_is_unknown;
  // Guarded, unlike the hooks around it: a plain assignment would replace the context's own
  // services with null when the caller passes none.
  if (hooks.services) ctx.services = hooks.services;
  ctx.resolve_state.hooks = hooks.resolve_hooks;

  prescan_annotations(ctx);
  // The second prescan returns the captures that the walk takes over by move, so it must run
  // before the walk, and `captured` holds nothing to rely on after it. The post-walk passes work
  // on the context as the walk left it.
  CaptureResult captured = prescan_definitions_with_captures(ctx);
  walk_statements(ctx, hooks.walk ? *hooks.walk : default_walk_steps(), std::move(captured));
  run_post_walk_passes(ctx);
  // Nothing writes the name offsets after the walk: sort them once for the readers.
  ctx.name_versions.seal();
  ctx.name_offset_versions.seal();
  return ctx;
}

}  // namespace orvane::engine::analysis::ir
