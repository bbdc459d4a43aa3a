// Tolerant, iterative scan for the positions of JSON values.
#include "engine/config/report/value_positions.hpp"

#include <algorithm>

#include "engine/config/report/json_cursor.hpp"
#include "engine/config/report/raw_config.hpp"

namespace orvane::engine::config {

// Walks JSON text without recursion and records the byte range of each value it completes, tied to
// a node of a path trie. The scanner holds its place in i_, the current value's node in node_ and
// the open containers on an explicit stack, so node_ has to move down and up in step with that
// stack. Where the text cannot be followed the scan just returns, and the records made so far
// remain.
ValuePositions::ValuePositions() {
  nodes_.push_back(Node{0, std::size_t{0}});
  first_record_.push_back(-1);
}

// The letter ends the parent number and separates the two segment kinds: under node 3, key "7"
// gives 3k7 and index 7 gives 3i7, so the two never share a node.
std::string ValuePositions::child_key(std::uint32_t parent, const SettingPathSegment& segment) {
  std::string key = std::to_string(parent);
  if (const auto* k = std::get_if<std::string>(&segment)) {
    key += "k";
    key += *k;
  } else {
    key += "i";
    key += std::to_string(std::get<std::size_t>(segment));
  }
  return key;
}

// The size of nodes_ before the push is the new node's number. first_record_ is indexed by node,
// so both vectors must grow together. A repeated key gets its existing node back.
std::uint32_t ValuePositions::child(std::uint32_t parent, const SettingPathSegment& segment) {
  auto [it, inserted] = children_.try_emplace(child_key(parent, segment), static_cast<std::uint32_t>(nodes_.size()));
  if (inserted) {
    nodes_.push_back(Node{parent, segment});
    first_record_.push_back(-1);
  }
  return it->second;
}

// A repeated path keeps the index of its earliest completed record, although every record is
// stored.
void ValuePositions::add(ValuePosition record) {
  if (first_record_[record.path_node] < 0)
    first_record_[record.path_node] = static_cast<std::int64_t>(records_.size());
  records_.push_back(record);
}

SettingPath ValuePositions::path_of(std::uint32_t node) const {
  SettingPath out;
  for (std::uint32_t n = node; n != 0; n = nodes_[n].parent) out.push_back(nodes_[n].segment);
  std::reverse(out.begin(), out.end());
  return out;
}

// Null means either that the path was never met or that its value was never completed. The pointer
// goes into records_, so a later add can invalidate it.
const ValuePosition* ValuePositions::first_with_path(const SettingPath& path) const {
  std::uint32_t node = 0;
  for (const auto& seg : path) {
    auto it = children_.find(child_key(node, seg));
    if (it == children_.end()) return nullptr;
    node = it->second;
  }
  const std::int64_t r = first_record_[node];
  return r < 0 ? nullptr : &records_[static_cast<std::size_t>(r)];
}

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool is_literal_byte(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '+' ||
         c == '-' || c == '.';
}

class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  ValuePositions run() {
    scan();
    return std::move(out_);
  }

 private:
  struct Frame {
    bool is_array;
    std::size_t start;
    std::optional<syntax::TextRange> key_range;
    std::size_t next_index;
    std::size_t depth;  // depth of the container's own values
  };

  void skip_space() {
    while (i_ < text_.size() && is_space(text_[i_])) ++i_;
  }

  // Index just past the closing quote of the string starting at i_, or npos.
  std::size_t string_end(std::size_t open) const {
    std::size_t j = open + 1;
    while (j < text_.size()) {
      char c = text_[j];
      if (c == '\\') {
        j += 2;
        continue;
      }
      if (c == '"') return j + 1;
      ++j;
    }
    return std::string_view::npos;
  }

  void record(const std::optional<syntax::TextRange>& key, std::size_t start, std::size_t end) {
    out_.add(ValuePosition{key, node_, syntax::TextRange{static_cast<syntax::TextSize>(start),
                                                         static_cast<syntax::TextSize>(end)}});
  }

  // Reads the key at i_ up to and including ':'; false when the scan fails.
  bool member_key(std::optional<syntax::TextRange>& key_range) {
    skip_space();
    if (i_ >= text_.size() || text_[i_] != '"') return false;
    const std::size_t open = i_;
    const std::size_t end = string_end(open);
    if (end == std::string_view::npos) return false;
    std::string decoded;
    try {
      json::Cursor c(text_.substr(open, end - open));
      decoded = c.parse_string();
    } catch (const json::ReaderFailure&) {
      return false;
    }
    i_ = end;
    skip_space();
    if (i_ >= text_.size() || text_[i_] != ':') return false;
    ++i_;
    node_ = out_.child(node_, SettingPathSegment(std::move(decoded)));
    key_range = syntax::TextRange{static_cast<syntax::TextSize>(open), static_cast<syntax::TextSize>(end)};
    return true;
  }

  // For {"a":[1,2]} the records are, in order, a[0] at 6..7, a[1] at 8..9, a at 5..10 with its key
  // at 1..4, and the whole object at 0..11.
  void scan() {
    std::vector<Frame> stack;
    std::optional<syntax::TextRange> key_range;
    // The top-level value has depth 0. A value inside 128 open containers has depth 128 and is
    // still scanned; one level deeper ends the scan.
    std::size_t depth = 0;
    while (true) {
      // A value starts here.
      if (depth > static_cast<std::size_t>(JSON_NESTING_LIMIT)) return;
      skip_space();
      if (i_ >= text_.size()) return;
      const char c = text_[i_];
      const std::size_t start = i_;
      bool opened = false;
      if (c == '"') {
        const std::size_t end = string_end(start);
        if (end == std::string_view::npos) return;
        i_ = end;
        record(key_range, start, end);
      } else if (c == '[' || c == '{') {
        ++i_;
        // The frame keeps the container's own key range, since its members overwrite key_range
        // before it closes.
        stack.push_back(Frame{c == '[', start, key_range, 0, depth + 1});
        skip_space();
        Frame& f = stack.back();
        if (i_ < text_.size() && text_[i_] == (f.is_array ? ']' : '}')) {
          ++i_;
          record(f.key_range, f.start, i_);
          stack.pop_back();
        } else if (f.is_array) {
          node_ = out_.child(node_, SettingPathSegment(std::size_t{0}));
          key_range.reset();
          depth = f.depth;
          opened = true;
        } else {
          if (!member_key(key_range)) return;
          depth = f.depth;
          opened = true;
        }
      } else {
        std::size_t j = i_;
        while (j < text_.size() && is_literal_byte(text_[j])) ++j;
        // [1,] stops here at the closing bracket: element 0 has its record, the array gets none.
        if (j == i_) return;
        i_ = j;
        record(key_range, start, j);
      }
      if (opened) continue;

      // A value is complete: close containers until one wants another value.
      bool next = false;
      while (!stack.empty() && !next) {
        Frame& f = stack.back();
        // node_ still names the finished value. Its parent is the container, the right node both
        // for the container's own record and for entering the next sibling.
        node_ = out_.parent(node_);
        skip_space();
        if (i_ >= text_.size()) return;
        if (f.is_array) {
          if (text_[i_] == ',') {
            ++i_;
            // Element 0 was entered when the array opened, so the first comma moves on to index 1.
            node_ = out_.child(node_, SettingPathSegment(++f.next_index));
            key_range.reset();
            depth = f.depth;
            next = true;
          } else if (text_[i_] == ']') {
            ++i_;
            record(f.key_range, f.start, i_);
            stack.pop_back();
          } else {
            return;
          }
        } else {
          if (text_[i_] == ',') {
            ++i_;
            if (!member_key(key_range)) return;
            depth = f.depth;
            next = true;
          } else if (text_[i_] == '}') {
            ++i_;
            record(f.key_range, f.start, i_);
            stack.pop_back();
          } else {
            return;
          }
        }
      }
      // With the stack empty the top-level value is complete, and text after it is not looked at.
      if (!next) return;
    }
  }

  std::string_view text_;
  std::size_t i_ = 0;
  std::uint32_t node_ = 0;
  ValuePositions out_;
};

}  // namespace

ValuePositions scan_value_positions(std::string_view text) { return Scanner(text).run(); }

}  // namespace orvane::engine::config
