// Reading a `@flavor-narrows` list.
#include "engine/annotations/flavor_list.hpp"

#include "engine/annotations/text_scan.hpp"
#include "engine/annotations/type_text.hpp"

namespace orvane::engine::annotations {

// The names are views into `s`, so that text must outlive the returned list.
FlavorList parse_flavor_list(std::string_view s) {
  FlavorList out;
  for (const NameItem& item : split_annotation_words(s)) out.names.push_back(item.name);
  if (out.names.empty()) return out;
  const std::string_view last = out.names.back();
  // The pointer difference is the last name's offset, valid only because that name points into
  // `s`. In "a, bc d" the name "bc" starts at 3 and has size 2, so the tail starts at 5.
  std::string_view tail = s.substr(static_cast<std::size_t>(last.data() - s.data()) + last.size());
  if (auto cut = find_comment_start(tail, true)) tail = tail.substr(0, *cut);
  const std::string_view word = text::first_word(tail);
  if (!word.empty() && !text::is_comment_word(word)) {
    out.names.push_back(word);
    out.unseparated_last = true;
  }
  return out;
}

}  // namespace orvane::engine::annotations
