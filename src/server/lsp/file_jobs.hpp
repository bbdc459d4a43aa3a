// Per-file jobs that the request handlers run on the worker pool: one open document's
// analysis, and the incoming calls of a function in one workspace file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/ids.hpp"
#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/queries/call_hierarchy.hpp"
#include "workspace/config/config_source.hpp"
#include "workspace/globals/pre_resolved_globals.hpp"
#include "syntax/tree.hpp"
#include "workspace/unreadable_files.hpp"

namespace orvane::server::lsp {

// An open document as the jobs read it: its URI text and the syntax tree it holds (none
// when it has not been analysed).
struct OpenDocumentTree {
  std::string uri;
  std::shared_ptr<const syntax::SyntaxTree> tree;
};

struct AnalysedOpenDocument {
  std::shared_ptr<const engine::analysis::FileAnalysis> analysis;
  std::string uri;
};

// Analyses `documents[index]` (a non-file URI under the empty path) and gives it the loaded
// plug-ins' codes; none for an index out of range, a URI that is not one, or no tree.
std::optional<AnalysedOpenDocument> analyze_open_document_job(std::span<const OpenDocumentTree> documents,
                                                              std::size_t index, const workspace::StoreRef& store,
                                                              const workspace::ConfigView* config,
                                                              const std::vector<std::string>& plugin_codes);

// One call of a function found in a file: the calling function (none at the file's top
// level) and the call's byte range.
using IncomingCall = engine::analysis::queries::IncomingCall;

// The calls of the function `function` in one finished analysis.
using IncomingCallsInFile =
    std::function<std::vector<IncomingCall>(const engine::analysis::FileAnalysis& analysis, core::FunctionIndex function)>;

// The engine's call query, as the `IncomingCallsInFile` the pool job takes.
std::vector<IncomingCall> incoming_calls_in_file(const engine::analysis::FileAnalysis& analysis,
                                                 core::FunctionIndex function);

struct FileIncomingCalls {
  std::shared_ptr<const engine::analysis::FileAnalysis> analysis;
  std::shared_ptr<const syntax::SyntaxTree> tree;
  std::filesystem::path path;
  std::uint8_t flag = 0;
  std::vector<IncomingCall> calls;
};

// Reads and analyses `file` when its text mentions `name`, then asks `find` for the calls of
// `function`; none when the file cannot be read, is a "#!" script, never mentions the name, or
// holds no call.
std::optional<FileIncomingCalls> incoming_calls_file_job(const std::string& name, const workspace::StoreRef& store,
                                                         const workspace::ConfigView* config, core::FunctionIndex function,
                                                         const workspace::WorkspaceFileRecord& file,
                                                         const IncomingCallsInFile& find);

}  // namespace orvane::server::lsp
