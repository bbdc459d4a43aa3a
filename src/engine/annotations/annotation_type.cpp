// The annotation type parser: ordered textual rules under a nesting limit of 64.
#include "engine/annotations/annotation_type.hpp"

#include "engine/annotations/deep_call.hpp"
#include "engine/annotations/text_scan.hpp"
#include "engine/annotations/type_text.hpp"

namespace orvane::engine::annotations {

using text::close_paren;
using text::ends_with;
using text::is_close_bracket;
using text::is_open_bracket;
using text::starts_with;
using text::trim;

// The nil member goes last: `string?` becomes a union of string and nil. `inner` is not checked
// for a nil it may already hold.
AnnotationType AnnotationType::optional_of(AnnotationType inner) {
  std::vector<AnnotationType> members;
  members.reserve(2);
  members.push_back(std::move(inner));
  members.push_back(simple("nil"));
  return union_of(std::move(members));
}

namespace {

// Next non-space (U+0020 only) byte after i is ':'.
bool colon_follows(std::string_view s, std::size_t i) {
  while (i < s.size() && s[i] == ' ') ++i;
  // Reaching the end of the text counts as no colon.
  return i < s.size() && s[i] == ':';
}

// ASCII letters, digits, "_" and "." only, not starting with ".": no rule but the last reads it.
bool is_plain_type_name(std::string_view t) {
  // A leading dot is refused so that `...` and `...T` reach the variadic rule instead of becoming
  // simple names.
  if (t.empty() || t.front() == '.') return false;
  for (char c : t) {
    if (!text::is_ascii_word(c) && c != '.') return false;
  }
  return true;
}

// Rules 6 and 7: whether a body before a trailing "!" or "?" may take the marker whole.
bool is_plain_body(std::string_view body) {
  // Depth counts only parentheses and angle brackets. A colon outside them in a function text
  // starts its return type, so in `fun(): string?` the marker belongs to the return. In `fun(a:
  // number)?` the colon is inside, and the whole function becomes optional.
  int depth = 0;
  bool colon_at_zero = false;
  for (char c : body) {
    if (c == '(' || c == '<') {
      ++depth;
    } else if (c == ')' || c == '>') {
      if (depth > 0) --depth;
    } else if (c == ':' && depth == 0) {
      colon_at_zero = true;
    }
  }
  if (depth != 0) return false;
  if ((starts_with(body, "fun(") || starts_with(body, "async fun(")) && colon_at_zero) return false;
  return true;
}

// Empty text passes, but rule 14 cannot supply any: its trimmed text does not start with `[`, so
// something always precedes the bracket.
bool is_ascii_word_text(std::string_view s) {
  for (char c : s) {
    if (!text::is_ascii_word(c)) return false;
  }
  return true;
}

bool is_ascii_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (!text::is_ascii_digit(c)) return false;
  }
  return true;
}

// Sorts the pieces into named entries and at most one indexer, and the mix decides the result.
// `{a: T}` is a table literal, `{[K]: V}` is `table<K, V>`, and both together are an intersection
// with the `table` part first. With nothing usable the result is simple `table`.
AnnotationType parse_braces(std::string_view t, TypeParseState& state) {
  std::string_view inner = trim(t.substr(1, t.size() - 2));
  if (inner.empty()) return AnnotationType::simple("table");
  std::vector<TableEntry> entries;
  std::optional<std::pair<AnnotationType, AnnotationType>> indexer;
  for (std::string_view raw : split_top_level(inner, ',')) {
    std::string_view piece = trim(raw);
    if (piece.empty()) continue;
    if (piece[0] == '[') {
      auto close = find_matching_close(piece);
      if (close) {
        std::string_view after = trim(piece.substr(*close + 1));
        if (!after.empty() && after[0] == ':') {
          std::string_view key = trim(piece.substr(1, *close - 1));
          std::string_view value = trim(after.substr(1));
          if (key.empty() || value.empty()) continue;
          // A numeric key is an entry, not an indexer. It keeps its brackets, so `{[1]: T}` and
          // the bracket list `[T]` both store the key `[1]`.
          if (is_ascii_digits(key)) {
            entries.push_back({"[" + std::string(key) + "]", parse_annotation_type(value, state)});
          } else if (!indexer) {
            // Only the first indexer is kept; later ones are skipped without being parsed.
            AnnotationType k = parse_annotation_type(key, state);
            AnnotationType v = parse_annotation_type(value, state);
            indexer.emplace(std::move(k), std::move(v));
          }
          continue;
        }
      }
    }
    // The split is at the first colon, so later ones stay in the value: `cb: fun(x: T): U` gives
    // the name cb and the value `fun(x: T): U`.
    std::size_t colon = piece.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view name = trim(piece.substr(0, colon));
    std::string_view value = trim(piece.substr(colon + 1));
    // A name of just `?` would be left empty once the marker is removed, so the piece is dropped.
    if (name.empty() || name == "?" || value.empty()) continue;
    bool optional = ends_with(name, "?");
    if (optional) name.remove_suffix(1);
    AnnotationType vt = parse_annotation_type(value, state);
    // An optional field has no flag of its own; `a?: T` is stored as a with a union of T and nil.
    if (optional) vt = AnnotationType::optional_of(std::move(vt));
    entries.push_back({std::string(name), std::move(vt)});
  }
  if (!indexer) {
    if (entries.empty()) return AnnotationType::simple("table");
    return ty::TableLiteral{std::move(entries)};
  }
  std::vector<AnnotationType> kv;
  kv.push_back(std::move(indexer->first));
  kv.push_back(std::move(indexer->second));
  AnnotationType table = AnnotationType::parameterized("table", std::move(kv));
  if (entries.empty()) return table;
  std::vector<AnnotationType> members;
  members.push_back(std::move(table));
  members.push_back(ty::TableLiteral{std::move(entries)});
  return AnnotationType::intersection(std::move(members));
}

// An empty piece is kept as a simple type with empty text, so the result always has as many items
// as there were pieces. All of them share one state, so an overflow in one is recorded for the
// whole parse.
std::vector<AnnotationType> parse_pieces(const std::vector<std::string_view>& pieces, TypeParseState& state) {
  std::vector<AnnotationType> out;
  out.reserve(pieces.size());
  for (std::string_view p : pieces) out.push_back(parse_annotation_type(p, state));
  return out;
}

}  // namespace

// Cuts at separators outside quotes and brackets and always returns at least one piece, even for
// empty text. The pieces are untrimmed views into `text`, so that text must outlive them.
std::vector<std::string_view> split_top_level(std::string_view text, char sep) {
  std::vector<std::string_view> out;
  if (text.find(sep) == std::string_view::npos) {
    out.push_back(text);
    return out;
  }
  // Once `ret` is set, the scan is inside a function's return type and the rest of the text stays
  // in the current piece: `x|fun(): y|z` gives `x` and `fun(): y|z`.
  bool dq = false, sq = false, ret = false;
  int depth = 0;
  std::size_t start = 0;
  // Every byte tested here is ASCII, which never occurs inside a multi-byte character.
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '"' && !sq) {
      dq = !dq;
      continue;
    }
    if (c == '\'' && !dq) {
      sq = !sq;
      continue;
    }
    if (dq || sq) continue;
    if (is_open_bracket(c)) {
      ++depth;
    } else if (is_close_bracket(c)) {
      // The depth test limits this to an outermost parenthesis. In `fun(cb: fun(): x)|y` the inner
      // one closes at depth 2 and is ignored, so the text still splits before y.
      if (c == ')' && depth <= 1 && colon_follows(text, i + 1)) ret = true;
      // A stray closing bracket leaves the depth at zero; a negative depth would hide the
      // separators after it.
      if (depth > 0) --depth;
    }
    if (c == sep && depth == 0 && !ret) {
      out.push_back(text.substr(start, i - start));
      start = i + 1;
      ret = false;
    }
  }
  out.push_back(text.substr(start));
  return out;
}

// Unlike `split_top_level`, this has no return-type rule, so a comma at depth zero always
// separates. The list `f: fun(): x, y: z` therefore gives two parameters, and the returns `a, b`
// give two types.
std::vector<std::string_view> split_signature_list(std::string_view text) {
  std::vector<std::string_view> out;
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (is_open_bracket(c)) {
      ++depth;
    } else if (is_close_bracket(c)) {
      if (depth > 0) --depth;
    } else if (c == ',' && depth == 0) {
      out.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  out.push_back(text.substr(start));
  return out;
}

// Finds the bracket that closes the first one opened, skipping quoted text: for `[a][b]` it
// returns 2. Only depth is counted, so the kinds of bracket are not compared. Text whose first
// bracket never closes gives nothing.
std::optional<std::size_t> find_matching_close(std::string_view text) {
  bool dq = false, sq = false;
  int depth = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '"' && !sq) {
      dq = !dq;
    } else if (c == '\'' && !dq) {
      sq = !sq;
    } else if (dq || sq) {
      continue;
    } else if (is_open_bracket(c)) {
      ++depth;
    } else if (is_close_bracket(c)) {
      if (depth == 1) return i;
      if (depth > 0) --depth;
    }
  }
  return std::nullopt;
}

// The type comes first and its end decides where the name is looked for, so the two parts of the
// piece never overlap.
TuplePosition parse_tuple_position(std::string_view piece, TypeParseState& state) {
  std::size_t end = find_type_expression_end(piece);
  TuplePosition pos;
  pos.typ = parse_annotation_type(piece.substr(0, end), state);
  pos.name = leading_identifier(piece.substr(end));
  return pos;
}

// The entry point for every nested parse, because the depth is counted here. At the limit the text
// is not read at all: even a plain name becomes `any`, and `overflowed` stays set for the caller
// to see.
AnnotationType parse_annotation_type(std::string_view text, TypeParseState& state) {
  if (state.depth >= MAX_TYPE_NESTING) {
    state.overflowed = true;
    return AnnotationType::simple("any");
  }
  // A plain name, the commonest type text, meets no rule before the last: it is the simple type
  // of itself.
  if (std::string_view t = trim(text); is_plain_type_name(t)) return AnnotationType::simple(std::string(t));
  // The increment and decrement must stay paired around the call. Sibling types, such as the
  // members of a union, then each start from the same depth instead of using up the limit
  // together.
  ++state.depth;
  AnnotationType out = detail::deep_call([&] { return parse_type_expression(text, state); });
  --state.depth;
  return out;
}

// The state is local, so an overflow cannot be told from the result; callers that need to know
// must pass their own state.
AnnotationType parse_annotation_type(std::string_view text) {
  TypeParseState state;
  return parse_annotation_type(text, state);
}

// The first rule that returns wins, so their order sets precedence; a rule that does not fit falls
// through to the next. Call this through `parse_annotation_type`, since it does not count its own
// level.
AnnotationType parse_type_expression(std::string_view text, TypeParseState& state) {
  std::string_view t = trim(text);
  // 1. Empty.
  if (t.empty()) return AnnotationType::simple("");
  // 2. Backtick.
  if (t.size() >= 2 && t.front() == '`' && t.back() == '`') {
    return AnnotationType::backtick(parse_annotation_type(t.substr(1, t.size() - 2), state));
  }
  // 3. Variadic intersection.
  if (t.front() == '&') {
    std::string_view rest = trim(t.substr(1));
    if (starts_with(rest, "...")) {
      std::vector<AnnotationType> members;
      // `rest` keeps its dots so that rule 4 builds the variadic: `&...T` becomes an intersection
      // with that single member. A leading `&` before anything else falls through.
      members.push_back(parse_annotation_type(rest, state));
      return AnnotationType::intersection(std::move(members));
    }
  }
  // 4. Variadic.
  if (starts_with(t, "...")) {
    if (t.size() == 3) return AnnotationType::var_args(AnnotationType::simple("any"));
    return AnnotationType::var_args(parse_annotation_type(t.substr(3), state));
  }
  // 5. Leading "?".
  if (t.front() == '?') {
    // Runs before the union rule, so the marker covers everything after it: `?a|b` is the union
    // a|b made optional. A lone `?` is an optional any.
    std::string_view rest = trim(t.substr(1));
    AnnotationType inner = rest.empty() ? AnnotationType::simple("any") : parse_annotation_type(rest, state);
    return AnnotationType::optional_of(std::move(inner));
  }
  // 6 and 7. Trailing "!" or "?" over a plain body.
  if (t.back() == '!' || t.back() == '?') {
    std::string_view body = t.substr(0, t.size() - 1);
    // Also ahead of the union rule, so `a|b?` makes the whole union optional, not just b. A
    // refused body falls through; `fun(): string?` reaches rule 12, where the return text is
    // parsed with its marker.
    if (is_plain_body(body)) {
      AnnotationType inner = parse_annotation_type(body, state);
      if (t.back() == '!') return AnnotationType::non_nil(std::move(inner));
      return AnnotationType::optional_of(std::move(inner));
    }
  }
  // 8. Union.
  if (t.find('|') != std::string_view::npos) {
    auto pieces = split_top_level(t, '|');
    // A `|` found only inside brackets or quotes leaves one piece, and the text goes on to later
    // rules. Splitting here before rule 9 makes `&` bind tighter: `a & b | c` is a union whose
    // first member is an intersection.
    if (pieces.size() >= 2) return AnnotationType::union_of(parse_pieces(pieces, state));
  }
  // 9. Intersection.
  if (t.find('&') != std::string_view::npos) {
    auto pieces = split_top_level(t, '&');
    if (pieces.size() >= 2) return AnnotationType::intersection(parse_pieces(pieces, state));
  }
  // 10. keyof.
  if (t.size() > 5 && starts_with(t, "keyof ")) {
    std::string_view rest = trim(t.substr(6));
    if (!rest.empty()) return ty::KeyOf{std::string(rest)};
  }
  // 11. Parentheses: grouping or tuple.
  if (t.front() == '(') {
    auto close = close_paren(t, 0);
    // The opening parenthesis must close at the very end. In `(a|b)[]` it closes earlier, so the
    // text goes on to rule 14 as an array.
    if (close && *close == t.size() - 1) {
      std::string_view inner = t.substr(1, t.size() - 2);
      auto pieces = split_top_level(inner, ',');
      // The count includes empty pieces, so a comma alone makes a tuple: `(a)` is just a, while
      // `(a,)` is a tuple with one position.
      if (pieces.size() == 1) return parse_annotation_type(inner, state);
      ty::Tuple tuple;
      for (std::string_view raw : pieces) {
        std::string_view piece = trim(raw);
        if (piece.empty()) continue;
        tuple.positions.push_back(parse_tuple_position(piece, state));
      }
      return tuple;
    }
  }
  // 12. Function.
  {
    // The `async ` prefix is removed because `parse_fun_signature` expects `fun(` first; the
    // resulting type does not record it.
    std::string_view f = starts_with(t, "async ") ? t.substr(6) : t;
    if (starts_with(f, "fun(")) {
      if (auto sig = parse_fun_signature(f, state)) {
        return ty::Fun{std::move(sig->params), std::move(sig->returns), sig->is_vararg};
      }
    }
  }
  // 13. Bracket list.
  if (t.front() == '[' && t.back() == ']') {
    auto close = find_matching_close(t);
    // In `[a][b]` the first bracket closes at index 2, not at the last index 5, so this is not one
    // list and is kept as plain text.
    if (!close || *close != t.size() - 1) return AnnotationType::simple(std::string(t));
    std::string_view inner = trim(t.substr(1, t.size() - 2));
    if (inner.empty()) return AnnotationType::simple("table");
    std::vector<TableEntry> entries;
    for (std::string_view raw : split_top_level(inner, ',')) {
      std::string_view piece = trim(raw);
      if (piece.empty()) continue;
      // Keys count the entries stored so far, so skipped empty pieces leave no gap: `[a,,b]` gives
      // `[1]` and `[2]`.
      entries.push_back({"[" + std::to_string(entries.size() + 1) + "]", parse_annotation_type(piece, state)});
    }
    if (entries.empty()) return AnnotationType::simple("table");
    return ty::TableLiteral{std::move(entries)};
  }
  // 14. Trailing "]": array or indexed access.
  if (t.back() == ']' && t.front() != '[') {
    int count = 0;
    std::optional<std::size_t> open;
    // Scans backward from just before the final `]` to find its partner, with `count` holding the
    // closed groups still to be left. In `T[a[b]]` the inner pair is passed and `open` is 1. In
    // `T[][]` it is 3, so the prefix `T[]` is parsed again and gives an array of arrays.
    for (std::size_t i = t.size() - 1; i-- > 0;) {
      char c = t[i];
      if (c == '[' && count == 0) {
        open = i;
        break;
      }
      if (is_close_bracket(c)) {
        ++count;
      } else if (is_open_bracket(c)) {
        --count;
      }
    }
    if (open) {
      std::string_view prefix = trim(t.substr(0, *open));
      std::string_view inside = trim(t.substr(*open + 1, t.size() - 2 - *open));
      if (inside.empty()) return AnnotationType::array(parse_annotation_type(prefix, state));
      // Indexed access needs a bare word before the bracket; `a.b[K]` has a dot and ends as simple
      // text.
      if (is_ascii_word_text(prefix)) {
        return ty::IndexedAccess{std::string(prefix), parse_annotation_type(inside, state)};
      }
    }
  }
  // 15. Trailing ">": parameterized.
  if (t.back() == '>') {
    // The first `<` pairs with the final `>`, so inner arguments stay whole: `table<string,
    // list<number>>` has the base `table` and the arguments string and `list<number>`.
    std::size_t lt = t.find('<');
    if (lt != std::string_view::npos) {
      std::string_view base = trim(t.substr(0, lt));
      std::string_view args = t.substr(lt + 1, t.size() - 2 - lt);
      return AnnotationType::parameterized(std::string(base), parse_pieces(split_top_level(args, ','), state));
    }
  }
  // 16. Braces.
  if (t.front() == '{' && t.back() == '}') return parse_braces(t, state);
  // 17. Anything else.
  return AnnotationType::simple(std::string(t));
}

// Text that is not a signature is dropped, so the result may be shorter than `texts` and their
// indexes need not match. A fresh state for each text keeps one overflow from affecting the next.
std::vector<OverloadSig> parse_overload_signatures(const std::vector<std::string>& texts) {
  std::vector<OverloadSig> out;
  for (const std::string& text : texts) {
    TypeParseState state;
    if (auto sig = parse_fun_signature(text, state)) out.push_back(std::move(*sig));
  }
  return out;
}

// Fails only when the text does not start with `fun(` or that parenthesis never closes. Anything
// after the closing parenthesis other than a colon is ignored, leaving the returns empty.
std::optional<OverloadSig> parse_fun_signature(std::string_view text, TypeParseState& state) {
  std::string_view t = trim(text);
  if (t.size() < 4 || !starts_with(t, "fun(")) return std::nullopt;
  auto close = close_paren(t, 3);
  if (!close) return std::nullopt;
  std::string_view params_text = t.substr(4, *close - 4);
  std::string_view rest = trim(t.substr(*close + 1));
  OverloadSig sig;
  // The splitter returns one empty piece for empty text, so without this test `fun()` would gain a
  // nameless parameter.
  if (!params_text.empty()) {
    for (std::string_view raw : split_signature_list(params_text)) {
      std::string_view piece = trim(raw);
      if (piece == "...") {
        sig.is_vararg = true;
        continue;
      }
      if (starts_with(piece, "...")) {
        sig.is_vararg = true;
        // Skips the dots and a colon directly after them, so `...T` and `...: T` read the same
        // type. A typed variadic sets the flag and also adds a parameter named `...`; a bare one
        // sets only the flag.
        std::string_view type_text = trim(piece.substr(starts_with(piece, "...:") ? 4 : 3));
        if (!type_text.empty()) sig.params.push_back({"...", parse_annotation_type(type_text, state), false, {}});
        continue;
      }
      ParamInfo p;
      std::size_t colon = piece.find(':');
      bool optional = false;
      if (colon != std::string_view::npos) {
        // Here the marker becomes a flag and the type is left alone: `x?: T` gives x with type T
        // and `optional` true, not a union with nil.
        std::string_view name = text::strip_trailing(trim(piece.substr(0, colon)), '?', &optional);
        p.name = std::string(name);
        p.typ = parse_annotation_type(trim(piece.substr(colon + 1)), state);
      } else {
        p.name = std::string(text::strip_trailing(piece, '?', &optional));
        // A parameter without a colon is all name, and its type is taken as any.
        p.typ = AnnotationType::simple("any");
      }
      p.optional = optional;
      sig.params.push_back(std::move(p));
    }
  }
  if (!rest.empty() && rest[0] == ':') {
    std::string_view returns = trim(rest.substr(1));
    if (!returns.empty()) {
      for (std::string_view raw : split_signature_list(returns)) {
        // Each return is parsed on its own, so a marker covers one of them: `fun(): a, b?` returns
        // a and an optional b.
        sig.returns.push_back(parse_annotation_type(trim(raw), state));
      }
    }
  }
  return sig;
}

}  // namespace orvane::engine::annotations
