// The README's table of commands that answer today, checked against the binary.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_process.hpp"
#include "support/temp_dir.hpp"

namespace {

using orvane::test::run_orvane_ls;

// Command name -> what its row says, from the table headed "| Command | In this build |".
std::map<std::string, std::string> readme_command_rows() {
  // A README that cannot be opened ends the loop at once and leaves the map empty, so the test
  // then fails once per command with "README has no row" instead of passing.
  std::ifstream in(std::string(ORVANE_SOURCE_DIR) + "/README.md");
  std::map<std::string, std::string> rows;
  std::string line;
  bool in_table = false;
  while (std::getline(in, line)) {
    if (line == "| Command | In this build |") {
      in_table = true;
      continue;
    }
    if (!in_table) continue;
    // The first line that does not start with a bar ends the table, so rows of later tables in the
    // README are not read as commands.
    if (line.rfind("|", 0) != 0) break;
    if (line.rfind("|---", 0) == 0) continue;
    // Worked row: in "| `check` | answers |" the backticks are at 2 and 8 and the " | " at 9, so
    // the name is the 5 characters from 3 and the status starts at 12. With no backtick, open + 1
    // wraps to 0 and the searches still yield npos, which the test below reports.
    const std::size_t open = line.find('`');
    const std::size_t close = line.find('`', open + 1);
    const std::size_t cell = line.find(" | ", close);
    if (open == std::string::npos || close == std::string::npos || cell == std::string::npos) {
      ADD_FAILURE() << "unreadable row: " << line;
      continue;
    }
    std::string status = line.substr(cell + 3);
    // Drops the row's closing bar, so "answers |" becomes "answers" and the exact comparison with
    // "not available yet" can hold.
    if (status.size() >= 2 && status.compare(status.size() - 2, 2, " |") == 0) status.resize(status.size() - 2);
    rows[line.substr(open + 1, close - open - 1)] = status;
  }
  return rows;
}

TEST(ReadmeStatus, CommandRowsMatchTheBinary) {
  orvane::test::TempDir dir;
  // Nothing creates this path inside the fresh directory, so the commands given it find no input.
  const std::string missing = (dir.path() / "missing").string();
  // Arguments that the grammar accepts; the paths do not exist, so a command
  // that answers ends quickly with its own error.
  struct Command {
    std::vector<std::string> args;
    // Entries that give only their arguments keep true; false stops the test from running a
    // command that the README says answers.
    bool run_when_available = true;
  };
  const std::map<std::string, Command> commands = {
      {"evaluate", {{"evaluate", missing + ".lua"}}},
      {"help", {{"help"}}},
      {"check", {{"check", missing}}},
      {"dump-stubs", {{"dump-stubs"}}},
      {"doc", {{"doc", missing, "--out-dir", missing + "-out"}}},
      {"test-query", {{"test-query", missing + ".lua:1:1"}}},
      {"profile", {{"profile", missing}}},
      {"dump-types", {{"dump-types", missing}}},
      {"crossfile-types", {{"crossfile-types", missing}}},
      // Fetches its sources from the network once it answers.
      {"regenerate-stubs", {{"regenerate-stubs"}, false}},
  };
  const std::map<std::string, std::string> rows = readme_command_rows();
  // This direction catches README rows without an entry in the table above; the loop below catches
  // entries without a row.
  for (const auto& [name, row] : rows) EXPECT_TRUE(commands.count(name)) << "README lists an unknown command " << name;

  for (const auto& [name, command] : commands) {
    const auto row = rows.find(name);
    if (row == rows.end()) {
      ADD_FAILURE() << "README has no row for " << name;
      continue;
    }
    // Just two wordings are accepted: this exact text, or a status that begins with "answers" and
    // may go on.
    const bool said_missing = row->second == "not available yet";
    EXPECT_TRUE(said_missing || row->second.rfind("answers", 0) == 0) << name << ": " << row->second;
    if (!said_missing && !command.run_when_available) continue;
    const auto r = run_orvane_ls(command.args);
    // For a missing command the whole standard error must equal this line. For one that answers,
    // only the phrase must be absent: its status is not compared, since it may fail on the path
    // that does not exist.
    const std::string stand_in = "Error: `" + name + "` is not available in this build yet\n";
    if (said_missing) {
      EXPECT_EQ(r.status, 1) << name << " now answers: change its README row";
      EXPECT_EQ(r.err, stand_in) << name << " now answers: change its README row";
    } else {
      EXPECT_EQ(r.err.find("is not available in this build yet"), std::string::npos) << name << ": " << r.err;
    }
  }
}

}  // namespace

namespace {

std::string readme_text() {
  std::ifstream in(std::string(ORVANE_SOURCE_DIR) + "/README.md");
  std::stringstream text;
  text << in.rdbuf();
  std::string flat = text.str();
  // Line feeds become spaces so that a sentence wrapped over two README lines is still found by a
  // search for its one-line form.
  for (char& c : flat) c = c == '\n' ? ' ' : c;
  return flat;
}

// What the README and `check --help` say about check's status is what the binary does.
TEST(ReadmeStatus, CheckExitStatusIsAsDocumented) {
  const std::string readme = readme_text();
  EXPECT_NE(readme.find("`check` also ends with 1 when it prints any problem: an error or a warning, and with "
                        "`--severity hint` a hint too"),
            std::string::npos);
  EXPECT_NE(run_orvane_ls({"check", "--help"}).out.find("Exit status: 1 when any problem is printed"), std::string::npos);
  // Separate directories keep the two kinds of problem apart: each run sees a single file, so its
  // status comes from that file's hint or warning alone.
  orvane::test::TempDir hint, warning;
  hint.write("a.lua", "local unused = 1\n");
  warning.write("a.lua", "missingOne()\n");
  struct Case {
    const orvane::test::TempDir* dir;
    std::vector<std::string> extra;
    // The hint file is run twice: it ends with 0 by default and with 1 once hints are asked for,
    // while the warning needs no option.
    int status;
  } cases[] = {{&hint, {}, 0}, {&hint, {"--severity", "hint"}, 1}, {&warning, {}, 1}};
  for (const auto& c : cases) {
    std::vector<std::string> args = {"check", c.dir->path().string()};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    // The printed size tells a failing case's form: 2 arguments without extras, 4 with the
    // severity option.
    EXPECT_EQ(run_orvane_ls(args).status, c.status) << args.size();
  }
}

}  // namespace
