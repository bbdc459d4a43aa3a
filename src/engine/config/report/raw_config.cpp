// Reading a RawConfig: records in object or array form, field kinds, unknown
// keys, duplicate fields and the error texts users see.
#include "engine/config/report/raw_config.hpp"

#include <array>
#include <span>

#include "engine/config/report/json_cursor.hpp"

namespace orvane::engine::config {

// Reads a configuration record from JSON text in one forward pass, driven by a table of fields for
// each record type. read_raw_config sets up the cursor and a RecordReader, whose read_record looks
// up the table through RecordTraits and calls each row's function, which may read a nested record
// in turn. Links on the call stack tie each nested place to its parent, so the sink can learn the
// full path of an unknown key. Failures travel as exceptions, gain a place on the way out if they
// have none, and become an error result at the top.
std::string JsonReadError::display() const {
  return message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

namespace {

using json::Cursor;
using json::ReaderFailure;

// Declared early because the function pointer in FieldEntry names it.
class RecordReader;

// One row of a record's table. An empty alias means there is none. Name and alias share the row,
// so giving both in one object counts as a duplicate.
template <class R>
struct FieldEntry {
  std::string_view name;
  std::string_view alias;
  void (*read)(RecordReader&, R&, const ReaderPathLink&);
};

// Left undefined on purpose of use: each record type needs a specialization with its texts and its
// fields, and the order of the fields is also the order of the array form.
template <class R>
struct RecordTraits;

class RecordReader {
 public:
  // Keeps references to both arguments, so the cursor and the sink must outlive the reader.
  RecordReader(Cursor& cursor, const UnknownKeySink& sink) : cur_(cursor), sink_(sink) {}

  // `null` and the start of anything else; true when the value was null.
  bool take_null() {
    // At the end of the text the optional is empty and compares unequal to 'n', so the answer is
    // false and the caller reports the missing value. Once an 'n' is seen there is no way back:
    // anything but "null" fails.
    if (cur_.skip_white_space() == 'n') {
      cur_.eat();
      cur_.parse_ident("ull");
      return true;
    }
    return false;
  }

  // A null gives the same empty result as a field that isn't there.
  std::optional<bool> read_opt_bool() {
    if (take_null()) return std::nullopt;
    auto c = cur_.skip_white_space();
    if (!c) cur_.fail_peek("EOF while parsing a value");
    if (*c == 't') {
      cur_.eat();
      cur_.parse_ident("rue");
      return true;
    }
    if (*c == 'f') {
      cur_.eat();
      cur_.parse_ident("alse");
      return false;
    }
    // No return is needed here or in the readers below, as the call never comes back.
    cur_.fail_invalid_type("a boolean");
  }

  // Doesn't accept null, so a null inside a string list is a type error although the list itself
  // may be null.
  std::string read_string_value() {
    auto c = cur_.skip_white_space();
    if (!c) cur_.fail_peek("EOF while parsing a value");
    if (*c != '"') cur_.fail_invalid_type("a string");
    return cur_.parse_string();
  }

  std::optional<StringList> read_opt_string_list() {
    if (take_null()) return std::nullopt;
    auto c = cur_.skip_white_space();
    if (!c) cur_.fail_peek("EOF while parsing a value");
    if (*c != '[') cur_.fail_invalid_type("a sequence");
    // The depth is counted before the bracket is eaten, as the cursor asks. An empty list comes
    // back as a present, empty value and so differs from null.
    cur_.enter_container();
    cur_.eat();
    StringList out;
    bool first = true;
    while (cur_.has_next_element(first)) out.push_back(read_string_value());
    cur_.end_seq();
    cur_.leave_container();
    return out;
  }

  std::optional<SeverityMap> read_opt_severity_map() {
    if (take_null()) return std::nullopt;
    auto c = cur_.skip_white_space();
    if (!c) cur_.fail_peek("EOF while parsing a value");
    if (*c != '{') cur_.fail_invalid_type("a map");
    cur_.enter_container();
    cur_.eat();
    SeverityMap out;
    bool first = true;
    while (cur_.has_next_key(first)) {
      std::string key = cur_.parse_string();
      cur_.parse_object_colon();
      // A repeated code replaces the earlier severity, whereas a repeated field in a record is an
      // error.
      out.insert_or_assign(std::move(key), read_string_value());
    }
    cur_.end_map();
    cur_.leave_container();
    return out;
  }

  void read_opt_any() {
    if (take_null()) return;
    // The value is checked and dropped, and its containers count against the nesting limit.
    cur_.skip_value(true);
  }

  template <class R>
  std::optional<R> read_opt_record(const ReaderPathLink& at) {
    if (take_null()) return std::nullopt;
    // This link adds a step for the optional wrapper without a key or index. It lives on the
    // stack, so it is valid only during the call below.
    ReaderPathLink inner{ReaderPathLink::Kind::PassThrough, &at, {}, 0};
    return read_record<R>(inner);
  }

  // Accepts an object or an array and no null. Optional records have null taken off beforehand by
  // read_opt_record, so a null that arrives here is a type error.
  template <class R>
  R read_record(const ReaderPathLink& at) {
    const auto fields = RecordTraits<R>::fields();
    auto c = cur_.skip_white_space();
    if (!c) cur_.fail_peek("EOF while parsing a value");
    R out{};
    if (*c == '[') {
      cur_.enter_container();
      cur_.eat();
      bool first = true;
      try {
        // The array form has no names: element i belongs to row i of the table, and every row
        // needs an element, though it may be null where the field allows it.
        for (std::size_t i = 0; i < fields.size(); ++i) {
          if (!cur_.has_next_element(first)) {
            // For a record with two fields, "[true]" reads row 0, finds no element for i = 1 and
            // fails with "invalid length 1".
            Cursor::fail_data("invalid length " + std::to_string(i) + ", expected " +
                              std::string(RecordTraits<R>::length_text));
          }
          ReaderPathLink element{ReaderPathLink::Kind::SeqElement, &at, {}, i};
          fields[i].read(*this, out, element);
        }
      } catch (ReaderFailure& f) {
        place_after_close(f, true);
        // Rethrows the same object, so outer records see the place that was just filled in.
        throw;
      }
      cur_.end_seq();
      cur_.leave_container();
      return out;
    }
    if (*c == '{') {
      cur_.enter_container();
      cur_.eat();
      // One flag per table row, indexed by k, so a table may have at most 16 rows; the longest
      // here has 14.
      std::array<bool, 16> given{};
      bool first = true;
      try {
        while (cur_.has_next_key(first)) {
          std::string key = cur_.parse_string();
          std::size_t k = 0;
          // Ends with k equal to the table's size when nothing matches. The check for an empty
          // alias matters: without it the key "" would match the first row that has no alias.
          while (k < fields.size() && fields[k].name != key &&
                 (fields[k].alias.empty() || fields[k].alias != key))
            ++k;
          ReaderPathLink member{ReaderPathLink::Kind::MapKey, &at, key, 0};
          if (k == fields.size()) {
            // An unknown key is handed to the sink and isn't an error. Its value must still be
            // well-formed, but its containers don't count against the nesting limit.
            sink_(member);
            cur_.parse_object_colon();
            cur_.skip_value(false);
            continue;
          }
          // Checked before the colon and the value are read. With "addonRoot" followed by
          // "addon_root" both keys find the same row, and the message names `addonRoot`.
          if (given[k]) Cursor::fail_data("duplicate field `" + std::string(fields[k].name) + "`");
          given[k] = true;
          cur_.parse_object_colon();
          fields[k].read(*this, out, member);
        }
      } catch (ReaderFailure& f) {
        place_after_close(f, false);
        throw;
      }
      cur_.end_map();
      cur_.leave_container();
      return out;
    }
    cur_.fail_invalid_type(RecordTraits<R>::expected);
  }

 private:
  // A data error without a place gets the place reached after the reader has
  // tried to close the record.
  void place_after_close(ReaderFailure& f, bool array) {
    // The innermost record that sees the failure settles its place; one that already has a place
    // is left alone.
    if (f.positioned) return;
    // Trying to close the record can consume more bytes and so moves the place that is reported. A
    // second failure on the way is swallowed, because the first one is what the user should see.
    try {
      if (array) cur_.end_seq();
      else cur_.end_map();
    } catch (ReaderFailure&) {
    }
    cur_.fix_position(f);
  }

  Cursor& cur_;
  const UnknownKeySink& sink_;
};

// The lambdas in these macros capture nothing, which lets them convert to the plain function
// pointer in FieldEntry.
#define ORVANE_BOOL_FIELD(R, key, alias, member) \
  FieldEntry<R>{key, alias, [](RecordReader& r, R& o, const ReaderPathLink&) { o.member = r.read_opt_bool(); }}
#define ORVANE_LIST_FIELD(R, key, member) \
  FieldEntry<R>{key, "", [](RecordReader& r, R& o, const ReaderPathLink&) { o.member = r.read_opt_string_list(); }}
// Passes its own link on, so that unknown keys in the nested record carry the path of their
// parent.
#define ORVANE_RECORD_FIELD(R, key, member, Sub)                                        \
  FieldEntry<R>{key, "", [](RecordReader& r, R& o, const ReaderPathLink& at) {          \
                 o.member = r.read_opt_record<Sub>(at);                                \
               }}

template <>
struct RecordTraits<RawDiagnosticsConfig> {
  static constexpr std::string_view expected = "struct RawDiagnosticsConfig";
  // The count in this text is written by hand and has to follow the number of rows in the table;
  // the same goes for the other records.
  static constexpr std::string_view length_text = "struct RawDiagnosticsConfig with 3 elements";
  static std::span<const FieldEntry<RawDiagnosticsConfig>> fields() {
    using R = RawDiagnosticsConfig;
    // The array is static because the returned span only refers to it and must stay valid after
    // the call.
    static const FieldEntry<R> f[] = {
        ORVANE_LIST_FIELD(R, "disable", disable),
        ORVANE_LIST_FIELD(R, "enable", enable),
        FieldEntry<R>{"severity", "", [](RecordReader& r, R& o, const ReaderPathLink&) {
                       o.severity = r.read_opt_severity_map();
                     }},
    };
    return f;
  }
};

template <>
struct RecordTraits<RawGlobalsConfig> {
  static constexpr std::string_view expected = "struct RawGlobalsConfig";
  static constexpr std::string_view length_text = "struct RawGlobalsConfig with 4 elements";
  static std::span<const FieldEntry<RawGlobalsConfig>> fields() {
    using R = RawGlobalsConfig;
    // Here the switches accept a snake_case spelling besides the camelCase name; the two lists
    // have one name each.
    static const FieldEntry<R> f[] = {
        ORVANE_LIST_FIELD(R, "read", read),
        ORVANE_LIST_FIELD(R, "write", write),
        ORVANE_BOOL_FIELD(R, "allowSlashCommands", "allow_slash_commands", allow_slash_commands),
        ORVANE_BOOL_FIELD(R, "allowBindingGlobals", "allow_binding_globals", allow_binding_globals),
    };
    return f;
  }
};

template <>
struct RecordTraits<RawInferenceConfig> {
  static constexpr std::string_view expected = "struct RawInferenceConfig";
  static constexpr std::string_view length_text = "struct RawInferenceConfig with 3 elements";
  static std::span<const FieldEntry<RawInferenceConfig>> fields() {
    using R = RawInferenceConfig;
    static const FieldEntry<R> f[] = {
        ORVANE_BOOL_FIELD(R, "backwardParamTypes", "backward_param_types", backward_param_types),
        ORVANE_BOOL_FIELD(R, "correlatedReturnOverloads", "correlated_return_overloads",
                          correlated_return_overloads),
        ORVANE_BOOL_FIELD(R, "implicitProtectedPrefix", "implicit_protected_prefix",
                          implicit_protected_prefix),
    };
    return f;
  }
};

template <>
struct RecordTraits<RawHintConfig> {
  static constexpr std::string_view expected = "struct RawHintConfig";
  static constexpr std::string_view length_text = "struct RawHintConfig with 7 elements";
  static std::span<const FieldEntry<RawHintConfig>> fields() {
    using R = RawHintConfig;
    // These rows have no alias, so a key such as "parameter_names" goes to the sink as unknown.
    static const FieldEntry<R> f[] = {
        ORVANE_BOOL_FIELD(R, "enable", "", enable),
        ORVANE_BOOL_FIELD(R, "parameterNames", "", parameter_names),
        ORVANE_BOOL_FIELD(R, "variableTypes", "", variable_types),
        ORVANE_BOOL_FIELD(R, "functionReturnTypes", "", function_return_types),
        ORVANE_BOOL_FIELD(R, "forVariableTypes", "", for_variable_types),
        ORVANE_BOOL_FIELD(R, "parameterTypes", "", parameter_types),
        ORVANE_BOOL_FIELD(R, "chainedReturnTypes", "", chained_return_types),
    };
    return f;
  }
};

template <>
struct RecordTraits<RawCodeLensConfig> {
  static constexpr std::string_view expected = "struct RawCodeLensConfig";
  static constexpr std::string_view length_text = "struct RawCodeLensConfig with 4 elements";
  static std::span<const FieldEntry<RawCodeLensConfig>> fields() {
    using R = RawCodeLensConfig;
    static const FieldEntry<R> f[] = {
        ORVANE_BOOL_FIELD(R, "enable", "", enable),
        ORVANE_BOOL_FIELD(R, "references", "", references),
        ORVANE_BOOL_FIELD(R, "implementations", "", implementations),
        ORVANE_BOOL_FIELD(R, "overrides", "", overrides),
    };
    return f;
  }
};

template <>
struct RecordTraits<RawCompletionConfig> {
  static constexpr std::string_view expected = "struct RawCompletionConfig";
  static constexpr std::string_view length_text = "struct RawCompletionConfig with 2 elements";
  static std::span<const FieldEntry<RawCompletionConfig>> fields() {
    using R = RawCompletionConfig;
    static const FieldEntry<R> f[] = {
        ORVANE_BOOL_FIELD(R, "snippets", "", snippets),
        ORVANE_BOOL_FIELD(R, "callSnippets", "", call_snippets),
    };
    return f;
  }
};

template <>
struct RecordTraits<RawEditorConfig> {
  static constexpr std::string_view expected = "struct RawEditorConfig";
  static constexpr std::string_view length_text = "struct RawEditorConfig with 1 element";
  static std::span<const FieldEntry<RawEditorConfig>> fields() {
    using R = RawEditorConfig;
    static const FieldEntry<R> f[] = {
        ORVANE_BOOL_FIELD(R, "autoInsertEnd", "", auto_insert_end),
    };
    return f;
  }
};

template <>
struct RecordTraits<RawConfig> {
  static constexpr std::string_view expected = "struct RawConfig";
  static constexpr std::string_view length_text = "struct RawConfig with 14 elements";
  static std::span<const FieldEntry<RawConfig>> fields() {
    using R = RawConfig;
    // "$schema" has a row so that it isn't reported as unknown, but its value is dropped. It also
    // takes the first slot, so in the array form the ignore list is the second element.
    static const FieldEntry<R> f[] = {
        FieldEntry<R>{"$schema", "", [](RecordReader& r, R&, const ReaderPathLink&) { r.read_opt_any(); }},
        ORVANE_LIST_FIELD(R, "ignore", ignore),
        ORVANE_LIST_FIELD(R, "library", library),
        ORVANE_RECORD_FIELD(R, "diagnostics", diagnostics, RawDiagnosticsConfig),
        ORVANE_BOOL_FIELD(R, "framexml", "", framexml),
        ORVANE_RECORD_FIELD(R, "globals", globals, RawGlobalsConfig),
        ORVANE_LIST_FIELD(R, "flavors", flavors),
        ORVANE_RECORD_FIELD(R, "inference", inference, RawInferenceConfig),
        ORVANE_RECORD_FIELD(R, "hint", hint, RawHintConfig),
        ORVANE_RECORD_FIELD(R, "codeLens", code_lens, RawCodeLensConfig),
        ORVANE_RECORD_FIELD(R, "completion", completion, RawCompletionConfig),
        ORVANE_BOOL_FIELD(R, "addonRoot", "addon_root", addon_root),
        ORVANE_LIST_FIELD(R, "plugins", plugins),
        ORVANE_RECORD_FIELD(R, "editor", editor, RawEditorConfig),
    };
    return f;
  }
};

#undef ORVANE_BOOL_FIELD
#undef ORVANE_LIST_FIELD
#undef ORVANE_RECORD_FIELD

}  // namespace

// Exactly one of the two members of the result is set: the record on success, the error otherwise.
RawConfigReading read_raw_config(std::string_view text, const UnknownKeySink& sink) {
  Cursor cur(text);
  RecordReader reader(cur, sink);
  try {
    ReaderPathLink root;
    // Called directly and not through read_opt_record, so a document that is just null is
    // rejected.
    RawConfig config = reader.read_record<RawConfig>(root);
    // Must come after the record, since only then can text left behind the value be noticed; such
    // text rejects the whole document.
    cur.end_text();
    return RawConfigReading{std::move(config), std::nullopt};
  } catch (ReaderFailure& f) {
    // Last chance to give a place to a failure that no record has placed; the cursor still stands
    // where reading stopped.
    cur.fix_position(f);
    return RawConfigReading{std::nullopt, std::move(f.error)};
  }
}

}  // namespace orvane::engine::config
