// Reading type text inside annotation lines: where a type ends, comments, descriptions, lists.
#include "engine/annotations/type_text.hpp"

#include <algorithm>

#include "engine/annotations/text_scan.hpp"

namespace orvane::engine::annotations {

using text::close_paren;
using text::decode_at;
using text::is_close_bracket;
using text::is_open_bracket;
using text::starts_with;
using text::trim;
using text::trim_end;
using text::trim_start;

namespace {

// The last segment of `before`, segments being separated by white space, "&" and "|".
std::string_view last_segment(std::string_view before) {
  std::size_t end = before.size();
  std::size_t i = end;
  while (i > 0) {
    std::size_t p = text::prev_start(before, i);
    char32_t c = decode_at(before, p).cp;
    if (text::is_white_space(c) || c == '&' || c == '|') break;
    i = p;
  }
  return before.substr(i, end - i);
}

// Offset of the "@" that begins a description (first "@" at depth 0 after a space).
std::optional<std::size_t> description_at(std::string_view t) {
  if (t.size() < 2) return std::nullopt;
  int depth = 0;
  std::size_t i = 0;
  if (t[0] == '(' || t[0] == '<') {
    depth = 1;
    i = 1;
  }
  for (; i < t.size(); ++i) {
    char c = t[i];
    if (c == '(' || c == '<') {
      ++depth;
    } else if (c == ')' || c == '>') {
      if (depth > 0) --depth;
    } else if (c == '@' && depth == 0 && i > 0 && t[i - 1] == ' ') {
      return i;
    }
  }
  return std::nullopt;
}

bool is_all_white_space(std::string_view s) { return trim(s).empty(); }

}  // namespace

std::size_t find_type_expression_end(std::string_view s) {
  int depth = 0;
  bool dq = false, sq = false;
  bool p_amp = false, p_bar = false, p_colon = false, p_comma = false;
  bool fn_ret = false;
  auto clear = [&] { p_amp = p_bar = p_colon = p_comma = false; };
  std::size_t i = 0;
  while (i < s.size()) {
    // Letters, digits, "_" and "." outside quotes, most of a type's text, only end the marks.
    if (!dq && !sq && (text::is_ascii_word(s[i]) || s[i] == '.')) {
      clear();
      ++i;
      continue;
    }
    text::Decoded d = decode_at(s, i);
    char c = d.cp < 0x80 ? static_cast<char>(d.cp) : '\0';
    if (dq || sq) {
      if ((dq && c == '"') || (sq && c == '\'')) {
        dq = sq = false;
        clear();
      }
      i += d.len;
      continue;
    }
    if (c == '"') {
      dq = true;
      i += 1;
      continue;
    }
    if (c == '\'') {
      sq = true;
      i += 1;
      continue;
    }
    if (c != '\0' && is_open_bracket(c)) {
      ++depth;
      clear();
      i += 1;
      continue;
    }
    if (c != '\0' && is_close_bracket(c)) {
      if (c == ')' && depth <= 1) {
        std::size_t j = i + 1;
        while (j < s.size() && s[j] == ' ') ++j;
        if (j < s.size() && s[j] == ':') fn_ret = true;
      }
      if (depth > 0) --depth;
      clear();
      i += 1;
      continue;
    }
    if (c == '&' || c == '|' || c == ':') {
      clear();
      if (depth == 0) {
        p_amp = c == '&';
        p_bar = c == '|';
        p_colon = c == ':';
      }
      i += 1;
      continue;
    }
    if (c == ',' && depth == 0) {
      if (!fn_ret) return i;
      clear();
      p_comma = true;
      i += 1;
      continue;
    }
    if (text::is_white_space(d.cp)) {
      if (depth > 0 || p_amp || p_bar || p_colon || p_comma) {
        i += d.len;
        continue;
      }
      std::string_view before = trim_end(s.substr(0, i));
      // Only a text that ends in one of the two words can have it as its last segment.
      if (text::ends_with(before, "keyof") || text::ends_with(before, "async")) {
        std::string_view seg = last_segment(before);
        if (seg == "keyof" || (seg == "async" && starts_with(trim_start(s.substr(i)), "fun("))) {
          i += d.len;
          continue;
        }
      }
      std::size_t j = i;
      while (j < s.size() && s[j] == ' ') ++j;
      if (j < s.size() && fn_ret && !before.empty() && before.back() == ')' && s[j] == ':') {
        i = j;
        continue;
      }
      if (j < s.size() && (s[j] == '&' || s[j] == '|')) {
        clear();
        i = j;
        continue;
      }
      return i;
    }
    clear();
    i += d.len;
  }
  return s.size();
}

namespace {

// find_comment_start looking only at offsets up to `limit` (inclusive).
std::optional<std::size_t> comment_start_upto(std::string_view t, bool at_counts, std::size_t limit) {
  bool dq = false, sq = false;
  std::size_t n = std::min(t.size(), limit == std::string_view::npos ? t.size() : limit + 1);
  for (std::size_t i = 0; i < n; ++i) {
    char c = t[i];
    if (c == '"' && !sq) {
      dq = !dq;
    } else if (c == '\'' && !dq) {
      sq = !sq;
    } else if (dq || sq) {
      continue;
    } else if (c == '#') {
      return i;
    } else if (c == '@' && at_counts && i > 0) {
      char b = t[i - 1];
      if (b == ' ' || b == '\t' || b == '\n' || b == '\f' || b == '\r') return i;
    }
  }
  return std::nullopt;
}

// The rule as written: cut at the first comment marker, trim, take the leading type.
std::string_view take_type_expression_cut(std::string_view s) {
  if (auto cut = find_comment_start(s, true)) s = s.substr(0, *cut);
  s = trim(s);
  if (s.size() >= 2 && starts_with(s, "--")) return s.substr(0, 0);
  return trim(s.substr(0, find_type_expression_end(s)));
}

}  // namespace

std::optional<std::size_t> find_comment_start(std::string_view t, bool at_counts) {
  return comment_start_upto(t, at_counts, std::string_view::npos);
}

std::string_view take_type_expression(std::string_view s) {
  // A comment marker after the end of the type cannot change where the type ends, so only the
  // text up to that end is searched for one; callers reading lists then stay linear.
  std::size_t lead = text::skip_ws(s, 0);
  std::string_view t = s.substr(lead);
  if (starts_with(t, "--")) return take_type_expression_cut(s);
  std::size_t end = find_type_expression_end(t);
  if (comment_start_upto(s, true, lead + end)) return take_type_expression_cut(s);
  return trim(t.substr(0, end));
}

std::vector<std::string_view> words_before_comment(std::string_view s) {
  if (auto cut = find_comment_start(s, true)) s = s.substr(0, *cut);
  std::vector<std::string_view> out;
  std::size_t i = text::skip_ws(s, 0);
  while (i < s.size()) {
    std::size_t e = text::find_ws(s, i);
    out.push_back(s.substr(i, e - i));
    i = text::skip_ws(s, e);
  }
  return out;
}

std::string_view cut_before_description(std::string_view t) {
  if (auto at = description_at(t)) return trim_end(t.substr(0, *at));
  return trim_end(t);
}

std::optional<std::string> description_text(std::string_view t) {
  t = trim(t);
  if (!t.empty() && (t[0] == '@' || t[0] == '#')) t = trim_start(t.substr(1));
  if (t.empty()) return std::nullopt;
  return std::string(t);
}

std::optional<std::string> leading_identifier(std::string_view t) {
  std::string_view w = text::first_word(t);
  if (w.empty()) return std::nullopt;
  bool first = true;
  for (std::size_t i = 0; i < w.size();) {
    text::Decoded d = decode_at(w, i);
    bool ok = d.cp == '_' || text::is_alphabetic(d.cp) || (!first && text::is_numeric(d.cp));
    if (!ok) return std::nullopt;
    first = false;
    i += d.len;
  }
  return std::string(w);
}

std::vector<NameItem> split_annotation_words(std::string_view s) {
  std::vector<NameItem> out;
  std::size_t i = 0;
  while (true) {
    i = text::skip_ws(s, i);
    std::string_view rest = s.substr(i);
    if (rest.size() >= 2 && starts_with(rest, "--")) break;
    std::size_t e = i;
    while (e < s.size()) {
      text::Decoded d = decode_at(s, e);
      if (text::is_white_space(d.cp) || d.cp == '#' || d.cp == ',' || d.cp == ':') break;
      e += d.len;
    }
    if (e == i) break;
    NameItem item{s.substr(i, e - i), std::nullopt};
    std::size_t after = text::skip_ws(s, e);
    std::size_t item_end = e;
    if (after < s.size() && s[after] == ':') {
      std::string_view tail = s.substr(after + 1);
      std::string_view tt = take_type_expression(tail);
      if (tt.empty()) {
        item.type_text = tail.substr(0, 0);
        item_end = after + 1;
      } else {
        int depth = 0;
        bool dq = false, sq = false;
        for (std::size_t k = 0; k < tt.size(); ++k) {
          char c = tt[k];
          if (c == '"' && !sq) {
            dq = !dq;
          } else if (c == '\'' && !dq) {
            sq = !sq;
          } else if (dq || sq) {
            continue;
          } else if (is_open_bracket(c)) {
            ++depth;
          } else if (is_close_bracket(c)) {
            if (depth > 0) --depth;
          } else if (c == ',' && depth == 0) {
            tt = tt.substr(0, k);
            break;
          }
        }
        tt = trim_end(tt);
        item.type_text = tt;
        item_end = static_cast<std::size_t>(tt.data() - s.data()) + tt.size();
      }
    }
    out.push_back(item);
    std::size_t next = text::skip_ws(s, item_end);
    if (next < s.size() && s[next] == ',') {
      i = next + 1;
      continue;
    }
    break;
  }
  return out;
}

std::vector<AnnotationType> parse_annotation_type_list(std::string_view s) {
  std::string_view first = take_type_expression(s);
  if (first.empty()) return {};
  std::string_view rest = s;
  if (auto cut = find_comment_start(rest, true)) rest = rest.substr(0, *cut);
  rest = trim(rest);
  std::vector<AnnotationType> out;
  while (true) {
    rest = trim_start(rest);
    if (rest.size() >= 2 && starts_with(rest, "--")) break;
    std::size_t end = find_type_expression_end(rest);
    std::string_view piece = trim(rest.substr(0, end));
    if (piece.empty()) break;
    out.push_back(parse_annotation_type(piece));
    rest = trim_start(rest.substr(end));
    if (!rest.empty() && rest[0] == ',') {
      rest.remove_prefix(1);
      continue;
    }
    break;
  }
  if (out.size() >= 2) return out;
  out.clear();
  out.push_back(parse_annotation_type(first));
  return out;
}

std::optional<std::vector<ReturnAnnotation>> parse_return_list(std::string_view s) {
  // The pieces are found first and their types parsed only for a list: most return lines
  // hold one type, which the caller then reads in its own way.
  struct Piece {
    std::string_view type;
    std::optional<std::string> name;
  };
  std::vector<Piece> pieces;
  std::string_view rest = trim(s);
  while (true) {
    std::size_t end = find_type_expression_end(rest);
    std::string_view type = trim(rest.substr(0, end));
    if (type.empty()) return std::nullopt;
    rest = trim_start(rest.substr(end));
    std::optional<std::string> name;
    if (!rest.empty() && (text::is_ascii_alpha(rest[0]) || rest[0] == '_')) {
      std::size_t n = 0;
      while (n < rest.size() && text::is_ascii_word(rest[n])) ++n;
      name = std::string(rest.substr(0, n));
      rest = trim_start(rest.substr(n));
    }
    pieces.push_back({type, std::move(name)});
    if (!rest.empty() && rest[0] == ',') {
      rest = trim_start(rest.substr(1));
      continue;
    }
    break;
  }
  if (pieces.size() < 2) return std::nullopt;
  std::vector<ReturnAnnotation> out;
  out.reserve(pieces.size());
  for (Piece& piece : pieces) out.push_back({std::move(piece.name), parse_annotation_type(piece.type), std::nullopt});
  out.back().description = description_text(rest);
  return out;
}

ReturnAnnotation parse_return_annotation(std::string_view s, bool group_is_tuple) {
  std::string_view t = trim(s);
  if (!t.empty() && t[0] == '(') {
    std::vector<ty::Tuple> groups;
    bool single_after_blank = false;
    std::string_view cur = t;
    while (true) {
      auto close = close_paren(cur, 0);
      if (!close) break;
      TypeParseState state;
      ty::Tuple group;
      for (std::string_view raw : split_top_level(cur.substr(1, *close - 1), ',')) {
        std::string_view piece = trim(raw);
        if (piece.empty()) continue;
        group.positions.push_back(parse_tuple_position(piece, state));
      }
      std::string_view after = trim_start(cur.substr(*close + 1));
      if (groups.empty()) single_after_blank = is_all_white_space(after);
      std::optional<std::size_t> next;
      for (std::size_t k = 0; k < after.size(); ++k) {
        if (after[k] != '|') continue;
        std::size_t j = text::skip_ws(after, k + 1);
        if (j < after.size() && after[j] == '(') {
          next = k;
          break;
        }
      }
      if (next) {
        group.description = description_text(after.substr(0, *next));
        groups.push_back(std::move(group));
        cur = trim_start(after.substr(*next + 1));
        continue;
      }
      group.description = description_text(after);
      groups.push_back(std::move(group));
      break;
    }
    if (groups.size() >= 2) {
      std::vector<AnnotationType> members;
      members.reserve(groups.size());
      for (auto& g : groups) members.emplace_back(std::move(g));
      return ReturnAnnotation{std::nullopt, AnnotationType::union_of(std::move(members)), std::nullopt};
    }
    if (groups.size() == 1) {
      std::size_t n = groups[0].positions.size();
      if (n >= 2 || (n == 1 && (group_is_tuple || single_after_blank))) {
        return ReturnAnnotation{std::nullopt, AnnotationType(std::move(groups[0])), std::nullopt};
      }
    }
  }
  std::optional<std::string> description;
  if (auto at = description_at(t)) {
    std::string_view d = trim(t.substr(*at + 1));
    if (!d.empty()) description = std::string(d);
    t = t.substr(0, *at);
  }
  std::size_t end = find_type_expression_end(t);
  std::string_view type = t.substr(0, end);
  std::string_view rest = trim(t.substr(end));
  if (starts_with(rest, "...")) {
    return ReturnAnnotation{std::nullopt, AnnotationType::var_args(parse_annotation_type(type)), std::move(description)};
  }
  std::optional<std::string> name = leading_identifier(rest);
  if (name) rest = trim_start(rest).substr(name->size());
  if (!description) description = description_text(rest);
  return ReturnAnnotation{std::move(name), parse_annotation_type(type), std::move(description)};
}

}  // namespace orvane::engine::annotations
