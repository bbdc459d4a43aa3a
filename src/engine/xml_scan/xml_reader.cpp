// The UI XML pull tokenizer: one forward pass, an explicit stack of open names, no recursion.
#include "engine/xml_scan/xml_reader.hpp"

#include <cstdint>

#include "platform/utf8.hpp"
#include "platform/utf8_repair.hpp"
#include "syntax/unicode.hpp"

namespace orvane::engine::xml_scan {
namespace {

// Turns UI XML text into events by scanning forward from `at_`. next() cuts text runs itself and
// hands whatever starts with '<' to read_markup, which passes over comments, declarations and
// processing instructions and sends tags to read_tag or read_end_tag. Those two push and pop
// `open_`, so that end tags can be matched. Malformed markup goes through fail, which stores the
// event that next() then repeats. A tag's attributes stay one raw view until XmlAttributeCursor
// splits them, and references are decoded only by unescape_xml_text.
bool is_xml_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Bytes that end a tag or attribute name.
bool ends_xml_name(char c) { return is_xml_space(c) || c == '/' || c == '>' || c == '<' || c == '='; }

// Looser than the XML name rules: a digit or '-' may also start a name.
bool starts_xml_name(char c) { return !ends_xml_name(c) && c != '"' && c != '\'' && c != '!' && c != '?'; }

std::size_t skip_xml_space(std::string_view text, std::size_t at) {
  while (at < text.size() && is_xml_space(text[at])) ++at;
  return at;
}

bool is_scalar_value(std::uint32_t c) { return c != 0 && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

// The code point of a numeric reference body ("#65", "#x41"), or nothing.
std::optional<char32_t> numeric_reference(std::string_view body) {
  if (body.size() < 2 || body[0] != '#') return std::nullopt;
  // Only a lower-case 'x' marks hex; in "#X41" the 'X' is read as a decimal digit and refused.
  const bool hex = body[1] == 'x';
  std::string_view digits = body.substr(hex ? 2 : 1);
  if (digits.empty()) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : digits) {
    std::uint32_t d;
    if (c >= '0' && c <= '9') {
      d = static_cast<std::uint32_t>(c - '0');
    } else if (hex && c >= 'a' && c <= 'f') {
      d = static_cast<std::uint32_t>(c - 'a' + 10);
    } else if (hex && c >= 'A' && c <= 'F') {
      d = static_cast<std::uint32_t>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    value = value * (hex ? 16 : 10) + d;
    // Checked after each digit: a value of at most 0x10FFFF times 16 still fits in 32 bits, so no
    // number of digits can wrap around to a valid code point.
    if (value > 0x10FFFF) return std::nullopt;
  }
  if (!is_scalar_value(value)) return std::nullopt;
  return static_cast<char32_t>(value);
}

}  // namespace

XmlReader::XmlReader(std::string_view text) : text_(text) {
  // A UTF-8 byte order mark would otherwise come out as text; positions still count its three
  // bytes.
  if (text_.starts_with("\xEF\xBB\xBF")) at_ = 3;
}

XmlEvent XmlReader::fail(std::string_view message) {
  XmlEvent e;
  e.kind = XmlEventKind::Error;
  e.text = message;
  // `at_` moves only once a construct has been read whole, so an error's position is the start of
  // the markup that failed, not its end.
  e.position = at_;
  stopped_ = e;
  return e;
}

std::string_view XmlReader::local_name(std::string_view raw) {
  // Only the first colon splits: "a:b:c" gives "b:c".
  const std::size_t colon = raw.find(':');
  std::string_view local = colon == std::string_view::npos ? raw : raw.substr(colon + 1);
  if (platform::is_valid_utf8(local)) return local;
  name_scratch_ = platform::replace_invalid_utf8(local);
  return name_scratch_;
}

XmlEvent XmlReader::next() {
  if (stopped_) return *stopped_;
  if (at_ >= text_.size()) {
    // A default-made event already has the kind End.
    XmlEvent e;
    e.position = text_.size();
    stopped_ = e;
    return e;
  }
  if (text_[at_] == '<') return read_markup();
  std::size_t end = text_.find('<', at_);
  if (end == std::string_view::npos) end = text_.size();
  XmlEvent e;
  e.kind = XmlEventKind::Text;
  e.text = text_.substr(at_, end - at_);
  e.position = end;
  at_ = end;
  return e;
}

XmlEvent XmlReader::read_markup() {
  const std::string_view rest = text_.substr(at_);
  if (rest.starts_with("<!--")) {
    // The search starts after the four opening bytes, so the dashes of "<!-->" cannot also serve
    // as the close.
    const std::size_t close = text_.find("-->", at_ + 4);
    if (close == std::string_view::npos) return fail("unterminated comment");
    at_ = close + 3;
    return next();
  }
  if (rest.starts_with("<![CDATA[")) {
    const std::size_t close = text_.find("]]>", at_ + 9);
    if (close == std::string_view::npos) return fail("unterminated CDATA section");
    XmlEvent e;
    e.kind = XmlEventKind::CData;
    e.text = text_.substr(at_ + 9, close - (at_ + 9));
    at_ = close + 3;
    e.position = at_;
    return e;
  }
  // Comments and CDATA sections also start with "<!", so this test has to come after theirs.
  if (rest.starts_with("<!")) {
    // A declaration such as DOCTYPE: passed over whole, internal subset included, never read.
    std::size_t i = at_ + 2;
    // In `<!DOCTYPE a [<!ENTITY b "]>">]>` the quoted "]>" is ignored, the next '>' is still
    // inside one bracket, and only the last '>' ends the declaration.
    int brackets = 0;
    char quote = 0;
    for (; i < text_.size(); ++i) {
      const char c = text_[i];
      if (quote != 0) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '[') {
        ++brackets;
      } else if (c == ']') {
        if (brackets > 0) --brackets;
      } else if (c == '>' && brackets == 0) {
        break;
      }
    }
    if (i >= text_.size()) return fail("unterminated declaration");
    at_ = i + 1;
    return next();
  }
  if (rest.starts_with("<?")) {
    const std::size_t close = text_.find("?>", at_ + 2);
    if (close == std::string_view::npos) return fail("unterminated processing instruction");
    at_ = close + 2;
    return next();
  }
  if (rest.starts_with("</")) return read_end_tag();
  if (rest.size() < 2 || !starts_xml_name(rest[1])) return fail("'<' not followed by a name");
  return read_tag();
}

XmlEvent XmlReader::read_end_tag() {
  std::size_t i = at_ + 2;
  const std::size_t name_start = i;
  while (i < text_.size() && !ends_xml_name(text_[i])) ++i;
  const std::string_view raw = text_.substr(name_start, i - name_start);
  i = skip_xml_space(text_, i);
  if (i >= text_.size()) return fail("unterminated end tag");
  if (raw.empty() || text_[i] != '>') return fail("malformed end tag");
  if (open_.empty()) return fail("end tag without a start tag");
  // Names are compared as written, so `<a:b>` is closed by `</a:b>` and not by `</b>`.
  if (open_.back() != raw) return fail("mismatched end tag");
  open_.pop_back();
  at_ = i + 1;
  XmlEvent e;
  e.kind = XmlEventKind::EndTag;
  e.raw_name = raw;
  e.name = local_name(raw);
  e.position = at_;
  return e;
}

XmlEvent XmlReader::read_tag() {
  std::size_t i = at_ + 1;
  const std::size_t name_start = i;
  while (i < text_.size() && !ends_xml_name(text_[i])) ++i;
  const std::size_t name_end = i;
  // Quotes are followed so that a '>' inside an attribute value does not end the tag.
  char quote = 0;
  for (; i < text_.size(); ++i) {
    const char c = text_[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      break;
    }
  }
  if (i >= text_.size()) return fail("unterminated tag");
  const bool empty = i > name_end && text_[i - 1] == '/';
  XmlEvent e;
  e.kind = empty ? XmlEventKind::EmptyTag : XmlEventKind::StartTag;
  e.raw_name = text_.substr(name_start, name_end - name_start);
  // For `<a/>`, counted from the '<', name_end is 2 and i is 3, so the slash is left out and the
  // attribute text has length 3 - 1 - 2 = 0.
  e.attributes = text_.substr(name_end, (empty ? i - 1 : i) - name_end);
  // An empty tag gets no end tag, so pushing it would make the next end tag a mismatch.
  if (!empty) open_.push_back(e.raw_name);
  at_ = i + 1;
  e.name = local_name(e.raw_name);
  e.position = at_;
  return e;
}

std::optional<XmlAttribute> XmlAttributeCursor::next() {
  while (true) {
    at_ = skip_xml_space(text_, at_);
    if (at_ >= text_.size()) return std::nullopt;
    const std::size_t name_start = at_;
    while (at_ < text_.size() && !ends_xml_name(text_[at_]) && text_[at_] != '"' && text_[at_] != '\'') ++at_;
    // The byte here is one that cannot begin a name, such as '=' or a quote; without the step past
    // it the loop would stay in place forever.
    if (at_ == name_start) {
      ++at_;  // a stray byte
      continue;
    }
    const std::string_view name = text_.substr(name_start, at_ - name_start);
    at_ = skip_xml_space(text_, at_);
    // `at_` already stands on what follows, so `a b="1"` drops a and still gives b.
    if (at_ >= text_.size() || text_[at_] != '=') continue;  // a name without a value
    at_ = skip_xml_space(text_, at_ + 1);
    if (at_ >= text_.size()) return std::nullopt;
    const char quote = text_[at_];
    // An unquoted value is passed over up to the next space: `a=1 b="2"` gives only b.
    if (quote != '"' && quote != '\'') {
      while (at_ < text_.size() && !is_xml_space(text_[at_])) ++at_;
      continue;
    }
    const std::size_t close = text_.find(quote, at_ + 1);
    if (close == std::string_view::npos) {
      // Moving to the end makes later calls give nothing too.
      at_ = text_.size();
      return std::nullopt;
    }
    const std::string_view value = text_.substr(at_ + 1, close - at_ - 1);
    // Advancing before the two checks below drops a refused attribute alone; the ones after it are
    // still read.
    at_ = close + 1;
    if (value.find('<') != std::string_view::npos) continue;
    if (!platform::is_valid_utf8(name) || !platform::is_valid_utf8(value)) continue;
    return XmlAttribute{name, value};
  }
}

std::optional<std::string> unescape_xml_text(std::string_view raw) {
  std::string out;
  // No accepted reference decodes to more bytes than it takes up, so this reservation is enough.
  out.reserve(raw.size());
  std::size_t at = 0;
  while (at < raw.size()) {
    const std::size_t amp = raw.find('&', at);
    if (amp == std::string_view::npos) {
      out.append(raw.substr(at));
      break;
    }
    out.append(raw.substr(at, amp - at));
    const std::size_t semi = raw.find(';', amp + 1);
    if (semi == std::string_view::npos) return std::nullopt;
    const std::string_view body = raw.substr(amp + 1, semi - amp - 1);
    if (body == "lt") {
      out.push_back('<');
    } else if (body == "gt") {
      out.push_back('>');
    } else if (body == "amp") {
      out.push_back('&');
    } else if (body == "quot") {
      out.push_back('"');
    } else if (body == "apos") {
      out.push_back('\'');
    } else if (auto c = numeric_reference(body)) {
      syntax::unicode::append_utf8(out, *c);
    } else {
      return std::nullopt;
    }
    // Decoded text is not scanned again: "&amp;lt;" gives "&lt;", not "<".
    at = semi + 1;
  }
  return out;
}

}  // namespace orvane::engine::xml_scan
