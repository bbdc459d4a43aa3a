// The two scan-and-build passes and the inference rows between them.
#include "stub_gen/orchestrate/two_passes.hpp"

#include <memory>
#include <set>
#include <string>
#include <utility>

#include "platform/log.hpp"
#include "stub_gen/framexml/inference_collections.hpp"
#include "stub_gen/framexml/inferred_stubs.hpp"
#include "stub_gen/orchestrate/generated_files.hpp"
#include "stub_gen/orchestrate/regeneration_steps.hpp"
#include "stub_gen/orchestrate/run_endings.hpp"

namespace orvane::stub_gen {

namespace fs = std::filesystem;

// Pass 1 scans and builds the stubs as they are on disk. With a retail checkout, its store then
// feeds the return-type and runtime-field inference, whose results are written as two Lua files
// into the generated folder, and pass 2 scans and builds again with those files present.
// `override_paths` is filled by the first listing, gains the inferred returns file, and is read by
// both builds. The stems chosen by the first listing are kept, so the second scan leaves out the
// same vendor stems.
BothPasses scan_and_build_both_passes(RegenerationRun& run, StubTimer& timer) {
  const std::vector<fs::path> vendor_roots = vendor_roots_of(run);
  BothPasses out;
  PathSet& override_paths = out.override_paths;
  std::set<std::string> override_stems;
  platform::Result<std::vector<fs::path>> stub_files = list_stub_files(
      vendor_roots, run.generated_dir, run.overrides_dir, GENERATED_STUB_STEMS, override_paths, &override_stems);
  if (!stub_files.ok()) internal_error(stub_files.failure().message);
  timer.checkpoint(row_label(14));
  out.first_files = std::move(stub_files).value();
  const FlavorMap& flavor_map = run.data.flavor_map;
  StubPass& pass = out.pass;
  pass = scan_and_build_stub_pass(out.first_files, override_paths, flavor_map, 1, run.source_failures, timer);
  // Without the retail checkout the result is pass 1 as built, and `second_files` stays empty.
  if (!run.retail_cloned) return out;

  const RegenerationData& data = run.data;
  platform::log_info(STUB_GEN_ORCHESTRATE_LOG_TARGET, "Inferring FrameXML function return types via analysis engine...");
  platform::log_info(STUB_GEN_ORCHESTRATE_LOG_TARGET, "  {} FrameXML global function definitions to analyze",
                     data.framexml_global_functions.size());
  NameSet utility_table_names;
  for (const auto& [name, table] : data.utility_tables) utility_table_names.insert(name);
  // Pass 1's store, shared with the two analyses and freed when the second returns.
  engine::analysis::model::StoreRef store =
      std::make_shared<const engine::analysis::model::PreResolvedGlobals>(std::move(pass.store));
  InferredSignatures signatures = collect_framexml_global_functions(run.retail_checkout, store,
                                                                    data.framexml_global_functions, utility_table_names);
  platform::log_info(STUB_GEN_ORCHESTRATE_LOG_TARGET, "  Inferred return types for {} functions", signatures.size());
  timer.checkpoint(row_label(17));

  platform::log_info(STUB_GEN_ORCHESTRATE_LOG_TARGET, "Discovering runtime fields from wow-ui-source...");
  // This has to precede the next call: moving `store` away leaves it null, and the dereference
  // here would then fail.
  const ClassFieldSets onload_fields = filter_onload_fields(data.onload_map, *store);
  const ClassFieldSets engine_fields = collect_framexml_runtime_fields(run.retail_checkout, std::move(store));
  timer.checkpoint(row_label(18));

  const fs::path inferred_returns = run.generated_dir / "InferredReturns.lua";
  // Both inferred files must be on disk before the second scan, which finds generated files by
  // listing the folder.
  write_generated_stub(run.generated_dir, inferred_returns.filename().string(),
                       render_inferred_returns(signatures, {run.combined_dir, run.generated_dir}));
  // Of the two inferred files, only the returns file joins the override paths.
  override_paths.insert(inferred_returns);
  write_generated_stub(run.generated_dir, "InferredFields.lua", render_inferred_fields(engine_fields, onload_fields));
  platform::log_info(STUB_GEN_ORCHESTRATE_LOG_TARGET, "Re-scanning stubs with inferred returns (pass 2)...");
  // The shadowing check is not repeated here. Override files already in `override_paths` are
  // inserted again without effect, because it is a set.
  out.second_files =
      scan_paths_with_overrides(vendor_roots, run.generated_dir, run.overrides_dir, override_stems, override_paths);
  // Drops what is left of pass 1 first; otherwise it would stay in memory until the finished pass
  // 2 was assigned over it.
  pass = StubPass{};
  pass = scan_and_build_stub_pass(out.second_files, override_paths, flavor_map, 2, run.source_failures, timer);
  return out;
}

}  // namespace orvane::stub_gen
