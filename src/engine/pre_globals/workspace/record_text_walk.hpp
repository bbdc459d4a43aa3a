// The texts of a scanned record a name-mention test reads, walked field by field for a probe
// that tests each one.
#pragma once

#include <string>
#include <string_view>

#include "engine/annotations/declarations.hpp"
#include "engine/annotations/deep_call.hpp"
#include "engine/annotations/external_global.hpp"
#include "engine/annotations/scan_callback.hpp"
#include "engine/annotations/self_fields.hpp"
#include "engine/annotations/type_rebuild.hpp"

namespace orvane::engine::pre_globals::workspace::detail {

// `Probe::text(text)` true ends the walk with true; a record whose facts are not walked (secret
// facts) asks `Probe::every()`, which answers for every name at once. The walks of the name test
// and of the digest that rules files out are this one, so both read the same texts.
template <class Probe>
struct RecordTextWalk {
  // Held by reference, so the probe must outlive the walk. The walk's methods are const, yet they
  // can still drive a probe that gathers state, since constness does not reach through the
  // reference. A probe that returns false for a text lets the walk go on to the next one; the
  // first true stops it, leaving later texts unread.
  Probe& probe;

  bool text(std::string_view value) const { return probe.text(value); }
  template <class Texts>
  bool texts(const Texts& list) const {
    // An empty list gives false, the same answer as a list in which nothing matched.
    for (const auto& value : list) {
      if (text(value)) return true;
    }
    return false;
  }
  template <class Texts>
  bool optional_texts(const Texts& list) const {
    // A blank entry is skipped, not passed to the probe as an empty text, so the probe sees only
    // texts that are present.
    for (const auto& value : list) {
      if (value && text(*value)) return true;
    }
    return false;
  }
  // A list of blanks reads through a shared list: taken once, not per step.
  bool optional_texts(const annotations::OptionalTextList& list) const {
    // This overload wins for the shared list type by exact match; the inner call takes the plain
    // list and so lands in the template above.
    return !list.empty() && optional_texts(list.vector());
  }
  // The names `collect_names` gathers, tested where they stand.
  bool type(const annotations::AnnotationType& value) const {
    // Most types are one name: tested before the stack check of the deeper walk.
    if (const std::string* simple = value.simple_text()) return text(*simple);
    // Nested types come back through `type`, so each level that is not a simple name gets its own
    // stack check.
    return annotations::detail::deep_call([&] {
      // A KeyOf ends here with its one name. The two kinds below test their own name and, on a
      // miss, go on to their children: for a type written `Map<Item>`, "Map" is probed first and
      // "Item" afterwards as a child.
      if (const auto* key_of = value.as<annotations::ty::KeyOf>()) return text(key_of->name);
      if (const auto* generic = value.as<annotations::ty::Parameterized>(); generic && text(generic->name)) return true;
      if (const auto* indexed = value.as<annotations::ty::IndexedAccess>(); indexed && text(indexed->name)) return true;
      bool found = false;
      annotations::detail::for_each_child(value, [&](const annotations::AnnotationType& child) {
        // The child visit is not cut short by a match, so `found` has to stand first: once it is
        // true, the remaining children are passed over without reaching the probe.
        found = found || type(child);
      });
      return found;
    });
  }
  template <class Types>
  bool types(const Types& list) const {
    for (const annotations::AnnotationType& value : list) {
      if (type(value)) return true;
    }
    return false;
  }
  bool overload(const annotations::OverloadSig& signature) const {
    for (const annotations::ParamInfo& p : signature.params) {
      if (param(p)) return true;
    }
    return types(signature.returns);
  }
  bool param(const annotations::ParamInfo& value) const {
    // A description goes to the probe as one whole text; whether a name inside longer prose counts
    // as a mention is for the probe to decide.
    return text(value.name) || type(value.typ) || (value.description && text(*value.description));
  }
  bool value(const annotations::FieldValueKind& kind) const {
    // A kind holds one alternative, so each branch can return its answer outright. A string or
    // number whose text is not known has nothing to probe and gives false.
    if (const auto* string = kind.as<annotations::value_kind::String>()) return string->text && text(*string->text);
    if (const auto* number = kind.as<annotations::value_kind::Number>()) return number->text && text(*number->text);
    if (const auto* table = kind.as<annotations::value_kind::Table>()) {
      // Keys are tested as well as values, and nested tables recurse. For `{a = {b = "Foo"}}` the
      // probe gets "a", then "b", then "Foo".
      for (const annotations::TableFieldKind& entry : table->entries) {
        if (text(entry.key) || value(entry.kind)) return true;
      }
      return false;
    }
    if (const auto* call = kind.as<annotations::value_kind::FunctionCall>()) {
      if (texts(call->callee) || (call->first_string_arg && text(*call->first_string_arg)) || texts(call->string_args))
        return true;
      // An argument without a path is an empty entry and is skipped; the others are tested segment
      // by segment.
      for (const auto& path : call->arg_paths) {
        if (path && texts(*path)) return true;
      }
      return false;
    }
    if (const auto* reference = kind.as<annotations::value_kind::FieldRef>()) return texts(reference->path);
    return false;
  }
  // Owner paths are probed one segment at a time, never joined: an owner path of "A", "B" with the
  // name "c" gives the probes "A", "B" and "c", not "A.B.c". A probe must therefore compare single
  // names.
  bool kind(const annotations::GlobalKind& kind) const {
    if (const auto* method = kind.as<annotations::global_kind::Method>()) return texts(method->owner_path) || text(method->name);
    if (const auto* field = kind.as<annotations::global_kind::Field>())
      return texts(field->owner_path) || text(field->name) || value(field->value);
    if (const auto* assigned = kind.as<annotations::global_kind::Value>()) return value(assigned->value);
    if (const auto* alias = kind.as<annotations::global_kind::Alias>()) return text(alias->owner) || text(alias->name);
    if (const auto* member = kind.as<annotations::global_kind::Member>()) return texts(member->owner_path) || text(member->name);
    // Kinds with no text of their own, such as a plain function, end here; `global` has already
    // tested the record's name.
    return false;
  }
  // The secret test comes first and returns whatever `every()` answers, so the other facts here
  // are skipped even when that is false. `global` then still goes on to the working facts.
  bool rare(const annotations::RareGlobalFacts& facts) const {
    // The secret facts are not walked: a record carrying any is taken to mention every name.
    if (facts.secret) return probe.every();
    if (types(facts.types) || (facts.builds_field && type(facts.builds_field->second))) return true;
    for (const annotations::OverloadSig& signature : facts.overloads) {
      if (overload(signature)) return true;
    }
    for (const annotations::GenericDoc& generic : facts.generics) {
      if (text(generic.name) || (generic.constraint && text(*generic.constraint))) return true;
    }
    for (const annotations::RequiresDoc& constraint : facts.requires_constraints) {
      if (text(constraint.name) || text(constraint.constraint)) return true;
    }
    return optional_texts(facts.return_labels) || optional_texts(facts.return_descriptions) ||
           (facts.doc && text(*facts.doc)) || (facts.deprecated_message && text(*facts.deprecated_message)) ||
           (facts.defclass && text(*facts.defclass)) || (facts.defclass_parent && text(*facts.defclass_parent)) ||
           (facts.type_narrows_class && text(*facts.type_narrows_class)) ||
           (facts.string_value && text(*facts.string_value)) || (facts.number_value && text(*facts.number_value)) ||
           texts(facts.see) || (facts.generates_events && text(facts.generates_events->text));
  }
  bool working(const annotations::WorkingGlobalFacts& facts) const {
    if (facts.self_param && param(*facts.self_param)) return true;
    for (const annotations::ScannedField& field : facts.table_fields) {
      if (text(field.key) || value(field.kind)) return true;
    }
    return (facts.value_source_label && text(*facts.value_source_label)) ||
           (facts.owner_label && text(*facts.owner_label)) ||
           (facts.constructor_name && text(*facts.constructor_name)) || texts(facts.mixins);
  }

  bool global(const annotations::ExternalGlobal& record) const {
    if (text(record.name) || kind(record.kind)) return true;
    for (const annotations::ParamInfo& each : record.params) {
      if (param(each)) return true;
    }
    if (record.inferred_guard) {
      // The facts of both outcomes count, so a name that only the false branch narrows is still a
      // mention. The loop runs over pointers, which spares copying the lists.
      for (const auto* facts : {&record.inferred_guard->when_true, &record.inferred_guard->when_false}) {
        for (const core::GuardFact& fact : *facts) {
          if (text(fact.param) || texts(fact.chain)) return true;
        }
      }
    }
    // Each box is asked whether it is allocated before its facts are read, so a record without
    // them skips that walk.
    if (record.rare_box.allocated() && rare(record.rare())) return true;
    return record.working_box.allocated() && working(record.working());
  }

  // A new text field of a class declaration must be added here, or the name test and the digest
  // would both miss names held in it.
  bool declared_class(const annotations::ClassDeclaration& declaration) const {
    // Parent types are tested as written, so they need no parse.
    if (text(declaration.name) || texts(declaration.generic_names) ||
        optional_texts(declaration.generic_constraints) || texts(declaration.parents) ||
        texts(declaration.constructor_names) || texts(declaration.see_also) ||
        texts(declaration.secret_when_names) || texts(declaration.name_list_a) ||
        texts(declaration.name_list_b) || texts(declaration.name_list_c) ||
        texts(declaration.declared_field_names) || (declaration.description && text(*declaration.description)))
      return true;
    for (const annotations::FieldDoc& member : declaration.members) {
      if (text(member.name) || type(member.typ)) return true;
    }
    for (const annotations::AccessorDoc& accessor : declaration.accessors) {
      if (text(accessor.name)) return true;
    }
    for (const annotations::OverloadSig& signature : declaration.overloads) {
      if (overload(signature)) return true;
    }
    for (const annotations::GenericDoc& generic : declaration.generics) {
      if (text(generic.name) || (generic.constraint && text(*generic.constraint))) return true;
    }
    for (const auto& [related, list] : declaration.related_names) {
      if (text(related) || texts(list)) return true;
    }
    for (const std::vector<std::string>& list : declaration.correlated) {
      if (texts(list)) return true;
    }
    if (declaration.constructor_call) {
      if (texts(declaration.constructor_call->callee_path)) return true;
      // Arguments are probed by their text as written, each one whole.
      for (const annotations::CallArgument& argument : declaration.constructor_call->arguments) {
        if (text(argument.text)) return true;
      }
    }
    // The braced list needs elements of one type, so a table of another type needs a loop of its
    // own, as the keyed tables further down have.
    for (const auto* table : {&declaration.text_map.get(), &declaration.member_values.get(),
                              &declaration.field_descriptions.get()}) {
      for (const auto& [key, value] : *table) {
        if (text(key) || text(value)) return true;
      }
    }
    for (const auto* set : {&declaration.name_set.get(), &declaration.annotated_members.get(),
                            &declaration.function_members.get(), &declaration.untyped_members.get(),
                            &declaration.inferred_members.get()}) {
      if (texts(*set)) return true;
    }
    for (const auto& [key, origin] : declaration.member_origins) {
      if (text(key)) return true;
    }
    // Only the keys are tested, since a range holds positions and no names.
    for (const auto& [key, range] : declaration.range_map) {
      if (text(key)) return true;
    }
    return false;
  }

  bool alias(const annotations::AliasDeclaration& record) const {
    return text(record.name) || texts(record.generic_names) || optional_texts(record.generic_constraints) ||
           type(record.typ);
  }

  bool event(const annotations::EventDeclaration& event) const {
    // `every()` is asked last, after the event's own texts have missed. Unlike in `rare`, a false
    // answer does not end the walk: the payload is still read.
    if (text(event.name) || (event.event && text(*event.event)) ||
        (event.description && text(*event.description)) || (!event.secret_when.empty() && probe.every()))
      return true;
    for (const annotations::EventPayloadParam& param : event.payload) {
      // The payload's type is a plain text here, so it is probed whole and not taken apart as
      // `type` would do.
      if (text(param.name) || text(param.type_name) || (param.description && text(*param.description)))
        return true;
    }
    return false;
  }

  bool registration(const annotations::EventRegistration& registration) const {
    return text(registration.registry) || texts(registration.events) ||
           (registration.events_table && text(*registration.events_table));
  }

  bool event_table(const annotations::EventTable& table) const {
    // The path is one text here and is probed undivided, unlike the owner paths above, which are
    // split into segments.
    return text(table.path) || texts(table.events);
  }

  bool self_field(const annotations::DiscoveredSelfField& field) const {
    // The field's type is walked in full, so a class named only inside a nested type argument is
    // found too.
    return text(field.class_name) || text(field.field_name) || type(field.field_type);
  }
};

}  // namespace orvane::engine::pre_globals::workspace::detail
