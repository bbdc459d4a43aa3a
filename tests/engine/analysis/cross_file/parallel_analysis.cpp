// Every file of a workspace analysed on plain threads, no pool inside an analysis.
#include "engine/analysis/cross_file/parallel_analysis.hpp"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>

namespace orvane::engine::analysis::cross_file {

// Distinct names are gathered first because several symbols may share one; each then gives a
// single line. Sorting makes the result independent of symbol order, so runs can be compared.
std::vector<std::string> probe_lines(const FileAnalysis& analysis) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < analysis.symbols.size(); ++i) {
    const std::string* text = analysis.symbols[i].name.text();
    if (text && text->starts_with("probe_") && std::find(names.begin(), names.end(), *text) == names.end())
      names.push_back(*text);
  }
  std::vector<std::string> out;
  for (const std::string& name : names) out.push_back(name + " = " + displayed_type_of(analysis, name));
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::vector<std::string>> analyse_all_files(const ScannedWorkspace& workspace,
                                                        const model::StoreRef& store, unsigned threads) {
  const std::vector<std::string>& paths = workspace.relative_paths();
  std::vector<std::vector<std::string>> out(paths.size());
  // Each `fetch_add` hands out an index once, so no two threads write the same `out[i]`, and the
  // presized vector needs no lock.
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i = next.fetch_add(1); i < paths.size(); i = next.fetch_add(1)) {
      // An exception that left a thread's function would end the whole process, so a failure
      // becomes that file's line and the loop goes on.
      try {
        const std::optional<FileAnalysis> analysis = analyze_workspace_file(store, workspace.path_of(paths[i]));
        out[i] = analysis ? probe_lines(*analysis) : std::vector<std::string>{"<unreadable>"};
      } catch (const std::exception& e) {
        out[i] = {std::string("<failed: ") + e.what() + ">"};
      } catch (...) {
        out[i] = {"<failed>"};
      }
    }
  };
  std::vector<std::thread> pool;
  // Starts at 1 because the calling thread works too: 4 means three extra threads, and 0 or 1
  // means none.
  for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
  return out;
}

}  // namespace orvane::engine::analysis::cross_file
