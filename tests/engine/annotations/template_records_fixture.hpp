// Test helper: hand-made scanned records (members, methods, labels) and a short text of each.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/annotations/annotation_type.hpp"
#include "engine/annotations/external_global.hpp"
#include "engine/annotations/value_kind_text.hpp"

namespace orvane::engine::annotations::testing {

// Builds scan records by hand and turns records into one-line texts, so that a test can compare
// strings instead of whole structs. A chain starts at record_of, or at field_record and
// method_record, which go through it; the setters change the held record and return the builder,
// and conversion to ExternalGlobal ends the chain with a copy. record_text reads name, kind,
// labels and types back in a fixed order.
struct RecordBuild {
  ExternalGlobal g;
  RecordBuild& owned_by(std::string label) {
    g.edit_working().owner_label = std::move(label);
    return *this;
  }
  RecordBuild& valued_from(std::string label) {
    g.edit_working().value_source_label = std::move(label);
    return *this;
  }
  RecordBuild& typed(std::string text) {
    // Types are appended, so repeated calls declare several in call order, whereas a repeated
    // label call overwrites the earlier label.
    g.edit_rare().types.push_back(parse_annotation_type(text));
    return *this;
  }
  RecordBuild& in_file(std::optional<std::string> path) {
    // An empty optional clears the path that record_of filled in, which gives a record without a
    // file.
    if (path) g.source_path = std::filesystem::path(*path);
    else g.source_path.reset();
    return *this;
  }
  RecordBuild& made_by(std::string constructor) {
    g.edit_working().constructor_name = std::move(constructor);
    return *this;
  }
  operator ExternalGlobal() const { return g; }  // NOLINT: a builder reads as its record
};

inline RecordBuild record_of(std::string name, GlobalKind kind) {
  RecordBuild b;
  b.g.name = std::move(name);
  b.g.kind = std::move(kind);
  b.g.source_path = std::filesystem::path("addon/file.lua");
  return b;
}

inline RecordBuild field_record(std::string name, std::vector<std::string> owner, std::string member,
                                FieldValueKind value = value_kind::Unknown{}) {
  return record_of(std::move(name), global_kind::Field{std::move(owner), std::move(member), std::move(value)});
}

inline RecordBuild method_record(std::string name, std::vector<std::string> owner, std::string member,
                                 bool colon = true) {
  // With owner {"Sub"} and member "Go", a record named Addon prints as "Addon.Sub:Go()", or as
  // "Addon.Sub.Go()" when colon is false.
  return record_of(std::move(name), global_kind::Method{std::move(owner), std::move(member), colon});
}

// "Owner.a.b=S" for a field, "Owner.a:m()" for a method, "Owner<Table>" for other kinds, then
// " @label" (owner), " <-label" (value source), " :Type" per declared type.
inline std::string record_text(const ExternalGlobal& g) {
  std::string out = g.name;
  if (const auto* f = g.kind.as<global_kind::Field>()) {
    for (const std::string& s : f->owner_path) out += "." + s;
    out += "." + f->name + "=" + kind_text(f->value);
  } else if (const auto* m = g.kind.as<global_kind::Method>()) {
    for (const std::string& s : m->owner_path) out += "." + s;
    out += (m->is_method ? ":" : ".") + m->name + "()";
  } else if (g.kind.kind() == GlobalKindIndex::Table) {
    out += "<Table>";
  } else if (const auto* v = g.kind.as<global_kind::Value>()) {
    out += "<Value " + kind_text(v->value) + ">";
  } else {
    // The enum's number is printed here, so reordering GlobalKindIndex changes these texts.
    out += "<" + std::to_string(static_cast<int>(g.kind.kind())) + ">";
  }
  // The constructor name and the source path are not printed; a test that depends on them has to
  // read the record itself.
  if (g.working().owner_label) out += " @" + *g.working().owner_label;
  if (g.working().value_source_label) out += " <-" + *g.working().value_source_label;
  for (const AnnotationType& t : g.rare().types) out += " :" + t.to_text();
  return out;
}

inline std::vector<std::string> records_text(const std::vector<ExternalGlobal>& list) {
  std::vector<std::string> out;
  out.reserve(list.size());
  for (const ExternalGlobal& g : list) out.push_back(record_text(g));
  return out;
}

}  // namespace orvane::engine::annotations::testing
