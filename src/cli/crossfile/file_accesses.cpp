// The gathered accesses of one file: every global, field and namespace access with the type
// text the file sees there, located by 1-based line and byte column.
#include "cli/crossfile/file_accesses.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "cli/crossfile/type_texts.hpp"
#include "cli/workspace_setup.hpp"
#include "core/line_index.hpp"
#include "engine/analysis/queries/path_accesses.hpp"
#include "engine/config/path_key.hpp"
#include "platform/guard.hpp"
#include "platform/log.hpp"
#include "syntax/parser.hpp"
#include "syntax/source_text.hpp"
#include "workspace/worker_pool.hpp"

namespace orvane::cli::crossfile {

namespace {

namespace model = engine::analysis::model;

// Turns one source file into access records: it reads and parses the text, analyses it under a
// guard, and converts each reported access into a grouping key, a normalised type text and a
// position. The key conversion copies the engine's path into the report's own `AccessPath`,
// filling just the fields its root kind uses. A file that cannot be read or analysed yields an
// empty list, so the caller gets either all records of a file or none.
AccessPath record_path_of(const model::PathOutcome& outcome, const std::optional<std::filesystem::path>& ns_root) {
  AccessPath path;
  if (!outcome.path) {
    path.root = AccessRoot::NoPath;
    // The cast carries the number over unchanged, so the engine's reasons and `ReceiverKind` must
    // keep matching values; reordering one of them alone would mislabel receivers.
    path.receiver = static_cast<ReceiverKind>(outcome.reason);
    return path;
  }
  switch (outcome.path->root.kind) {
    case model::PathRoot::Kind::Namespace:
      path.root = AccessRoot::Namespace;
      // Empty when the file lies under no configuration root; such namespaces then share one key
      // prefix.
      path.namespace_root = ns_root;
      break;
    case model::PathRoot::Kind::NamedTable:
      path.root = AccessRoot::Local;
      path.name = outcome.path->root.name;
      break;
    case model::PathRoot::Kind::Global:
      path.root = AccessRoot::Global;
      path.name = outcome.path->root.name;
      break;
  }
  path.segments = outcome.path->segments;
  return path;
}

}  // namespace

std::vector<AccessRecord> collect_file_accesses(std::uint64_t file_index, const std::filesystem::path& path,
                                                const engine::analysis::StoreRef& store,
                                                const engine::config::ConfigSet& config,
                                                const model::TablePathMap& table_paths) {
  std::vector<AccessRecord> records;
  syntax::SourceText read = syntax::read_source_file(path);
  if (!read.ok()) return records;
  const std::string text = std::move(read).value();
  // Tested before parsing, so a script of this kind costs no more than the read.
  if (workspace::starts_with_shebang(text)) return records;

  const auto tree = std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse(text));
  // Analysis and report both run inside the guard, so a failure in either is logged for this file
  // and does not stop the others. The report is built while the local `analysis` it reads is still
  // alive.
  auto reported = platform::run_guarded("crossfile-types", [&] {
    const engine::analysis::FileAnalysis analysis = analyze_file(tree, store, config, path);
    return engine::analysis::queries::path_accesses_report(analysis, *tree, table_paths);
  });
  if (!reported.ok()) {
    platform::log_error(CROSSFILE_LOG_TARGET, "PANIC: {}", engine::config::path_text_lossy(path));
    return records;
  }

  // Built from the same text that was parsed, so the offsets in the report fit it.
  const core::LineIndex lines(text);
  const std::optional<std::filesystem::path> ns_root = config.root_for(path);
  const std::vector<engine::analysis::queries::PathAccess>& items = reported.value();
  records.reserve(items.size());
  for (const engine::analysis::queries::PathAccess& item : items) {
    AccessRecord record;
    record.path = record_path_of(item.outcome, ns_root);
    // Normalised here because later grouping compares type texts as strings; two spellings of one
    // type would otherwise count as a disagreement.
    record.type_text = normalize_type_text(item.type_text);
    record.file = file_index;
    // An offset past the end is pulled back to the text length, so the lookup stays within the
    // text.
    const core::LineCol at = lines.line_col(std::min<std::uint32_t>(item.offset, lines.text_length()));
    record.line = static_cast<std::uint64_t>(at.line) + 1;
    record.column = static_cast<std::uint64_t>(at.col) + 1;
    record.is_write = item.is_write;
    records.push_back(std::move(record));
  }
  return records;
}

}  // namespace orvane::cli::crossfile
