// The name-mention tests of scanned records, field by field.
#include "engine/pre_globals/workspace/global_name_mentions.hpp"

#include <algorithm>
#include <string>

#include "engine/annotations/deep_call.hpp"
#include "engine/annotations/type_rebuild.hpp"

namespace orvane::engine::pre_globals::workspace {

MentionNames::MentionNames(std::span<const std::string_view> names) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    // A name holding another (an equal one earlier in the list included) adds nothing.
    bool redundant = false;
    for (std::size_t j = 0; j < names.size() && !redundant; ++j) {
      redundant = j != i && names[i].find(names[j]) != std::string_view::npos &&
                  (names[j].size() < names[i].size() || j < i);
    }
    if (redundant) continue;
    names_.push_back(names[i]);
    shortest_ = std::min(shortest_, names[i].size());
  }
}

bool MentionNames::search(std::string_view text) const {
  for (std::string_view name : names_) {
    if (text.size() >= name.size() && text.find(name) != std::string_view::npos) return true;
  }
  return false;
}

namespace {

namespace mention_kinds = annotations::global_kind;
namespace mention_values = annotations::value_kind;

struct NameMentionTest {
  const MentionNames& names;

  bool text(std::string_view value) const { return names.in(value); }
  template <class Texts>
  bool texts(const Texts& list) const {
    for (const auto& value : list) {
      if (text(value)) return true;
    }
    return false;
  }
  template <class Texts>
  bool optional_texts(const Texts& list) const {
    for (const auto& value : list) {
      if (value && text(*value)) return true;
    }
    return false;
  }
  // A list of blanks reads through a shared list: taken once, not per step.
  bool optional_texts(const annotations::OptionalTextList& list) const {
    return !list.empty() && optional_texts(list.vector());
  }
  // The names `collect_names` gathers, tested where they stand.
  bool type(const annotations::AnnotationType& value) const {
    // Most types are one name: tested before the stack check of the deeper walk.
    if (const std::string* simple = value.simple_text()) return text(*simple);
    return annotations::detail::deep_call([&] {
      if (const auto* key_of = value.as<annotations::ty::KeyOf>()) return text(key_of->name);
      if (const auto* generic = value.as<annotations::ty::Parameterized>(); generic && text(generic->name)) return true;
      if (const auto* indexed = value.as<annotations::ty::IndexedAccess>(); indexed && text(indexed->name)) return true;
      bool found = false;
      annotations::detail::for_each_child(value, [&](const annotations::AnnotationType& child) {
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
    return text(value.name) || type(value.typ) || (value.description && text(*value.description));
  }
  bool value(const annotations::FieldValueKind& kind) const {
    if (const auto* string = kind.as<mention_values::String>()) return string->text && text(*string->text);
    if (const auto* number = kind.as<mention_values::Number>()) return number->text && text(*number->text);
    if (const auto* table = kind.as<mention_values::Table>()) {
      for (const annotations::TableFieldKind& entry : table->entries) {
        if (text(entry.key) || value(entry.kind)) return true;
      }
      return false;
    }
    if (const auto* call = kind.as<mention_values::FunctionCall>()) {
      if (texts(call->callee) || (call->first_string_arg && text(*call->first_string_arg)) || texts(call->string_args))
        return true;
      for (const auto& path : call->arg_paths) {
        if (path && texts(*path)) return true;
      }
      return false;
    }
    if (const auto* reference = kind.as<mention_values::FieldRef>()) return texts(reference->path);
    return false;
  }
  bool kind(const annotations::GlobalKind& kind) const {
    if (const auto* method = kind.as<mention_kinds::Method>()) return texts(method->owner_path) || text(method->name);
    if (const auto* field = kind.as<mention_kinds::Field>())
      return texts(field->owner_path) || text(field->name) || value(field->value);
    if (const auto* assigned = kind.as<mention_kinds::Value>()) return value(assigned->value);
    if (const auto* alias = kind.as<mention_kinds::Alias>()) return text(alias->owner) || text(alias->name);
    if (const auto* member = kind.as<mention_kinds::Member>()) return texts(member->owner_path) || text(member->name);
    return false;
  }
  bool rare(const annotations::RareGlobalFacts& facts) const {
    // The secret facts are not walked: a record carrying any is taken to mention every name.
    if (facts.secret) return true;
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
};

}  // namespace

bool global_mentions_any(const annotations::ExternalGlobal& global, const MentionNames& names) {
  const NameMentionTest test{names};
  if (test.text(global.name) || test.kind(global.kind)) return true;
  for (const annotations::ParamInfo& param : global.params) {
    if (test.param(param)) return true;
  }
  if (global.inferred_guard) {
    for (const auto* facts : {&global.inferred_guard->when_true, &global.inferred_guard->when_false}) {
      for (const core::GuardFact& fact : *facts) {
        if (test.text(fact.param) || test.texts(fact.chain)) return true;
      }
    }
  }
  if (global.rare_box.allocated() && test.rare(global.rare())) return true;
  return global.working_box.allocated() && test.working(global.working());
}

bool class_mentions_any(const annotations::ClassDeclaration& declaration, const MentionNames& names) {
  // Parent types are tested as written, so they need no parse.
  const NameMentionTest test{names};
  if (test.text(declaration.name) || test.texts(declaration.generic_names) ||
      test.optional_texts(declaration.generic_constraints) || test.texts(declaration.parents) ||
      test.texts(declaration.constructor_names) || test.texts(declaration.see_also) ||
      test.texts(declaration.secret_when_names) || test.texts(declaration.name_list_a) ||
      test.texts(declaration.name_list_b) || test.texts(declaration.name_list_c) ||
      test.texts(declaration.declared_field_names) || (declaration.description && test.text(*declaration.description)))
    return true;
  for (const annotations::FieldDoc& member : declaration.members) {
    if (test.text(member.name) || test.type(member.typ)) return true;
  }
  for (const annotations::AccessorDoc& accessor : declaration.accessors) {
    if (test.text(accessor.name)) return true;
  }
  for (const annotations::OverloadSig& signature : declaration.overloads) {
    if (test.overload(signature)) return true;
  }
  for (const annotations::GenericDoc& generic : declaration.generics) {
    if (test.text(generic.name) || (generic.constraint && test.text(*generic.constraint))) return true;
  }
  for (const auto& [related, list] : declaration.related_names) {
    if (test.text(related) || test.texts(list)) return true;
  }
  for (const std::vector<std::string>& list : declaration.correlated) {
    if (test.texts(list)) return true;
  }
  if (declaration.constructor_call) {
    if (test.texts(declaration.constructor_call->callee_path)) return true;
    for (const annotations::CallArgument& argument : declaration.constructor_call->arguments) {
      if (test.text(argument.text)) return true;
    }
  }
  for (const auto* table : {&declaration.text_map.get(), &declaration.member_values.get(),
                            &declaration.field_descriptions.get()}) {
    for (const auto& [key, value] : *table) {
      if (test.text(key) || test.text(value)) return true;
    }
  }
  for (const auto* set : {&declaration.name_set.get(), &declaration.annotated_members.get(),
                          &declaration.function_members.get(), &declaration.untyped_members.get(),
                          &declaration.inferred_members.get()}) {
    if (test.texts(*set)) return true;
  }
  for (const auto& [key, origin] : declaration.member_origins) {
    if (test.text(key)) return true;
  }
  for (const auto& [key, range] : declaration.range_map) {
    if (test.text(key)) return true;
  }
  return false;
}

bool alias_mentions_any(const annotations::AliasDeclaration& alias, const MentionNames& names) {
  const NameMentionTest test{names};
  return test.text(alias.name) || test.texts(alias.generic_names) || test.optional_texts(alias.generic_constraints) ||
         test.type(alias.typ);
}

bool event_mentions_any(const annotations::EventDeclaration& event, const MentionNames& names) {
  const NameMentionTest test{names};
  if (test.text(event.name) || (event.event && test.text(*event.event)) ||
      (event.description && test.text(*event.description)) || !event.secret_when.empty())
    return true;
  for (const annotations::EventPayloadParam& param : event.payload) {
    if (test.text(param.name) || test.text(param.type_name) || (param.description && test.text(*param.description)))
      return true;
  }
  return false;
}

bool registration_mentions_any(const annotations::EventRegistration& registration, const MentionNames& names) {
  const NameMentionTest test{names};
  return test.text(registration.registry) || test.texts(registration.events) ||
         (registration.events_table && test.text(*registration.events_table));
}

bool event_table_mentions_any(const annotations::EventTable& table, const MentionNames& names) {
  const NameMentionTest test{names};
  return test.text(table.path) || test.texts(table.events);
}

bool self_field_mentions_any(const annotations::DiscoveredSelfField& field, const MentionNames& names) {
  const NameMentionTest test{names};
  return test.text(field.class_name) || test.text(field.field_name) || test.type(field.field_type);
}

}  // namespace orvane::engine::pre_globals::workspace
