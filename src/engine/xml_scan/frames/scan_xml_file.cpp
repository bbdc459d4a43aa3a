// The UI XML scan: one pass over the reader's events with an explicit stack of open elements.
#include "engine/xml_scan/frames/scan_xml_file.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "engine/xml_scan/frames/script_scans.hpp"
#include "engine/xml_scan/frames/widget_types.hpp"
#include "platform/log.hpp"
#include "platform/utf8.hpp"
#include "platform/utf8_repair.hpp"
#include "syntax/unicode.hpp"

namespace orvane::engine::xml_scan {
namespace {

namespace ann = engine::annotations;

bool contains_text(const std::vector<std::string>& list, std::string_view s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

// Linear search, so a list keeps first-seen order and a repeat changes nothing.
void append_unique(std::vector<std::string>& list, std::string_view s) {
  if (!contains_text(list, s)) list.emplace_back(s);
}

// Bytes outside A-Z, including those of multi-byte UTF-8 characters, come back unchanged, and the
// locale plays no part.
char ascii_lower_byte(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Exactly four bytes in any ASCII case: "True" and "TRUE" pass, while "1", "yes" and " true" count
// as false, as does a missing attribute. The size test also keeps the indexing below in range.
bool is_true_attribute(std::optional<std::string_view> value) {
  if (!value || value->size() != 4) return false;
  for (std::size_t i = 0; i < 4; ++i) {
    if (ascii_lower_byte((*value)[i]) != "true"[i]) return false;
  }
  return true;
}

// Parts of a list attribute: split at "," and Unicode white space, empty parts dropped.
std::vector<std::string> xml_list_parts(std::optional<std::string_view> value) {
  std::vector<std::string> parts;
  if (!value) return parts;
  const std::string_view text = *value;
  std::size_t part_start = 0;
  std::size_t at = 0;
  // For "A, B" the comma flushes "A" and moves part_start to 2; the space at 2 then finds an empty
  // part and adds nothing; the call after the loop adds "B".
  auto flush = [&](std::size_t part_end) {
    if (part_end > part_start) parts.emplace_back(text.substr(part_start, part_end - part_start));
  };
  while (at < text.size()) {
    const auto d = syntax::unicode::decode_utf8_at(text, at);
    // At least one byte is stepped over, so the loop ends whatever length the decoder reports for
    // malformed input.
    const std::size_t len = std::max<std::size_t>(d.length, 1);
    // White space splits only when the character decoded properly; malformed bytes stay inside
    // their part.
    if (d.code_point == U',' || (d.valid && syntax::unicode::is_white_space(d.code_point))) {
      flush(at);
      part_start = at + len;
    }
    at += len;
  }
  flush(text.size());
  return parts;
}

bool contains_parent_marker(std::string_view name) {
  // Seven is the length of "$parent". The bound keeps every name[i + 1 + k] inside the text and
  // skips the loop for shorter names.
  for (std::size_t i = 0; i + 7 <= name.size(); ++i) {
    if (name[i] != '$') continue;
    bool match = true;
    for (std::size_t k = 0; k < 6 && match; ++k) match = ascii_lower_byte(name[i + 1 + k]) == "parent"[k];
    if (match) return true;
  }
  return false;
}

// The name with each "$parent" (any ASCII case) replaced; nothing without a named, non-virtual
// frame above before any virtual one.
std::optional<std::string> resolve_frame_name(const std::vector<XmlElementEntry>& stack, std::string_view name) {
  if (!contains_parent_marker(name)) return std::string(name);
  const std::string* parent = nullptr;
  // Walks from the innermost open element outwards. Plain elements have no kind and are passed
  // over, as are unnamed frames, including those whose own "$parent" could not be resolved.
  for (auto it = stack.rbegin(); it != stack.rend() && parent == nullptr; ++it) {
    if (!it->kind) continue;
    // Tested before the name, so a virtual frame ends the search even when it has a name of its
    // own.
    if (it->is_virtual) return std::nullopt;
    if (it->name) parent = &*it->name;
  }
  if (parent == nullptr) return std::nullopt;
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '$' && i + 7 <= name.size()) {
      bool match = true;
      for (std::size_t k = 0; k < 6 && match; ++k) match = ascii_lower_byte(name[i + 1 + k]) == "parent"[k];
      if (match) {
        out += *parent;
        // The loop's own ++i adds the seventh step. With parent "Foo", "$parentText" appends "Foo"
        // at i = 0, i goes to 6 and then 7, and copying resumes at "T" to give "FooText".
        i += 6;
        continue;
      }
    }
    out.push_back(name[i]);
  }
  return out;
}

// Empty parts are kept: "A.B" gives {"A", "B"}, "A..B" gives three parts with an empty middle one,
// and an empty value would give one empty part.
std::vector<std::string> split_dotted(std::string_view value) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = value.find('.', start);
    out.emplace_back(value.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) return out;
    start = dot + 1;
  }
}

syntax::TextRange empty_range_at(syntax::TextSize position) { return syntax::TextRange{position, position}; }

// Appends without looking for an earlier field of that name, while the range map keeps the latest
// position. Callers that want the first field to win test has_field beforehand.
void add_keyed_field(XmlElementEntry& entry, std::string_view name, ann::AnnotationType type,
                     syntax::TextSize position) {
  entry.fields.push_back(ann::FieldDoc{name, std::move(type), ann::VISIBILITY_PUBLIC});
  entry.field_ranges.insert_or_assign(name, empty_range_at(position));
}

// Runs before the KeyValue element itself is on the stack and attaches to the nearest open frame,
// however many plain elements lie between. Without a key or an enclosing frame nothing is
// recorded, and a missing type counts as "string".
void read_key_value(XmlScanState& state, std::string_view attributes, syntax::TextSize position) {
  const auto key = xml_attribute(attributes, "key");
  if (!key) return;
  const std::string_view value = xml_attribute(attributes, "value").value_or("");
  const std::string_view type = xml_attribute(attributes, "type").value_or("string");
  XmlElementEntry* frame = nearest_xml_frame(state.stack);
  if (frame == nullptr) return;
  const char* simple = nullptr;
  if (type == "string") {
    simple = "string";
  } else if (type == "number" || type == "int") {
    simple = "number";
  } else if (type == "boolean") {
    simple = "boolean";
  } else if (type == "global") {
    // A global reference adds no field here. Its path is kept on the frame, "A.B" as {"A", "B"},
    // until the frame closes and its member list is complete. An empty value is dropped.
    if (!value.empty()) frame->global_values.push_back(XmlGlobalValue{std::string(*key), split_dotted(value), position});
    return;
  } else {
    return;
  }
  add_keyed_field(*frame, *key, ann::AnnotationType::simple(simple), position);
}

// Intrinsics declared earlier in the same text win over the fixed widget table, and such an
// element has its own name as its kind. The emptiness test avoids building a string for each tag
// when there are none.
std::optional<std::string> element_kind(const XmlScanState& state, std::string_view name) {
  if (!state.intrinsic_elements.empty()) {
    if (state.intrinsic_elements.find(std::string(name)) != state.intrinsic_elements.end()) return std::string(name);
  }
  if (auto widget = widget_type_for_element(name)) return std::string(*widget);
  return std::nullopt;
}

// Gives the mixin the fields of the frame that uses it, with the frame's kind as parent. The entry
// must have a kind. Global values are not carried over.
ann::ClassDeclaration mixin_class_of(const XmlElementEntry& entry, const std::string& mixin,
                                     const std::filesystem::path& path) {
  ann::ClassDeclaration c;
  c.name = mixin;
  c.parents = {*entry.kind};
  c.members = entry.fields;
  c.member_ranges = entry.field_ranges;
  if (!entry.field_ranges.empty()) {
    auto& origins = c.member_origins.edit();
    for (const auto& r : entry.field_ranges) origins.insert_or_assign(std::string(r.first), path);
  }
  return c;
}

// The substring tests are cheap gates in front of the costlier scans. Skipping the parse without
// "self" loses nothing, because each thing scan_onload_script collects hangs on a reference to
// self. Mixin calls are looked for in text under any element, but the OnLoad parse needs the text
// to sit directly in an OnLoad element.
void handle_script_text(XmlScanState& state, std::string_view text) {
  if (text.find("Mixin") != std::string_view::npos) scan_mixin_calls(state.stack, state.result.mixin_names, text);
  if (!state.stack.empty() && state.stack.back().is_onload && text.find("self") != std::string_view::npos) {
    scan_onload_script(state.stack, text);
  }
}

}  // namespace

bool is_lua_identifier(std::string_view name) {
  if (name.empty()) return false;
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  if (!letter(name[0])) return false;
  return std::all_of(name.begin(), name.end(), [&](char c) { return letter(c) || (c >= '0' && c <= '9'); });
}

std::optional<std::string_view> xml_attribute(std::string_view attributes, std::string_view name) {
  XmlAttributeCursor cursor(attributes);
  while (auto a = cursor.next()) {
    if (a->name == name) return a->value;
  }
  return std::nullopt;
}

// Kind "Button", templates {A, A} and mixins {A, M} give Button & A & A & M: the second A stays
// because templates are not compared, while the mixin A is already listed.
ann::AnnotationType frame_annotation_type(std::string_view kind, const std::vector<std::string>& inherits,
                                          const std::vector<std::string>& mixins) {
  std::vector<ann::AnnotationType> members;
  members.push_back(ann::AnnotationType::simple(std::string(kind)));
  for (const auto& t : inherits) members.push_back(ann::AnnotationType::simple(t));
  for (const auto& m : mixins) {
    const bool listed = std::any_of(members.begin(), members.end(), [&](const auto& t) { return t.is_simple(m); });
    if (!listed) members.push_back(ann::AnnotationType::simple(m));
  }
  if (members.size() == 1) return std::move(members.front());
  return ann::AnnotationType::intersection(std::move(members));
}

// The extra type always ends up as the last member. close_xml_element relies on that when it looks
// for an earlier table literal at the back of an intersection.
ann::AnnotationType intersect_annotation_types(const ann::AnnotationType& type, ann::AnnotationType extra) {
  if (const auto* both = type.as<ann::ty::Intersection>()) {
    std::vector<ann::AnnotationType> members = both->members;
    members.push_back(std::move(extra));
    return ann::AnnotationType::intersection(std::move(members));
  }
  return ann::AnnotationType::intersection({type, std::move(extra)});
}

// Handler attributes and KeyValue are read first, while the element is not yet on the stack, so
// nearest_xml_frame finds the frame around it. Only then is the element sorted into plain or
// frame.
void open_xml_element(XmlScanState& state, std::string_view attributes, std::string_view name,
                      syntax::TextSize position, bool empty, const std::filesystem::path& path) {
  const bool is_onload = name == "OnLoad";
  if (is_onload) {
    const auto method = xml_attribute(attributes, "method");
    if (method && is_lua_identifier(*method)) {
      if (XmlElementEntry* frame = nearest_xml_frame(state.stack)) append_unique(frame->onload_methods, *method);
    }
  }
  // Any "On..." element with a plain identifier as its function adds that name to mixin_names, but
  // only OnLoad also stores it on the frame. A dotted value such as "Foo.Bar" is not an identifier
  // and is ignored.
  if (name.starts_with("On")) {
    const auto function = xml_attribute(attributes, "function");
    if (function && is_lua_identifier(*function)) {
      if (is_onload) {
        if (XmlElementEntry* frame = nearest_xml_frame(state.stack)) append_unique(frame->onload_functions, *function);
      }
      state.result.mixin_names.emplace(*function);
    }
  }
  if (name == "KeyValue") read_key_value(state, attributes, position);

  std::optional<std::string> kind = element_kind(state, name);
  if (!kind) {
    // A plain element still needs an entry, because its end tag will pop one; without it that tag
    // would close the enclosing frame. An empty-element tag has no end tag, so nothing is pushed.
    if (!empty) {
      XmlElementEntry plain;
      plain.is_onload = is_onload;
      plain.start = plain.end = position;
      state.stack.push_back(std::move(plain));
    }
    return;
  }

  XmlElementEntry frame;
  const auto name_attribute = xml_attribute(attributes, "name");
  frame.is_virtual = is_true_attribute(xml_attribute(attributes, "virtual"));
  const bool intrinsic = is_true_attribute(xml_attribute(attributes, "intrinsic"));
  if (auto v = xml_attribute(attributes, "parentKey")) frame.parent_key = std::string(*v);
  if (auto v = xml_attribute(attributes, "parentArray")) frame.parent_array = std::string(*v);
  frame.inherits = xml_list_parts(xml_attribute(attributes, "inherits"));
  frame.mixins = xml_list_parts(xml_attribute(attributes, "mixin"));
  // Names from secureMixin join the ordinary mixins after them, without repeats, and are treated
  // alike from here on.
  for (auto& m : xml_list_parts(xml_attribute(attributes, "secureMixin"))) {
    if (!contains_text(frame.mixins, m)) frame.mixins.push_back(std::move(m));
  }
  for (const auto& m : frame.mixins) {
    if (is_lua_identifier(m)) state.result.mixin_names.insert(m);
  }
  // Resolved before this frame is pushed, so "$parent" refers to a frame around it. If that fails
  // the name stays unset, and the frame is handled as unnamed when it closes.
  if (name_attribute) frame.name = resolve_frame_name(state.stack, *name_attribute);

  // A key with a dot adds no field. Otherwise the field is added when the child opens, so that it
  // exists when the child closes and merges its own fields into it. If the parent already has the
  // field, its type is kept.
  if (frame.parent_key && frame.parent_key->find('.') == std::string::npos) {
    XmlElementEntry* parent = nearest_xml_frame(state.stack);
    if (parent != nullptr && !parent->has_field(*frame.parent_key)) {
      add_keyed_field(*parent, *frame.parent_key, frame_annotation_type(*kind, frame.inherits, frame.mixins), position);
    }
  }
  // The field becomes an array of the child's type: a Button inheriting T under parentArray "Rows"
  // gives Rows the type (Button & T)[]. Later children with the same array name leave this element
  // type as it is here.
  if (frame.parent_array) {
    XmlElementEntry* parent = nearest_xml_frame(state.stack);
    if (parent != nullptr && !parent->has_field(*frame.parent_array)) {
      add_keyed_field(*parent, *frame.parent_array,
                      ann::AnnotationType::array(frame_annotation_type(*kind, frame.inherits, frame.mixins)), position);
    }
  }
  if (intrinsic && frame.name) state.intrinsic_elements.insert_or_assign(*frame.name, *kind);

  // Moving from kind must come after its last use above, in the field types and the intrinsic
  // table.
  frame.kind = std::move(kind);
  frame.is_frame = true;
  frame.start = frame.end = position;
  // An empty-element frame can skip close_xml_element: it was never pushed, and without children
  // it has no fields to merge into a parent.
  if (empty) {
    close_xml_frame(state, frame, path);
    return;
  }
  state.stack.push_back(std::move(frame));
}

// An end tag with nothing open is ignored. The entry is taken off before any parent lookup, so the
// nearest frame is then the enclosing one and not the entry itself.
void close_xml_element(XmlScanState& state, syntax::TextSize position, const std::filesystem::path& path) {
  if (state.stack.empty()) return;
  XmlElementEntry entry = std::move(state.stack.back());
  state.stack.pop_back();
  if (!entry.kind) return;
  entry.end = position;
  // A frame without a name gets no class of its own, so what it holds is passed on as a table
  // literal in the type of the parent's field. A Button under parentKey "Ok" with a number field
  // "n" turns Ok into Button & { n: number }.
  if (!entry.name) {
    std::vector<ann::TableEntry> pairs;
    for (const auto& f : entry.fields) pairs.push_back(ann::TableEntry{std::string(f.name), f.typ.get()});
    // Global values join as "any" unless a field already has that key, so the more precise type
    // stays.
    for (const auto& g : entry.global_values) {
      const bool listed = std::any_of(pairs.begin(), pairs.end(), [&](const auto& p) { return p.key == g.key; });
      if (!listed) pairs.push_back(ann::TableEntry{g.key, ann::AnnotationType::simple("any")});
    }
    // With nothing to merge the parent stays null, which turns off both branches below.
    XmlElementEntry* parent = pairs.empty() ? nullptr : nearest_xml_frame(state.stack);
    if (parent != nullptr && entry.parent_key) {
      if (ann::FieldDoc* field = parent->find_field(*entry.parent_key)) {
        // The pairs are copied here because the parentArray branch may still need them.
        field->typ = intersect_annotation_types(field->typ.get(), ann::ty::TableLiteral{pairs});
      }
    }
    if (parent != nullptr && entry.parent_array) {
      ann::FieldDoc* field = parent->find_field(*entry.parent_array);
      // The parent may hold a field of this name that is not an array, for example from a
      // KeyValue; that one is left alone.
      if (field != nullptr && field->typ.as<ann::ty::Array>() != nullptr) {
        ann::AnnotationType& inner = *field->typ.edit().as<ann::ty::Array>()->inner;
        auto* both = inner.as<ann::ty::Intersection>();
        ann::ty::TableLiteral* literal =
            both != nullptr && !both->members.empty() ? both->members.back().as<ann::ty::TableLiteral>() : nullptr;
        // All children of the array share one literal. A first child with {a} makes the element
        // type Button & {a}; a second with {a, b} adds only b, and a keeps its first type.
        if (literal != nullptr) {
          for (auto& p : pairs) {
            const bool listed = std::any_of(literal->entries.begin(), literal->entries.end(),
                                            [&](const auto& e) { return e.key == p.key; });
            if (!listed) literal->entries.push_back(std::move(p));
          }
        } else {
          inner = intersect_annotation_types(inner, ann::ty::TableLiteral{std::move(pairs)});
        }
      }
    }
  }
  close_xml_frame(state, entry, path);
}

// Expects an entry with a kind. Mixin classes come first because unnamed frames supply them too;
// the class, template and global records all need a name.
void close_xml_frame(XmlScanState& state, const XmlElementEntry& entry, const std::filesystem::path& path) {
  for (const auto& m : entry.mixins) {
    if (entry.name && m == *entry.name) continue;
    state.result.extra_classes.push_back(mixin_class_of(entry, m, path));
  }
  // A name that is not an identifier, such as "Foo-Bar", leaves no class, template or global
  // behind.
  if (!entry.name || !is_lua_identifier(*entry.name)) return;
  const std::string& name = *entry.name;

  ann::ClassDeclaration c;
  c.name = name;
  c.members = entry.fields;
  c.member_ranges = entry.field_ranges;
  // On a virtual frame the global values also become class members of type "any". For other frames
  // they appear only in the globals recorded at the end.
  if (entry.is_virtual) {
    for (const auto& g : entry.global_values) {
      const bool listed = std::any_of(c.members.begin(), c.members.end(),
                                      [&](const auto& f) { return std::string_view(f.name) == g.key; });
      if (listed) continue;
      c.members.push_back(ann::FieldDoc{g.key, ann::AnnotationType::simple("any"), ann::VISIBILITY_PUBLIC});
      c.member_ranges.insert_or_assign(g.key, empty_range_at(g.position));
    }
  }
  // A class is never its own parent: a frame naming itself as mixin or template would loop.
  auto add_parent = [&](const std::string& parent) {
    if (parent != name) append_unique(c.parents, parent);
  };
  // Order matters for the parents: the kind first, then templates, then mixins, with repeats
  // dropped.
  add_parent(*entry.kind);
  for (const auto& t : entry.inherits) add_parent(t);
  for (const auto& m : entry.mixins) add_parent(m);
  // The three OnLoad lists, in this order: functions, methods, assigned fields.
  if (!entry.onload_functions.empty()) c.name_list_a = entry.onload_functions;
  if (!entry.onload_methods.empty()) c.name_list_b = entry.onload_methods;
  if (!entry.onload_fields.empty()) c.name_list_c = entry.onload_fields;
  c.origin = path;
  // Comes after the global values have added their ranges, so those members get an origin as well.
  if (!c.member_ranges.empty()) {
    auto& origins = c.member_origins.edit();
    for (const auto& r : c.member_ranges) origins.insert_or_assign(std::string(r.first), path);
  }
  // For an empty-element frame start and end are the same position, so this range is empty.
  c.class_line = syntax::TextRange{entry.start, entry.end};
  state.result.classes.push_back(std::move(c));

  const ann::SharedPath source(path);
  // The declaration and the name get the same span, that of the whole frame.
  auto located = [&](ann::ExternalGlobal g) {
    g.source_path = source;
    g.decl_start = g.name_start = entry.start;
    g.decl_end = g.name_end = entry.end;
    return g;
  };
  // A virtual frame is recorded as a template name and not as a global table.
  if (entry.is_virtual) {
    state.result.template_names.insert(name);
  } else {
    ann::ExternalGlobal g;
    g.name = name;
    g.kind = ann::GlobalKind(ann::global_kind::Table{});
    state.result.globals.push_back(located(std::move(g)));
  }
  // One field record per global value, for virtual frames too. A frame Foo with key "mode" and
  // value "A.B" gives the member Foo.mode, referring to the path {"A", "B"}.
  for (const auto& value : entry.global_values) {
    ann::ExternalGlobal member;
    member.name = name;
    member.kind = ann::GlobalKind(ann::global_kind::Field(core::SharedList<std::string>{}, ann::MemberName(value.key),
                                                          ann::value_kind::FieldRef{value.path}));
    state.result.globals.push_back(located(std::move(member)));
  }
}

XmlScanResult scan_xml_file(std::string_view text, const std::filesystem::path& path) {
  // The casts to TextSize in the loop depend on this limit.
  if (text.size() >= (std::uint64_t{1} << 32)) {
    platform::log_warn(XML_SCAN_LOG_TARGET, "XML parse error in {}: {}", path.string(),
                       "text is too large to scan: 4 GiB or more cannot be addressed");
    return {};
  }
  XmlScanState state;
  XmlReader reader(text);
  std::uint32_t script_depth = 0;
  std::string scratch;
  while (true) {
    const XmlEvent e = reader.next();
    const auto position = static_cast<syntax::TextSize>(e.position);
    switch (e.kind) {
      case XmlEventKind::StartTag:
        // Script elements never enter the stack, so their tags are paired by this counter alone.
        // Inside one, only further Script tags count.
        if (script_depth > 0) {
          if (e.name == "Script") ++script_depth;
        } else if (e.name == "Script") {
          script_depth = 1;
        } else if (state.passed_over_depth > 0 || state.stack.size() >= MAX_XML_SCAN_DEPTH) {
          // Too deep for the stack: the element is only counted, so that its end tag lowers the
          // count and does not pop a real entry. Two nested elements beyond the limit bring the
          // count to 2, and after their end tags the next one closes an entry again.
          ++state.passed_over_depth;
        } else {
          open_xml_element(state, e.attributes, e.name, position, false, path);
        }
        break;
      case XmlEventKind::EmptyTag:
        // Empty-element tags touch no counter, since no end tag follows.
        if (script_depth == 0 && e.name != "Script" && state.passed_over_depth == 0 &&
            state.stack.size() < MAX_XML_SCAN_DEPTH) {
          open_xml_element(state, e.attributes, e.name, position, true, path);
        }
        break;
      case XmlEventKind::EndTag:
        // The tests run in the same order as for start tags, which keeps each end tag matched to
        // the place that took its start.
        if (script_depth > 0) {
          if (e.name == "Script") --script_depth;
        } else if (state.passed_over_depth > 0) {
          --state.passed_over_depth;
        } else {
          close_xml_element(state, position, path);
        }
        break;
      case XmlEventKind::Text:
        if (script_depth > 0 || state.passed_over_depth > 0) break;
        // Most text nodes are white space between tags: only a reference needs a copy.
        if (e.text.find('&') == std::string_view::npos) {
          handle_script_text(state, e.text);
        } else {
          // If the references cannot be decoded, the text becomes empty and both scans are skipped
          // for this node.
          scratch = unescape_xml_text(e.text).value_or(std::string());
          handle_script_text(state, scratch);
        }
        break;
      case XmlEventKind::CData:
        if (script_depth > 0 || state.passed_over_depth > 0) break;
        // CDATA holds no references, so only malformed UTF-8 calls for a copy.
        if (platform::is_valid_utf8(e.text)) {
          handle_script_text(state, e.text);
        } else {
          scratch = platform::replace_invalid_utf8(e.text);
          handle_script_text(state, scratch);
        }
        break;
      case XmlEventKind::Error:
        platform::log_warn(XML_SCAN_LOG_TARGET, "XML parse error in {}: {}", path.string(), e.text);
        return std::move(state.result);
      case XmlEventKind::End:
        // Entries still on the stack are not closed here. The explicit move is needed because a
        // member of a local object is not moved on return by itself.
        return std::move(state.result);
    }
  }
}

}  // namespace orvane::engine::xml_scan
