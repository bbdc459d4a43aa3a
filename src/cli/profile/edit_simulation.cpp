// The profile command's edit simulation: four measurements with fixed repetition counts, run
// under one failure guard.
#include "cli/profile/edit_simulation.hpp"

#include <memory>
#include <string>
#include <vector>

#include "cli/check_report.hpp"
#include "cli/profile/profile_layer.hpp"
#include "cli/profile/profile_report.hpp"
#include "engine/annotations/defclass_index.hpp"
#include "engine/annotations/file_scan.hpp"
#include "engine/annotations/global_scan.hpp"
#include "engine/annotations/scan_built_name.hpp"
#include "engine/annotations/scan_defclass.hpp"
#include "platform/guard.hpp"
#include "platform/log.hpp"
#include "syntax/parser.hpp"
#include "syntax/source_text.hpp"

namespace orvane::cli {

namespace {

namespace ann = engine::annotations;

// Each count is both the loop bound and the divisor of its average, so one constant must serve
// both places, and none may be zero.
constexpr int kClassScanRepetitions = 10;
constexpr int kGlobalScanRepetitions = 10;
constexpr int kLayerRepetitions = 3;
constexpr int kEditCycleRepetitions = 5;

// Integer division on nanoseconds drops the remainder: 10 ns over 3 repetitions gives 3 ns.
Nanos simulation_average(Nanos span, int repetitions) { return span / repetitions; }

// One pass of the class scans. The results are discarded because only the time they take matters
// here.
void simulated_class_scans(const syntax::SyntaxTree& tree, const ann::DefclassInput& input) {
  {
    // The index is rebuilt on every pass, so its construction is part of the average, and the
    // block releases it before the built-name scan starts.
    const ann::DefclassIndex index = ann::discover_defclass_classes(input);
    (void)ann::scan_defclass(tree, 0, index, /*implicit_protected_prefix=*/false, std::nullopt);
  }
  (void)ann::scan_built_name(tree, 0, input.stub_index, input.globals, /*implicit_protected_prefix=*/false);
}

void simulated_global_scans(const syntax::SyntaxTree& tree, const std::filesystem::path& path) {
  (void)ann::run_scan_globals_default(tree, 0, path);
  (void)ann::scan_file_annotation_declarations(tree, 0);
}

}  // namespace

// Everything the measurements share is prepared first, outside their clocks. The measurements then
// run in a fixed order, and lines already recorded stay when a later one stops.
void edit_simulation(const EditSimulationInputs& inputs, const ProfileSteps& steps) {
  const std::string shown = check_display_path(inputs.folder, inputs.file);
  // Read once: every measurement parses this same text, so a change on disk during the run has no
  // effect.
  syntax::SourceText read = syntax::read_source_file(inputs.file);
  if (!read.ok()) {
    platform::log_warn(PROFILE_LOG_TARGET, "cannot read {} for the edit simulation: {}", shown,
                       read.error().describe());
    return;
  }
  const std::string text = std::move(read).value();

  // The class-discovery input, assembled outside every span.
  std::vector<const ann::ExternalGlobal*> candidates;
  // Collects pointers into the scan instead of copies, so the scan must stay alive and unchanged
  // while `discovery` is in use.
  for (const ann::ExternalGlobal& global : inputs.scan->globals) {
    if (global.is_relevant_to_index()) candidates.push_back(&global);
  }
  std::vector<const ann::ClassDeclaration*> classes;
  classes.reserve(inputs.scan->classes.size());
  for (const ann::ClassDeclaration& c : inputs.scan->classes) classes.push_back(&c);
  const ann::DefclassInput discovery{candidates, classes, *inputs.stub_index};

  auto guarded = platform::run_guarded("profile edit simulation " + shown, [&] {
    {
      // Parsed before the clock starts, so this average holds scan time only; the full edit cycle
      // below parses inside its span.
      const syntax::SyntaxTree tree = syntax::parser::parse(text);
      const auto clock = ProfileClock::now();
      for (int i = 0; i < kClassScanRepetitions; ++i) simulated_class_scans(tree, discovery);
      report_profile_line(class_scans_line(simulation_average(elapsed_since(clock), kClassScanRepetitions), shown));
    }
    {
      const syntax::SyntaxTree tree = syntax::parser::parse(text);
      const auto clock = ProfileClock::now();
      for (int i = 0; i < kGlobalScanRepetitions; ++i) simulated_global_scans(tree, inputs.file);
      report_profile_line(global_scans_line(simulation_average(elapsed_since(clock), kGlobalScanRepetitions)));
    }
    {
      const auto clock = ProfileClock::now();
      // Each round starts again from the stub store, not from the workspace store, and drops its
      // layer at once, so releasing it is timed too. Event types are not part of this figure.
      for (int i = 0; i < kLayerRepetitions; ++i) (void)build_profile_layer(*inputs.stub_store, *inputs.scan);
      report_profile_line(layer_build_line(simulation_average(elapsed_since(clock), kLayerRepetitions)));
    }
    {
      const auto clock = ProfileClock::now();
      // One cycle is a parse, the global scans, the class scans and the three analysis steps. It
      // reuses the finished workspace store and runs no diagnostics.
      for (int i = 0; i < kEditCycleRepetitions; ++i) {
        auto tree = std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse(text));
        simulated_global_scans(*tree, inputs.file);
        simulated_class_scans(*tree, discovery);
        // `into_result` consumes the context, so each round needs a new one.
        engine::analysis::AnalysisContext ctx = steps.build_ir(tree, inputs.workspace_store, inputs.file);
        steps.resolve_types(ctx);
        (void)steps.into_result(std::move(ctx));
      }
      report_profile_line(edit_cycle_line(simulation_average(elapsed_since(clock), kEditCycleRepetitions)));
    }
  });
  // The failure goes no further than this record, and the caller carries on as after a complete
  // simulation.
  if (!guarded.ok()) platform::log_error(PROFILE_LOG_TARGET, "PANIC: {}", shown);
}

}  // namespace orvane::cli
