// The packed form of protocol diagnostic lists: LEB128 counts, length-prefixed strings and a
// flag byte per record saying which of the usual fields follow.
#include "server/lsp/seams/stored_diagnostics.hpp"

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "server/lsp/jsonrpc.hpp"
#include "server/lsp/protocol_diagnostics.hpp"

namespace orvane::server::lsp {
namespace {

// The first byte: a list of records, or some other value kept whole.
constexpr char kList = 'L';
constexpr char kValue = 'V';
// Each record: an object packed field by field, or anything else kept whole.
constexpr char kPackedRecord = 'P';
constexpr char kWholeRecord = 'W';

// One bit per field of a packed record. The flag byte comes before the fields, and the fields then
// follow in the fixed order of `write_record`, which `read_record` must repeat exactly, since
// nothing in the bytes names them. `kDefaultSource` and `kOwnSource` are never set together: a
// record has at most one `source`.
enum RecordField : std::uint8_t {
  kRange = 1U << 0U,
  kSeverity = 1U << 1U,
  kCode = 1U << 2U,
  kDefaultSource = 1U << 3U,
  kOwnSource = 1U << 4U,
  kMessage = 1U << 5U,
  kRelated = 1U << 6U,
  kExtras = 1U << 7U,  // the other keys, and usual keys of an unusual shape, as one object
};
// Tags have no flag bit left: the extras byte says whether they are packed.
constexpr std::uint8_t kPackedTags = 1U << 0U;

// Appends to one growing buffer. Each method here has its counterpart in `Reader`, and the two
// must change together.
class Writer {
 public:
  void byte(std::uint8_t b) { out_.push_back(static_cast<char>(b)); }
  // LEB128: seven bits per byte, lowest first, with the top bit set on all but the last. 300
  // becomes 0xAC 0x02: the low seven bits are 44, with the top bit set 0xAC, and 300 >> 7 leaves
  // 2. Zero still takes one byte.
  void count(std::uint64_t n) {
    while (n >= 0x80) {
      // The cast drops everything above the low byte, so just the seven payload bits and the
      // continuation bit remain.
      byte(static_cast<std::uint8_t>(n | 0x80U));
      n >>= 7U;
    }
    byte(static_cast<std::uint8_t>(n));
  }
  void text(std::string_view s) {
    count(s.size());
    out_.append(s);
  }
  // A packable integer with its JSON kind in the low bit, so it reads back as the same kind.
  void number(const Json& j) {
    const std::uint64_t value = j.is_number_unsigned() ? j.get<std::uint64_t>()
                                                       : static_cast<std::uint64_t>(j.get<std::int64_t>());
    // An unsigned 5 is written as 10 and a signed 5 as 11. The shift loses the top bit, so callers
    // must have checked the value with `packable_number`.
    count((value << 1U) | (j.is_number_unsigned() ? 0U : 1U));
  }
  // The fallback for any shape: MessagePack bytes behind their length, so the reader knows where
  // the value ends.
  void whole(const Json& j) {
    std::vector<std::uint8_t> packed = Json::to_msgpack(j);
    count(packed.size());
    out_.append(reinterpret_cast<const char*>(packed.data()), packed.size());
  }
  // An exact-size copy: the lists live as long as the server.
  std::string take() { return std::string(out_); }

 private:
  std::string out_;
};

// Walks the bytes front to back and throws `std::out_of_range` instead of reading past the end. It
// only views its input, so the string behind it must outlive the reader.
class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}
  std::uint8_t byte() {
    if (at_ >= in_.size()) throw std::out_of_range("stored diagnostics end early");
    return static_cast<std::uint8_t>(in_[at_++]);
  }
  std::uint64_t count() {
    std::uint64_t n = 0;
    for (unsigned shift = 0;; shift += 7) {
      const std::uint8_t b = byte();
      // Groups arrive lowest first: for 0xAC 0x02 this gives 44, then 44 | (2 << 7) = 300.
      n |= static_cast<std::uint64_t>(b & 0x7FU) << shift;
      if ((b & 0x80U) == 0) return n;
    }
  }
  std::string_view bytes() {
    const std::uint64_t n = count();
    // `at_` never passes the size, so the subtraction cannot wrap, whereas `at_ + n` could for a
    // huge length.
    if (n > in_.size() - at_) throw std::out_of_range("stored diagnostics end early");
    const std::string_view s = in_.substr(at_, n);
    at_ += n;
    return s;
  }
  std::string text() { return std::string(bytes()); }
  Json number() {
    const std::uint64_t n = count();
    // The inverse of `Writer::number`: 11 has its low bit set and gives a signed 5, while 10 gives
    // an unsigned 5.
    if ((n & 1U) != 0) return Json(static_cast<std::int64_t>(n >> 1U));
    return Json(n >> 1U);
  }
  Json whole() {
    const std::string_view packed = bytes();
    return Json::from_msgpack(packed.begin(), packed.end());
  }

 private:
  std::string_view in_;
  std::size_t at_ = 0;
};

// Non-negative integers below 2^62 pack; the shift keeps their kind bit.
bool packable_number(const Json& j) {
  // Tested first because `is_number_integer` is also true for unsigned values.
  if (j.is_number_unsigned()) return j.get<std::uint64_t>() < (std::uint64_t{1} << 62U);
  if (j.is_number_integer()) {
    const auto v = j.get<std::int64_t>();
    // Negative numbers are refused, since the packed form has no room for a sign. A refused
    // severity of -1 ends up in the extras and still reads back unchanged.
    return v >= 0 && v < (std::int64_t{1} << 62);
  }
  return false;
}

// Exact match on the key set: with equal sizes and every listed key present, no other key can
// exist. The keys listed must be distinct. One extra key has to fail the test, as the packed form
// would drop it silently.
bool has_only_keys(const Json& j, std::initializer_list<std::string_view> keys) {
  if (!j.is_object() || j.size() != keys.size()) return false;
  for (const auto key : keys) {
    if (!j.contains(key)) return false;
  }
  return true;
}

bool packable_position(const Json& j) {
  return has_only_keys(j, {"line", "character"}) && packable_number(j["line"]) && packable_number(j["character"]);
}

// Only a range that passes may go to `write_range`, which looks its keys up unchecked.
bool packable_range(const Json& j) {
  return has_only_keys(j, {"start", "end"}) && packable_position(j["start"]) && packable_position(j["end"]);
}

// All or nothing: one entry of an unusual shape sends the entire array to the extras. An empty
// array passes and is stored as a count of 0, so it stays distinct from a missing key.
bool packable_related(const Json& j) {
  if (!j.is_array()) return false;
  for (const auto& r : j) {
    if (!has_only_keys(r, {"location", "message"}) || !r["message"].is_string()) return false;
    const Json& location = r["location"];
    if (!has_only_keys(location, {"uri", "range"}) || !location["uri"].is_string()) return false;
    if (!packable_range(location["range"])) return false;
  }
  return true;
}

bool packable_tags(const Json& j) {
  if (!j.is_array()) return false;
  for (const auto& t : j) {
    if (!packable_number(t)) return false;
  }
  return true;
}

void write_range(Writer& w, const Json& range) {
  w.number(range["start"]["line"]);
  w.number(range["start"]["character"]);
  w.number(range["end"]["line"]);
  w.number(range["end"]["character"]);
}

// Reads four numbers in the order `write_range` put them: start line, start character, end line,
// end character. Each read is a statement of its own, which fixes that order.
Json read_range(Reader& r) {
  Json start = Json::object();
  start["line"] = r.number();
  start["character"] = r.number();
  Json end = Json::object();
  end["line"] = r.number();
  end["character"] = r.number();
  Json range = Json::object();
  range["start"] = std::move(start);
  range["end"] = std::move(end);
  return range;
}

// Works in two passes. The first sorts each key into a flag or into `extras`; the second writes
// the flagged fields in fixed order, since the flags must be complete before they are written.
// With an unsigned severity, {"severity": 1, "message": "x"} becomes five bytes: 'P', 0x22
// (severity 0x02 | message 0x20), 0x02 for the number, 0x01 for the length, and 'x'.
void write_record(Writer& w, const Json& record) {
  if (!record.is_object()) {
    w.byte(static_cast<std::uint8_t>(kWholeRecord));
    w.whole(record);
    return;
  }
  std::uint8_t fields = 0;
  std::uint8_t more = 0;
  Json extras = Json::object();
  for (const auto& [key, value] : record.items()) {
    if (key == "range" && packable_range(value)) {
      fields |= kRange;
    } else if (key == "severity" && packable_number(value)) {
      fields |= kSeverity;
    } else if (key == "code" && value.is_string()) {
      fields |= kCode;
    } else if (key == "source" && value.is_string()) {
      // The usual source costs no more than its flag bit; any other string is written out after
      // the code.
      fields |= value.get_ref<const std::string&>() == kDiagnosticSource ? kDefaultSource : kOwnSource;
    } else if (key == "message" && value.is_string()) {
      fields |= kMessage;
    } else if (key == "relatedInformation" && packable_related(value)) {
      fields |= kRelated;
    } else if (key == "tags" && packable_tags(value)) {
      more |= kPackedTags;
    } else {
      // Takes unknown keys and also known keys whose value failed its check, such as a numeric
      // `code`. A key is either packed or in here, never both.
      extras[key] = value;
    }
  }
  // Packed tags alone also need this flag, because the byte that announces them belongs to the
  // extras section.
  if (more != 0 || !extras.empty()) fields |= kExtras;
  w.byte(static_cast<std::uint8_t>(kPackedRecord));
  w.byte(fields);
  if (fields & kRange) write_range(w, record["range"]);
  if (fields & kSeverity) w.number(record["severity"]);
  if (fields & kCode) w.text(record["code"].get_ref<const std::string&>());
  if (fields & kOwnSource) w.text(record["source"].get_ref<const std::string&>());
  if (fields & kMessage) w.text(record["message"].get_ref<const std::string&>());
  if (fields & kRelated) {
    const Json& related = record["relatedInformation"];
    w.count(related.size());
    for (const auto& r : related) {
      w.text(r["location"]["uri"].get_ref<const std::string&>());
      write_range(w, r["location"]["range"]);
      w.text(r["message"].get_ref<const std::string&>());
    }
  }
  if (fields & kExtras) {
    w.byte(more);
    if (more & kPackedTags) {
      const Json& tags = record["tags"];
      w.count(tags.size());
      for (const auto& t : tags) w.number(t);
    }
    // Says whether an extras object follows, as the section may exist for the tags alone.
    w.byte(extras.empty() ? 0 : 1);
    if (!extras.empty()) w.whole(extras);
  }
}

// Must mirror `write_record` step by step: a field read out of order or skipped shifts everything
// after it, including the records that follow.
Json read_record(Reader& r) {
  const std::uint8_t kind = r.byte();
  if (kind == static_cast<std::uint8_t>(kWholeRecord)) return r.whole();
  const std::uint8_t fields = r.byte();
  Json record = Json::object();
  if (fields & kRange) record["range"] = read_range(r);
  if (fields & kSeverity) record["severity"] = r.number();
  if (fields & kCode) record["code"] = r.text();
  // Restored from the flag alone; no bytes are consumed.
  if (fields & kDefaultSource) record["source"] = kDiagnosticSource;
  if (fields & kOwnSource) record["source"] = r.text();
  if (fields & kMessage) record["message"] = r.text();
  if (fields & kRelated) {
    Json related = Json::array();
    const std::uint64_t n = r.count();
    for (std::uint64_t i = 0; i < n; ++i) {
      Json location = Json::object();
      location["uri"] = r.text();
      location["range"] = read_range(r);
      Json entry = Json::object();
      entry["location"] = std::move(location);
      entry["message"] = r.text();
      related.push_back(std::move(entry));
    }
    record["relatedInformation"] = std::move(related);
  }
  if (fields & kExtras) {
    const std::uint8_t more = r.byte();
    if (more & kPackedTags) {
      Json tags = Json::array();
      const std::uint64_t n = r.count();
      for (std::uint64_t i = 0; i < n; ++i) tags.push_back(r.number());
      record["tags"] = std::move(tags);
    }
    if (r.byte() != 0) {
      Json extras = r.whole();
      // Cannot overwrite a field restored above, because the writer put each key in exactly one
      // place.
      for (auto& [key, value] : extras.items()) record[key] = std::move(value);
    }
  }
  return record;
}

}  // namespace

// The empty array is stored as no bytes at all, which makes it equal to a default-made object and
// is what `empty_list` tests. Every other value, null and the empty object included, gets at least
// its leading tag byte.
StoredDiagnostics::StoredDiagnostics(const nlohmann::json& records) {
  if (records.is_array() && records.empty()) return;
  Writer w;
  if (!records.is_array()) {
    w.byte(static_cast<std::uint8_t>(kValue));
    w.whole(records);
  } else {
    w.byte(static_cast<std::uint8_t>(kList));
    w.count(records.size());
    for (const auto& record : records) write_record(w, record);
  }
  bytes_ = w.take();
}

// No bytes means the empty list, so that case is answered before the reader, which would throw on
// the missing tag byte. Otherwise the tag chooses between one whole value and a counted run of
// records.
nlohmann::json StoredDiagnostics::to_json() const {
  if (bytes_.empty()) return Json::array();
  Reader r(bytes_);
  if (r.byte() == static_cast<std::uint8_t>(kValue)) return r.whole();
  Json records = Json::array();
  const std::uint64_t n = r.count();
  for (std::uint64_t i = 0; i < n; ++i) records.push_back(read_record(r));
  return records;
}

}  // namespace orvane::server::lsp
