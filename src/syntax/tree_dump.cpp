// Tree dump used by the evaluate command and by parser tests.
#include "syntax/tree_dump.hpp"

#include <algorithm>
#include <cstdio>

#include "platform/grow_stack.hpp"
#include "syntax/unicode.hpp"

namespace orvane::syntax {

// Walks a SyntaxTree depth first, writing a line for each node before those of its children,
// indented two spaces per level. The string overload runs the sink overload from node 0 into a
// StringSink. TreeDumper builds each line in one shared string, so a line must be written out
// before the walk descends. A refused write comes back as false through every level of the
// recursion and ends the walk. Token text is quoted here first, so line breaks or invisible
// characters in the source cannot split or blur a dump line.
std::string quote_token_text(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back('"');
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case 0: out += "\\0"; break;
        default:
          if (c < 0x20 || c == 0x7F) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "\\u{%x}", c);
            out += buf;
          } else {
            out.push_back(static_cast<char>(c));
          }
      }
      ++i;
      continue;
    }
    const unicode::Decoded d = unicode::decode_utf8(text.substr(i));
    if (!d.valid) {
      out += "\\u{fffd}";
      i += d.length;
      continue;
    }
    const char32_t cp = d.code_point;
    // C1 controls and the format/separator characters that would garble a terminal.
    const bool hidden = cp < 0xA0 || cp == 0xAD || (cp >= 0x200B && cp <= 0x200F) ||
                        (cp >= 0x2028 && cp <= 0x202E) || (cp >= 0x2060 && cp <= 0x2064) || cp == 0xFEFF;
    if (hidden) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned>(cp));
      out += buf;
    } else {
      out.append(text.substr(i, d.length));
    }
    i += d.length;
  }
  out.push_back('"');
  return out;
}

namespace {

class TreeDumper {
 public:
  TreeDumper(const SyntaxTree& tree, platform::TextSink& out) : tree_(tree), out_(out) {}

  bool node(std::uint32_t node, std::uint32_t depth) {
    const NodeData d = tree_.node_data(node);
    line_ = "Node: ";
    line_ += kind_name(d.kind);
    append_range(d.start, d.end);
    line_ += '\n';
    // Must come before the loop below: the children reuse line_ and overwrite this node's text.
    if (!write_line(depth)) return false;
    const ChildEntry* children = tree_.children().data() + d.children_start;
    for (std::uint32_t i = 0; i < d.children_len; ++i) {
      const ChildEntry e = children[i];
      bool ok = true;
      if (e.is_token()) {
        ok = token(e.index(), depth + 1);
      } else {
        // Nesting in the source sets the recursion depth, so each descent goes through grow_stack.
        // The lambda returns nothing and passes its result out through ok.
        platform::grow_stack([&] { ok = this->node(e.index(), depth + 1); });
      }
      if (!ok) return false;
    }
    return true;
  }

 private:
  bool token(std::uint32_t index, std::uint32_t depth) {
    const TokenData t = tree_.token_data(index);
    line_ = kind_name(t.kind);
    append_range(t.start, t.end);
    line_ += ", ";
    line_ += quote_token_text(tree_.source().substr(t.start, t.end - t.start));
    line_ += '\n';
    return write_line(depth);
  }

  void append_range(std::uint32_t start, std::uint32_t end) {
    line_ += ", ";
    line_ += std::to_string(start);
    line_ += "..";
    line_ += std::to_string(end);
  }

  // The indentation goes out in pieces of a fixed size: a line deep in the tree
  // is mostly spaces, which need not be held at once.
  bool write_line(std::uint32_t depth) {
    static constexpr std::string_view kSpaces =
        "                                                                "
        "                                                                ";
    std::size_t indent = 2 * std::size_t(depth);
    // Depth 0 skips the loop and writes no indentation; depth 3 asks for 6 spaces in one piece.
    while (indent > 0) {
      const std::size_t n = std::min(indent, kSpaces.size());
      if (!out_.write(kSpaces.substr(0, n))) return false;
      indent -= n;
    }
    return out_.write(line_);
  }

  const SyntaxTree& tree_;
  platform::TextSink& out_;
  std::string line_;  // reused, so a line costs no allocation once it has grown
};

}  // namespace

bool dump_tree(const SyntaxTree& tree, std::uint32_t node, std::uint32_t depth, platform::TextSink& out) {
  return TreeDumper(tree, out).node(node, depth);
}

std::string dump_tree(const SyntaxTree& tree) {
  platform::StringSink out;
  dump_tree(tree, 0, 0, out);
  return out.take();
}

}  // namespace orvane::syntax
