// Recording unreadable stub files.
#include "stub_gen/unreadable_files.hpp"

#include <algorithm>

#include "workspace/display_path.hpp"

namespace orvane::stub_gen {

// Formats each file as one line of text and appends it unless the list already holds an equal one.
// The search also sees entries added earlier in the same call, so repeats within `unreadable`
// collapse too.
void record_unreadable_files(std::span<const syntax::UnreadableFile> unreadable,
                             std::vector<std::string>& source_failures) {
  for (const syntax::UnreadableFile& file : unreadable) {
    std::string text = workspace::display_path(file.path) + ": unreadable (" + file.message + ")";
    if (std::find(source_failures.begin(), source_failures.end(), text) == source_failures.end()) {
      source_failures.push_back(std::move(text));
    }
  }
}

}  // namespace orvane::stub_gen
