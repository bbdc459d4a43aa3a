// Declaration equivalence: compares copies with their locations and display texts blanked,
// so a field added to a record later takes part without being listed here.
#include "workspace/rebuild/declaration_equivalence.hpp"

#include <optional>
#include <string>

namespace orvane::workspace {
namespace {

using engine::annotations::AliasDeclaration;
using engine::annotations::ClassDeclaration;
using engine::annotations::DiscoveredSelfField;
using engine::annotations::EventDeclaration;
using engine::annotations::ExternalGlobal;

// Answers two separate questions about a pair of declarations: whether they mean the same, and
// whether the texts shown to the user are the same. Globals and classes are compared as copies
// with locations and texts blanked, the smaller records field by field. A change of wording alone
// thus leaves declarations equivalent but makes their display texts differ.
ExternalGlobal without_locations_and_texts(ExternalGlobal g) {
  g.decl_start = g.decl_end = 0;
  g.name_start = g.name_end = 0;
  if (g.working_box.allocated()) g.edit_working().init_call_offset.reset();
  g.edit_working().further_call_offsets.clear();
  for (auto& field : g.edit_working().table_fields) field.key_range = {};
  g.edit_rare().doc.reset();
  g.edit_rare().see.clear();
  g.edit_rare().return_labels.clear();
  g.edit_rare().return_descriptions.clear();
  if (g.edit_working().self_param) g.edit_working().self_param->description.reset();
  for (auto& param : g.params) param.description.reset();
  return g;
}

// Takes the class by value, so the blanking never touches the caller's record.
ClassDeclaration without_locations_and_texts(ClassDeclaration c) {
  c.origin.reset();
  c.class_line.reset();
  c.member_ranges.clear();
  c.member_origins.clear();
  c.range_map.clear();
  // Only the arguments' positions are blanked; the call and the rest of each argument still take
  // part.
  if (c.constructor_call) {
    for (auto& argument : c.constructor_call->arguments) argument.range = {};
  }
  c.description.reset();
  c.see_also.clear();
  c.field_descriptions.clear();
  return c;
}

// The optional texts of the parameter summary: the `self` parameter's first.
std::vector<std::optional<std::string>> parameter_texts(const ExternalGlobal& g) {
  std::vector<std::optional<std::string>> out;
  out.reserve(g.params.size() + 1);
  // Added only when present: a method with `self` and one parameter gives two entries, a plain
  // function with one parameter gives one.
  if (g.working().self_param) out.push_back(g.working().self_param->description);
  for (const auto& param : g.params) out.push_back(param.description);
  return out;
}

}  // namespace

bool declarations_equivalent(const ExternalGlobal& a, const ExternalGlobal& b) {
  // Cheap rejections first: most compared records differ by name or kind when they differ.
  if (a.name != b.name || !(a.kind == b.kind)) return false;
  return without_locations_and_texts(a) == without_locations_and_texts(b);
}

bool declarations_equivalent(const ClassDeclaration& a, const ClassDeclaration& b) {
  // The name test spares copying both classes when they cannot match.
  if (a.name != b.name) return false;
  return without_locations_and_texts(a) == without_locations_and_texts(b);
}

// Compared by listed fields, so a field added to the record has no effect until it is named here;
// the same holds for events and self fields below.
bool declarations_equivalent(const AliasDeclaration& a, const AliasDeclaration& b) {
  return a.name == b.name && a.generic_names == b.generic_names && a.generic_constraints == b.generic_constraints &&
         a.typ == b.typ && a.opaque == b.opaque && a.case_insensitive == b.case_insensitive;
}

// The description is left out here and compared by display_texts_equal.
bool declarations_equivalent(const EventDeclaration& a, const EventDeclaration& b) {
  return a.name == b.name && a.event == b.event && a.payload == b.payload && a.secret_when == b.secret_when;
}

bool declarations_equivalent(const DiscoveredSelfField& a, const DiscoveredSelfField& b) {
  return a.class_name == b.class_name && a.field_name == b.field_name && a.field_type == b.field_type &&
         a.inferred == b.inferred && a.visibility == b.visibility;
}

// Covers the texts that without_locations_and_texts blanks for a global. A new display text has to
// be handled in both places, or a change to it is either taken for a change of meaning or not
// noticed as a text change.
bool display_texts_equal(const ExternalGlobal& a, const ExternalGlobal& b) {
  return a.rare().doc == b.rare().doc && a.rare().see == b.rare().see && a.rare().return_labels == b.rare().return_labels &&
         a.rare().return_descriptions == b.rare().return_descriptions && parameter_texts(a) == parameter_texts(b);
}

// These are the three texts blanked for classes above; the blanked locations are compared by
// neither function.
bool display_texts_equal(const ClassDeclaration& a, const ClassDeclaration& b) {
  return a.description == b.description && a.see_also == b.see_also && a.field_descriptions == b.field_descriptions;
}

bool display_texts_equal(const EventDeclaration& a, const EventDeclaration& b) {
  return a.description == b.description;
}

}  // namespace orvane::workspace
