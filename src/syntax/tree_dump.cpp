// Tree dump used by the evaluate command and by parser tests.
#include "syntax/tree_dump.hpp"

#include <cstdio>

#include "platform/grow_stack.hpp"
#include "syntax/unicode.hpp"

namespace orvane::syntax {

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

void dump_tree(const SyntaxTree& tree, std::uint32_t node, std::uint32_t depth, std::string& out) {
  const NodeData d = tree.node_data(node);
  out.append(2 * std::size_t(depth), ' ');
  out += "Node: ";
  out += kind_name(d.kind);
  out += ", ";
  out += std::to_string(d.start);
  out += "..";
  out += std::to_string(d.end);
  out += '\n';
  const ChildEntry* children = tree.children().data() + d.children_start;
  for (std::uint32_t i = 0; i < d.children_len; ++i) {
    const ChildEntry e = children[i];
    if (e.is_token()) {
      const TokenData t = tree.token_data(e.index());
      out.append(2 * (std::size_t(depth) + 1), ' ');
      out += kind_name(t.kind);
      out += ", ";
      out += std::to_string(t.start);
      out += "..";
      out += std::to_string(t.end);
      out += ", ";
      out += quote_token_text(tree.source().substr(t.start, t.end - t.start));
      out += '\n';
    } else {
      platform::grow_stack([&] { dump_tree(tree, e.index(), depth + 1, out); });
    }
  }
}

std::string dump_tree(const SyntaxTree& tree) {
  std::string out;
  dump_tree(tree, 0, 0, out);
  return out;
}

}  // namespace orvane::syntax
