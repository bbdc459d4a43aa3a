// The name-mention tests of scanned records, field by field.
#include "engine/pre_globals/workspace/global_name_mentions.hpp"

#include <algorithm>
#include <string>

#include "engine/pre_globals/workspace/record_text_walk.hpp"

namespace orvane::engine::pre_globals::workspace {

// Answers whether a scanned record's texts contain one of a set of names. The constructor reduces
// the list to names that hold no other kept name: from "Foo", "FooBar", "Foo" it keeps the first
// "Foo". Each record test then hands a probe over that set to the shared text walk, which feeds it
// texts and returns its verdict. The set stores views, so the characters behind the names must
// outlive it, and an empty name makes every text match.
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
    // Passing `shortest_` proves only that the shortest name fits: with names of 3 and 10 bytes, a
    // 5-byte text gets here and skips the second search.
    if (text.size() >= name.size() && text.find(name) != std::string_view::npos) return true;
  }
  return false;
}

namespace {

// The probe of the name test: a text holding a name, or a record not walked, mentions.
struct NamesProbe {
  // Held by reference, so the names must outlive the probe; each test below uses it up before
  // returning.
  const MentionNames& names;
  bool text(std::string_view value) const { return names.in(value); }
  bool every() const { return true; }
};

}  // namespace

// The probe is a local that lives for this one walk, so calls share nothing but the read-only
// names.
bool global_mentions_any(const annotations::ExternalGlobal& global, const MentionNames& names) {
  NamesProbe probe{names};
  return detail::RecordTextWalk<NamesProbe>{probe}.global(global);
}

bool class_mentions_any(const annotations::ClassDeclaration& declaration, const MentionNames& names) {
  NamesProbe probe{names};
  return detail::RecordTextWalk<NamesProbe>{probe}.declared_class(declaration);
}

bool alias_mentions_any(const annotations::AliasDeclaration& alias, const MentionNames& names) {
  NamesProbe probe{names};
  return detail::RecordTextWalk<NamesProbe>{probe}.alias(alias);
}

bool event_mentions_any(const annotations::EventDeclaration& event, const MentionNames& names) {
  NamesProbe probe{names};
  return detail::RecordTextWalk<NamesProbe>{probe}.event(event);
}

bool registration_mentions_any(const annotations::EventRegistration& registration, const MentionNames& names) {
  NamesProbe probe{names};
  return detail::RecordTextWalk<NamesProbe>{probe}.registration(registration);
}

bool event_table_mentions_any(const annotations::EventTable& table, const MentionNames& names) {
  NamesProbe probe{names};
  return detail::RecordTextWalk<NamesProbe>{probe}.event_table(table);
}

bool self_field_mentions_any(const annotations::DiscoveredSelfField& field, const MentionNames& names) {
  NamesProbe probe{names};
  return detail::RecordTextWalk<NamesProbe>{probe}.self_field(field);
}

}  // namespace orvane::engine::pre_globals::workspace
