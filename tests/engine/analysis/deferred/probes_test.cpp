// The cache probes over File and Fields harvests, and the lookups they make.
#include "engine/analysis/deferred/probes.hpp"
#include "engine/analysis/deferred/record_operations.hpp"
#include "field_records.hpp"

#include <functional>

#include <gtest/gtest.h>

namespace orvane::engine::analysis::deferred {
namespace {

// A probe's found value: a type, or found without one.
std::optional<std::optional<ValueType>> found(std::optional<ValueType> type) {
  // The in_place tag builds the outer optional whatever the inner one holds. So
  // found(std::nullopt) has a value with an empty optional inside, and does not equal a plain
  // std::nullopt, which stands for no entry at all.
  return std::optional<std::optional<ValueType>>(std::in_place, std::move(type));
}

using testing_fields::typed_field;

WriterFieldType writer(std::string path, std::optional<ValueType> type) {
  return WriterFieldType{std::move(path), 0, std::move(type)};
}

// One writer file's harvest: a little of every map.
std::shared_ptr<const FileHarvest> sample_writer_harvest() {
  auto h = std::make_shared<FileHarvest>();
  // In order: the return annotations, no overloads, one parameter type and the generic names.
  // Later tests read the number and the T back under id 10.
  h->function_signatures[10] = HarvestedSignature{{ValueType::number()}, {}, {ValueType::string()}, {"T"}};
  h->global_types[20] = ValueType::string();
  h->global_types[21] = std::nullopt;  // written, no usable type
  h->call_site_types[30] = ValueType::boolean();
  h->call_returns[{"Lib", "New"}] = std::vector<ValueType>{ValueType::number(), ValueType::nil()};
  // The pairs (1, 40) and (0, 41) leave (0, 40) unwritten although both of its halves occur. The
  // missing case of the keyed probe asks for exactly that pair, so matching on one half alone
  // would be noticed. The last flag differs between the two and is checked both ways.
  h->path_writes[{1, 40}] = PathWriteHarvest{{ValueType::number()}, false, true};
  h->path_writes[{0, 41}] = PathWriteHarvest{{ValueType::string()}, false, false};
  h->table_fields["Cfg"]["size"] = typed_field(ValueType::number());
  h->table_fields["Cfg"]["name"] = typed_field(std::nullopt);
  return h;
}

// Holds one state with a File entry under w.lua, a Fields entry under the name Cfg, and a third
// key under which nothing is stored. Both entries know a field called size with type number, so
// the same question can be put to the matching kind, to the other kind and to a missing entry.
class ProbeTest : public ::testing::Test {
 protected:
  ProbeTest() {
    // The constructor body runs after the default member initialisers, so file_ and name_ already
    // hold their keys although they are declared further down.
    state_.store_entry(file_, DeferredEntry{HarvestRef::of_file(sample_writer_harvest()), {}, {}, nullptr});
    auto fields = std::make_shared<TableFields>();
    (*fields)["size"] = typed_field(ValueType::number());
    state_.store_entry(name_, DeferredEntry{HarvestRef::of_fields(fields), {}, {}, nullptr});
  }
  DeferredState state_;
  const DeferredKey file_ = DeferredKey::file("w.lua");
  const DeferredKey name_ = DeferredKey::name("Cfg");
  const DeferredKey unknown_ = DeferredKey::file("none.lua");
};

// Miss means that the state has no entry for the key, Absent that there is an entry but it holds
// nothing for the question, and Found that it does. Callers need the first two apart, because an
// Absent is an answer from the cache while a Miss says nothing about the file.
TEST_F(ProbeTest, FileMapProbesTellMissAbsentAndFoundApart) {
  using Outcome = ProbeResult<int>::Outcome;
  struct Case {
    const char* what;
    std::function<std::uint8_t(const DeferredState&, const DeferredKey&)> outcome;
  };
  // The probes return different ProbeResult types. Casting their outcomes to a byte gives them one
  // type, so a single table can hold them and compare them with the outcomes of ProbeResult<int>.
  const auto as_byte = [](auto outcome) { return static_cast<std::uint8_t>(outcome); };
  // Each probe with a second key the harvest holds; `missing` swaps in one it lacks.
  const auto cases = [&](bool missing) {
    // The lambdas copy what they use: missing is a parameter of cases and is gone by the time the
    // returned vector is walked.
    return std::vector<Case>{
        {"signature",
         [=](auto& s, auto& k) { return as_byte(probe_function_signature(s, k, nullptr, missing ? 11 : 10).outcome); }},
        {"global", [=](auto& s, auto& k) { return as_byte(probe_global_type(s, k, nullptr, missing ? 99 : 20).outcome); }},
        {"call site",
         [=](auto& s, auto& k) { return as_byte(probe_call_site_type(s, k, nullptr, missing ? 31 : 30).outcome); }},
        {"call returns",
         [=](auto& s, auto& k) {
           return as_byte(probe_call_returns(s, k, nullptr, "Lib", missing ? "Old" : "New").outcome);
         }},
        {"keyed returns",
         [=](auto& s, auto& k) { return as_byte(probe_keyed_returns(s, k, nullptr, missing ? 0 : 1, 40).outcome); }},
    };
  };
  for (const Case& c : cases(false)) {
    EXPECT_EQ(c.outcome(state_, file_), as_byte(Outcome::Found)) << c.what;
    // The entry exists, so this is no Miss; a Fields harvest has none of these maps, so the answer
    // is Absent.
    EXPECT_EQ(c.outcome(state_, name_), as_byte(Outcome::Absent)) << c.what << " on a Fields entry";
    EXPECT_EQ(c.outcome(state_, unknown_), as_byte(Outcome::Miss)) << c.what;
  }
  for (const Case& c : cases(true)) EXPECT_EQ(c.outcome(state_, file_), as_byte(Outcome::Absent)) << c.what;
}

TEST_F(ProbeTest, FoundValuesAreCopiedWhole) {
  EXPECT_EQ(probe_function_signature(state_, file_, nullptr, 10).value.generic_names, std::vector<std::string>{"T"});
  // A stored "no type" stays distinct from Absent.
  auto no_type = probe_global_type(state_, file_, nullptr, 21);
  EXPECT_TRUE(no_type.is_found());
  EXPECT_FALSE(no_type.value);
  // Both types of the returned list must arrive, the trailing nil included.
  EXPECT_EQ(probe_call_returns(state_, file_, nullptr, "Lib", "New").value->size(), 2u);
  auto keyed = probe_keyed_returns(state_, file_, nullptr, 1, 40);
  EXPECT_EQ(keyed.value.types, std::vector<ValueType>{ValueType::number()});
  EXPECT_TRUE(keyed.value.other_write);
  EXPECT_FALSE(probe_keyed_returns(state_, file_, nullptr, 0, 41).value.other_write);
  // Asks only whether the key has a usable entry, whatever its kind, so the Fields entry is enough
  // here.
  EXPECT_TRUE(probe_any_usable(state_, name_, nullptr));
  EXPECT_FALSE(probe_any_usable(state_, unknown_, nullptr));
}

// These probes answer with two nested optionals. Only a key without an entry leaves the outer one
// empty. A field without a type, an unknown table and an entry of the other kind all come back as
// found without a type, so a caller cannot tell those three apart.
TEST_F(ProbeTest, TableFieldProbesReadTheirKindOnly) {
  EXPECT_EQ(probe_table_field_type(state_, file_, nullptr, "Cfg", "size"), found(ValueType::number()));
  const auto found_no_type = found(std::nullopt);
  EXPECT_EQ(probe_table_field_type(state_, file_, nullptr, "Cfg", "name"), found_no_type);
  EXPECT_EQ(probe_table_field_type(state_, file_, nullptr, "Other", "size"), found_no_type);
  EXPECT_EQ(probe_table_field_type(state_, name_, nullptr, "Cfg", "size"), found_no_type);
  EXPECT_EQ(probe_table_field_type(state_, unknown_, nullptr, "Cfg", "size"), std::nullopt);
  EXPECT_EQ(probe_fields_field_type(state_, name_, nullptr, "size"), found(ValueType::number()));
  EXPECT_EQ(probe_fields_field_type(state_, file_, nullptr, "size"), found_no_type);
}

TEST(OtherWritersTypeTest, AnswersWithWhatTheOtherWritersGive) {
  TableFields fields;
  // Two writers give different types and the third gives none, so the answer depends on which
  // writer is left out.
  fields["shared"].writer_types = {writer("a.lua", ValueType::number()), writer("b.lua", ValueType::string()),
                                   writer("c.lua", std::nullopt)};
  fields["mine"].writer_types = {writer("a.lua", ValueType::number())};
  fields["single"] = typed_field(ValueType::number());
  // A single writer is recorded here but the writer list stays empty, and the lookup goes by the
  // list: asking for a.lua gives Absent, not NoType.
  fields["single"].single_writer = "a.lua";
  struct Case {
    const char* field;
    const char* file;
    OtherWritersType::Kind kind;
    std::optional<ValueType> type;
  };
  // For shared, leaving out a.lua leaves string and an untyped writer, so the answer is plain
  // string. Leaving out c.lua leaves number and string, which are joined into a union. The
  // spelling .\a.lua still names the writer a.lua.
  const std::vector<Case> cases{
      {"shared", ".\\a.lua", OtherWritersType::Kind::Typed, ValueType::string()},
      {"shared", "c.lua", OtherWritersType::Kind::Typed,
       ValueType::union_of({ValueType::number(), ValueType::string()})},
      {"shared", "z.lua", OtherWritersType::Kind::Absent, std::nullopt},  // not a writer
      {"mine", "a.lua", OtherWritersType::Kind::NoType, std::nullopt},   // only this file writes it
      {"single", "a.lua", OtherWritersType::Kind::Absent, std::nullopt},  // no writer list
      {"missing", "a.lua", OtherWritersType::Kind::Absent, std::nullopt},
  };
  for (const Case& c : cases) {
    const OtherWritersType got = other_writers_type(fields, c.field, c.file);
    EXPECT_EQ(got.kind, c.kind) << c.field << " for " << c.file;
    EXPECT_EQ(got.type, c.type) << c.field << " for " << c.file;
  }

  // The same fields now go into an entry of each kind, to show that the probes pass the lookup's
  // answer on and add their own for a wrong kind or a missing entry.
  DeferredState state;
  state.store_entry(DeferredKey::name("T"),
                    DeferredEntry{HarvestRef::of_fields(std::make_shared<TableFields>(fields)), {}, {}, nullptr});
  auto file = std::make_shared<FileHarvest>();
  file->table_fields["T"] = fields;
  state.store_entry(DeferredKey::file("w.lua"), DeferredEntry{HarvestRef::of_file(file), {}, {}, nullptr});
  EXPECT_TRUE(probe_fields_member_a(state, DeferredKey::name("T"), nullptr, "mine", "a.lua")->is_no_type());
  EXPECT_TRUE(probe_table_member_a(state, DeferredKey::file("w.lua"), nullptr, "T", "shared", "a.lua")->is_typed());
  // The entry is there but has no table U, so the probe returns a value whose kind is Absent.
  EXPECT_TRUE(probe_table_member_a(state, DeferredKey::file("w.lua"), nullptr, "U", "shared", "a.lua")->is_absent());
  EXPECT_TRUE(probe_fields_member_a(state, DeferredKey::file("w.lua"), nullptr, "shared", "a.lua")->is_absent());
  // No entry is stored under U, and only then is the returned optional itself empty.
  EXPECT_FALSE(probe_fields_member_a(state, DeferredKey::name("U"), nullptr, "shared", "a.lua"));
}

// The b lookup answers only when the field is marked enriched and the asking file is its single
// writer. The c lookup gives the extended type to a file in the writer list and the field's own
// type to others.
TEST(ProbesTest, MemberLookupsReadEnrichedAndExtendedTypes) {
  TableFields fields;
  MergedField enriched = typed_field(ValueType::number());
  enriched.single_writer = "a.lua";
  enriched.enriched = 1;
  fields["enriched"] = enriched;
  // Copied from the enriched field, so the cleared mark is the only difference and alone must
  // explain the empty answer.
  MergedField plain = enriched;
  plain.enriched = 0;
  fields["plain"] = plain;
  MergedField extended = typed_field(ValueType::number());
  extended.extended_type = ValueType::table();
  extended.writer_types = {writer("a.lua", ValueType::number()), writer("b.lua", std::nullopt)};
  fields["extended"] = extended;

  EXPECT_EQ(harvest_entry_by_name_b("enriched", "./a.lua", fields), ValueType::number());
  EXPECT_EQ(harvest_entry_by_name_b("enriched", "b.lua", fields), std::nullopt);
  EXPECT_EQ(harvest_entry_by_name_b("plain", "a.lua", fields), std::nullopt);
  // Being listed is what counts: b.lua is a writer without a type of its own and still gets the
  // extended type.
  EXPECT_EQ(harvest_entry_by_name_c("extended", "b.lua", fields), ValueType::table());
  EXPECT_EQ(harvest_entry_by_name_c("extended", "z.lua", fields), ValueType::number());
  EXPECT_EQ(harvest_entry_by_name_c("missing", "a.lua", fields), std::nullopt);

  DeferredState state;
  state.store_entry(DeferredKey::name("T"),
                    DeferredEntry{HarvestRef::of_fields(std::make_shared<TableFields>(fields)), {}, {}, nullptr});
  EXPECT_EQ(probe_fields_member_b(state, DeferredKey::name("T"), nullptr, "enriched", "a.lua"),
            found(ValueType::number()));
  EXPECT_EQ(probe_fields_member_c(state, DeferredKey::name("T"), nullptr, "extended", "a.lua"),
            found(ValueType::table()));
  // A Fields entry gives the File-kind member probes no type.
  EXPECT_EQ(probe_table_member_c(state, DeferredKey::name("T"), nullptr, "T", "extended", "a.lua"),
            found(std::nullopt));
}

TEST(FunctionSignatureTest, OnlyFileHarvestsHoldSignatures) {
  const HarvestRef file = HarvestRef::of_file(sample_writer_harvest());
  EXPECT_EQ(function_signature(file, 10)->return_annotations, std::vector<ValueType>{ValueType::number()});
  EXPECT_FALSE(function_signature(file, 11));
  // The id 10 exists in the File harvest above, so the empty answer comes from the kind of
  // harvest.
  EXPECT_FALSE(function_signature(HarvestRef::of_fields(std::make_shared<TableFields>()), 10));
  EXPECT_EQ(table_field_type(file, "Cfg", "size"), ValueType::number());
  // Reading a harvest directly involves no key that could be missing, so one optional is enough
  // and a missing field is simply empty.
  EXPECT_EQ(table_field_type(file, "Cfg", "missing"), std::nullopt);
}

}  // namespace
}  // namespace orvane::engine::analysis::deferred
