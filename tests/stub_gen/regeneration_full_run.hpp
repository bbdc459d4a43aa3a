// The full-size regeneration over the full stand-ins, run once per test binary and read by
// the tests of the command, and the helpers those tests share.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/pre_globals/blob/stub_file_contents.hpp"
#include "engine/pre_globals/blob/stub_loader.hpp"
#include "platform/regex.hpp"
#include "syntax/parser.hpp"
#include "stub_gen/orchestrate/regeneration_run.hpp"
#include "stub_source_stand_ins/http_source_routes.hpp"
#include "stub_source_stand_ins/stub_source_stand_ins.hpp"
#include "stub_source_stand_ins/wiki_stub_pages.hpp"
#include "support/run_process.hpp"
#include "support/temp_dir.hpp"

namespace orvane::stub_gen::regen_test {

namespace fs = std::filesystem;
using stand_ins::AnnotationsSize;
using stand_ins::StubSourceStandIns;

inline std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Splits at line feeds only, so a carriage return stays on its line. A final line feed adds no
// empty entry: "a\nb\n" gives two lines, and an empty text gives none.
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

inline bool has_line(const std::string& text, const std::string& line) {
  for (const std::string& each : lines_of(text)) {
    if (each == line) return true;
  }
  return false;
}

// Returns lines.size() when no line starts with the text, so compare the result with the size
// before indexing with it.
inline std::size_t line_index(const std::vector<std::string>& lines, const std::string& start) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    if (lines[i].rfind(start, 0) == 0) return i;
  }
  return lines.size();
}

// The two prefixes that follow are built from this string during initialisation, so it has to stay
// defined before them.
inline const std::string ORCHESTRATE = "orvane_stub_gen::stub_gen::orchestrate] ";
inline const std::string ERROR_LINE = "[ERROR " + ORCHESTRATE;
// The second blank pads INFO to the width of ERROR, and the comparison needs both.
inline const std::string INFO_LINE = "[INFO  " + ORCHESTRATE;
inline const std::string SOURCES_INFO_LINE = "[INFO  orvane_stub_gen::stub_gen::sources] ";

inline std::vector<std::string> work_folders_in(const fs::path& temp) {
  std::vector<std::string> names;
  // Without an error code the iterator throws when the folder is missing. The names come in no
  // particular order.
  for (const fs::directory_entry& entry : fs::directory_iterator(temp)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("orvane-ls-stub-gen-", 0) == 0) names.push_back(name);
  }
  return names;
}

// A test's own stand-ins and a way to run the command against them.
struct Regeneration {
  test::TempDir dir;
  std::unique_ptr<StubSourceStandIns> sources;

  explicit Regeneration(AnnotationsSize size) : sources(std::make_unique<StubSourceStandIns>(dir.path() / "s", size)) {}

  test::ProcessResult run(std::map<std::string, std::optional<std::string>> extra = {}, const char* log = "info") const {
    test::ProcessOptions options;
    options.env = sources->child_env();
    options.env["ORVANE_LS_LOG"] = log;
    options.env["ORVANE_LS_LOG_STYLE"] = "never";
    // Applied after the defaults, so an entry in extra wins, even over the log argument when it
    // names ORVANE_LS_LOG.
    for (auto& [name, value] : extra) options.env[name] = value;
    options.timeout_seconds = 240;
    return test::run_orvane_ls({"regenerate-stubs"}, options);
  }

  // Old outputs whose bytes every stop must leave as they are.
  void place_old_outputs() const {
    for (const char* name : {"precomputed.bin.zst", "precomputed-files.bin.zst", "precomputed-provenance.txt"}) {
      // Each file holds its own name, so a test notices swapped files as well as changed ones.
      std::ofstream(sources->output_dir() / name, std::ios::binary) << "old " << name;
    }
  }
  void expect_old_outputs(const std::string& what) const {
    for (const char* name : {"precomputed.bin.zst", "precomputed-files.bin.zst", "precomputed-provenance.txt"}) {
      // A deleted file reads as an empty text and fails here too.
      EXPECT_EQ(read_text(sources->output_dir() / name), std::string("old ") + name) << what << ": " << name;
    }
  }
};

// The full-size success run, made once and read by several tests.
struct FullRun {
  Regeneration regeneration{AnnotationsSize::Full};
  test::ProcessResult first;
  std::vector<std::string> clones_after_first;
  std::vector<stand_ins::RecordedRequest> http_requests_after_first;
  // Both blobs after the first run and after a second run over the same sources.
  std::pair<std::string, std::string> first_blobs;
  // Stays default-made, with both blob pairs empty, when the first run's status is not 0. Check
  // first.status before reading it.
  test::ProcessResult second;
  std::pair<std::string, std::string> second_blobs;
  // A copy of the first run's outputs, which later runs of the same stand-ins overwrite.
  fs::path first_outputs;
};

inline std::pair<std::string, std::string> blob_bytes(const fs::path& out) {
  return {read_text(out / "precomputed.bin.zst"), read_text(out / "precomputed-files.bin.zst")};
}

// The static's initialiser runs once, on the first call. The object is not deleted, so references
// to it hold until the process ends.
inline const FullRun& full_run() {
  static const FullRun* run = [] {
    auto* made = new FullRun;
    made->regeneration.place_old_outputs();
    made->first = made->regeneration.run({}, "debug");
    // Requests and clones are recorded here because the second run uses the same server and
    // folders.
    made->http_requests_after_first = made->regeneration.sources->http().requests();
    for (const fs::directory_entry& entry : fs::directory_iterator(made->regeneration.sources->clones_dir())) {
      made->clones_after_first.push_back(entry.path().filename().string());
    }
    // Directory iteration has no fixed order, so sorting makes the list comparable.
    std::sort(made->clones_after_first.begin(), made->clones_after_first.end());
    made->first_outputs = made->regeneration.dir.path() / "first-outputs";
    fs::create_directories(made->first_outputs);
    for (const char* name : {"precomputed.bin.zst", "precomputed-files.bin.zst", "precomputed-provenance.txt"}) {
      std::error_code ec;
      // The error code keeps a failed copy from throwing inside the initialiser; the absent copy
      // later reads as empty.
      fs::copy_file(made->regeneration.sources->output_dir() / name, made->first_outputs / name, ec);
    }
    if (made->first.status == 0) {
      made->first_blobs = blob_bytes(made->regeneration.sources->output_dir());
      made->second = made->regeneration.run();
      made->second_blobs = blob_bytes(made->regeneration.sources->output_dir());
    }
    return made;
  }();
  return *run;
}

inline const std::string ABORT_MESSAGE_TAIL =
    " data source(s) failed or returned insufficient data. This usually indicates a network failure or upstream "
    "repo structure change. Check the log output above for errors.";

inline std::vector<std::string> source_failure_lines(const std::string& err) {
  std::vector<std::string> failures;
  const std::string lead = ERROR_LINE + "Data source failure: ";
  for (const std::string& line : lines_of(err)) {
    // Only the text after the prefix is kept, so tests compare the failure message alone.
    if (line.rfind(lead, 0) == 0) failures.push_back(line.substr(lead.size()));
  }
  return failures;
}

inline fs::path only_work_folder(const StubSourceStandIns& sources) {
  const std::vector<std::string> work = work_folders_in(sources.temp_dir());
  // None or several folders both give an empty path, so a caller does not pick one at random.
  return work.size() == 1 ? sources.temp_dir() / work[0] : fs::path();
}

// A file's text as the files blob of the full run holds it under `key` ("" when it holds none).
inline std::string embedded_text(const FullRun& run, const std::string& key) {
  // Loaded on the first call and kept, so the run argument matters only then.
  static const engine::pre_globals::blob::StubFileTexts* texts = [&] {
    return new engine::pre_globals::blob::StubFileTexts(
        engine::pre_globals::blob::load_stub_file_contents_from(run.first_outputs));
  }();
  const auto found = texts->find(key);
  // A missing key and an entry without a text both give "", which can't be told from a stored
  // empty text.
  return found == texts->end() || !found->second ? std::string() : *found->second;
}

inline std::string generated_text(const FullRun& run, const std::string& name) { return embedded_text(run, "generated/" + name); }

inline std::vector<std::string> file_names_in(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  // With the error code, a folder that can't be opened gives an empty list, unlike
  // work_folders_in.
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace orvane::stub_gen::regen_test
