// The harvest of a finished writer file: small files analysed through the real pipeline over
// stores that list the file for each kind of fact.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/analysis/deferred/call_lookup.hpp"
#include "engine/analysis/deferred/harvest_file_results.hpp"
#include "engine/analysis/pipeline/pipeline.hpp"
#include "engine/analysis/queries/symbol_facts.hpp"
#include "engine/analysis/support/printers.hpp"
#include "engine/analysis/support/test_store_builder.hpp"
#include "engine/annotations/value_recognisers.hpp"
#include "self_contained.hpp"
#include "syntax/parser.hpp"

namespace orvane::engine::analysis::deferred {
namespace {

using analysis::testing::TestStoreBuilder;
using core::TypeKind;
using core::ValueType;
using deferred::testing::self_contained;

// This spelling is the one the analysis is run under, the one handed to the harvest and the one
// written into stored sites and locations. The per-file lists use the other spelling, so a lookup
// that compared raw text would miss them.
constexpr const char* FILE_PATH = "/ws/Addon/writer.lua";
// The index lists the file under its other spelling: lookups compare paths, not bytes.
constexpr const char* LISTED_PATH = "\\ws\\Addon\\writer.lua";

// The harvest needs the syntax tree and the analysis of the same parse, so the two travel
// together.
struct Analysed {
  std::shared_ptr<const syntax::SyntaxTree> tree;
  FileAnalysis analysis;
};

// The tree is shared: the pipeline gets one reference and the result takes over the other. Offsets
// looked up in the returned tree therefore belong to the very nodes the analysis was made from.
Analysed analyse(const std::string& source, StoreRef store) {
  auto tree = std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse(source));
  ir::AnalysisOptions options;
  options.file_path = ir::FilePath{FILE_PATH};
  FileAnalysis analysis = pipeline::analyze_file(tree, std::move(store), options);
  return {std::move(tree), std::move(analysis)};
}

// Walks the types in signatures, globals, call sites, call returns and path writes. An entry may
// be present and hold no type, which is a valid result, so such entries are passed over instead of
// failing.
void expect_self_contained(const FileHarvest& h) {
  for (const auto& [id, signature] : h.function_signatures) {
    for (const ValueType& t : signature.return_annotations) EXPECT_TRUE(self_contained(t));
    for (const auto& t : signature.param_types) {
      if (t) {
      EXPECT_TRUE(self_contained(*t));
    }
    }
  }
  for (const auto& [id, t] : h.global_types) {
    if (t) {
      EXPECT_TRUE(self_contained(*t));
    }
  }
  for (const auto& [offset, t] : h.call_site_types) {
    if (t) {
      EXPECT_TRUE(self_contained(*t));
    }
  }
  for (const auto& [pair, list] : h.call_returns) {
    // An empty list records that the call gave no usable types, so there is nothing to look into.
    if (!list) continue;
    for (const ValueType& t : *list) EXPECT_TRUE(self_contained(t));
  }
  for (const auto& [key, write] : h.path_writes)
    for (const ValueType& t : write.types) EXPECT_TRUE(self_contained(t));
}

// Tests that harvest through this helper also get the self-containment check, so they assert only
// what is particular to their case. The analysis is a local: the returned harvest is inspected
// after the tree and analysis here are gone.
FileHarvest harvest(const std::string& source, const StoreRef& store) {
  const Analysed a = analyse(source, store);
  FileHarvest out = harvest_file_results(store, FILE_PATH, *a.tree, a.analysis);
  expect_self_contained(out);
  return out;
}

// Counts matches from zero and resumes one byte after the last match. With a source that defines
// make() and then calls it, nth 0 is the name in the definition and nth 1 is the first call.
syntax::TextSize offset_of(const std::string& source, const std::string& needle, std::size_t nth = 0) {
  std::size_t at = source.find(needle);
  // The npos test must stay: npos + 1 wraps to 0, and the search would start over from the
  // beginning and return an earlier match as if it were a later one.
  for (std::size_t i = 0; i < nth && at != std::string::npos; ++i) at = source.find(needle, at + 1);
  EXPECT_NE(at, std::string::npos) << needle;
  return static_cast<syntax::TextSize>(at);
}

// Data exists in the store and the file writes it, yet no per-file list names the file. What is
// harvested is decided by the store's lists and not by what the source happens to contain.
TEST(HarvestFileResults, AFileTheIndexListsForNothingGivesSixEmptyMaps) {
  TestStoreBuilder b;
  b.global("Data");
  const FileHarvest h = harvest("local function make() return { a = 1 } end\nData = make()\nData.x = 2\n", b.build());
  EXPECT_TRUE(h.function_signatures.empty());
  EXPECT_TRUE(h.global_types.empty());
  EXPECT_TRUE(h.call_site_types.empty());
  EXPECT_TRUE(h.call_returns.empty());
  EXPECT_TRUE(h.path_writes.empty());
  EXPECT_TRUE(h.table_fields.empty());
}

// One listed global per case, found by the call at its recorded offset and the record's name test.
TEST(HarvestFileResults, GlobalTypesComeFromTheCallAtTheRecordedOffset) {
  const std::string make = "local function make() return { a = 1, b = 'x' } end\n";
  struct Case {
    const char* name;
    std::string source;
    std::string call;  // the call's text; a definition of the same name comes first
    model::ValueGlobalSite site;
    // Empty stands for an entry that is present without a type, which differs from having no entry
    // at all.
    enum { Shape, Number, Empty } expect;
  };
  // Path and start stay unset here because they depend on the case's source; the loop fills them
  // in on a copy.
  const auto site = [](std::string name, std::optional<std::string> local, bool created) {
    model::ValueGlobalSite s;
    s.name = std::move(name);
    s.detail = std::move(local);
    s.call_created = created;
    return s;
  };
  const model::ValueGlobalSite by_name = site("Data", std::nullopt, false);
  // In this source the call's value goes to the local f and only then to Data. The name test
  // therefore has to look for f at the call, which is why the record carries the local's name.
  const model::ValueGlobalSite by_local = site("Data", "f", false);
  // The offset will point at a real call, but that call is assigned to Data while the record says
  // Other. The name test refuses it and the entry stays empty.
  const model::ValueGlobalSite wrong_name = site("Other", std::nullopt, false);
  const model::ValueGlobalSite built = site("Made", std::nullopt, true);
  const std::vector<Case> cases = {
      {"assigned to the global", make + "Data = make()\n", "make()", by_name, Case::Shape},
      {"through _G", make + "_G.Data = make()\n", "make()", by_name, Case::Shape},
      {"through a local", "local function one() return 1 end\nlocal f = one()\nData = f\n", "one()", by_local,
       Case::Number},
      {"another global's call", make + "Data = make()\n", "make()", wrong_name, Case::Empty},
      {"a call resolving to any", "Data = unknown_function()\n", "unknown_function()", by_name, Case::Empty},
      {"a creator call", make + "local function Create(n) return make() end\nCreate('Made')\n", "Create('Made')",
       built, Case::Shape},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestStoreBuilder b;
    const SymbolIndex data = b.global(c.site.name);
    // This global is on the file's list but gets neither a key nor a site below, so it must
    // produce no entry, not even an empty one.
    const SymbolIndex unlisted = b.global("Unlisted");
    // Needed by the creator case alone; the other sources never mention Create, so setting it for
    // each case changes nothing for them.
    b.fields().creates_global_args["Create"] = 1;
    b.fields().file_deferred_globals[LISTED_PATH] = {data, unlisted};
    b.fields().deferred_global_keys[data] = c.site.name;
    model::ValueGlobalSite site = c.site;
    site.path = FILE_PATH;
    // The texts make() and one() also occur in their own definitions, so the second match is
    // wanted; the other two texts occur once. For "assigned to the global" the definition's match
    // is at 15 and the call's at 59, and 59 is what the site must hold.
    site.start = offset_of(c.source, c.call, c.call == "make()" || c.call == "one()" ? 1 : 0);
    b.fields().value_global_sites[data] = site;
    const FileHarvest h = harvest(c.source, b.build());

    EXPECT_FALSE(h.global_types.contains(unlisted.value()));
    // Presence is asserted before the value: even the cases expecting no type must leave an entry
    // for the listed global.
    ASSERT_TRUE(h.global_types.contains(data.value()));
    const std::optional<ValueType>& t = h.global_types.at(data.value());
    switch (c.expect) {
      case Case::Shape:
        ASSERT_TRUE(t);
        EXPECT_TRUE(t->is(TypeKind::TableShape)) << core::to_debug_string(*t);
        break;
      case Case::Number:
        ASSERT_TRUE(t);
        // Either form is accepted, since whether the literal 1 is widened to number is not what
        // this case is about.
        EXPECT_TRUE(t->is(TypeKind::Number) || t->is(TypeKind::NumberLiteral)) << core::to_debug_string(*t);
        break;
      case Case::Empty:
        // The message dereferences t, which is fine because it is evaluated only when the
        // expectation fails, and then t holds a type.
        EXPECT_FALSE(t) << core::to_debug_string(*t);
        break;
    }
  }
}

// Four recorded sites cover a local declaration, a member assignment, a call under "and", and an
// offset where no call starts. The last two must still get entries, without a type.
TEST(HarvestFileResults, CallSiteTypesFollowTheRecordsKindAndSkipAndGuardedCalls) {
  const std::string source =
      "local ns = {}\nlocal function make() return 1 end\nlocal t = make()\nns.x = make()\nns.y = ns and make()\n";
  TestStoreBuilder b;
  // The first "make()" is the definition.
  const syntax::TextSize local_call = offset_of(source, "make()", 1);
  const syntax::TextSize member_call = offset_of(source, "make()", 2);
  // Here make() is only the right operand of "and", so the value assigned to ns.y is the whole
  // expression and not the call's result.
  const syntax::TextSize guarded_call = offset_of(source, "make()", 3);
  const syntax::TextSize no_call = offset_of(source, "ns.x");
  // The flag selects the name test: true looks for a local declared with that name, false for an
  // assigned member of that name.
  b.fields().file_call_sites[LISTED_PATH] = {
      {local_call, true, "t"}, {member_call, false, "x"}, {guarded_call, false, "y"}, {no_call, true, "t"}};
  const FileHarvest h = harvest(source, b.build());
  // One entry per recorded site, whether or not a suitable call was found.
  ASSERT_EQ(h.call_site_types.size(), 4u);
  for (const syntax::TextSize found : {local_call, member_call}) {
    const std::optional<ValueType>& t = h.call_site_types.at(found);
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->is(TypeKind::Number) || t->is(TypeKind::NumberLiteral)) << core::to_debug_string(*t);
  }
  EXPECT_FALSE(h.call_site_types.at(guarded_call));
  EXPECT_FALSE(h.call_site_types.at(no_call));
}

// Three shared functions are listed for the file: one whose location meets the definition of Api,
// one whose location meets no definition, and one without a location. They give a harvested
// signature, a copy of the store's lists and no entry, in that order.
TEST(HarvestFileResults, FunctionSignaturesUseTheOwnDefinitionOrCopyTheStoresLists) {
  const std::string source = "function Api(x)\n  return { v = x }\nend\n";
  syntax::TextSize def_start = 0;
  {
    // A first analysis over an empty store finds where the definition starts. The store built
    // later must hold exactly that offset for its function to be matched with the file's own.
    const Analysed first = analyse(source, TestStoreBuilder().build());
    const std::optional<ValueType> api = queries::root_symbol_type(first.analysis, "Api");
    ASSERT_TRUE(api && api->function_index());
    def_start = first.analysis.function(*api->function_index()).def_node.start;
  }
  for (const bool marked : {true, false}) {
    SCOPED_TRACE(marked ? "wants the full signature" : "wants the parameters");
    TestStoreBuilder b;
    const FunctionIndex own = b.function();
    // The string return and the single overload exist only in the store, so finding them in the
    // harvest shows that they were copied and not derived from the source.
    model::Function elsewhere_fn;
    elsewhere_fn.return_annotations = {ValueType::string()};
    elsewhere_fn.overloads.push_back(core::ResolvedOverload{});
    const FunctionIndex elsewhere = b.function(elsewhere_fn);
    const FunctionIndex unlocated = b.function();
    b.fields().file_function_ids.write()[LISTED_PATH] = {own, elsewhere, unlocated};
    core::ExternalLocation here = analysis::testing::location(FILE_PATH);
    here.start = def_start;
    b.fields().function_locations.get_mut_copy(own) = here;
    core::ExternalLocation there = here;
    // No definition starts three bytes into Api's, so this location is in the right file yet
    // matches no function there.
    there.start = def_start + 3;
    b.fields().function_locations.get_mut_copy(elsewhere) = there;
    if (marked) {
      b.fields().marked_functions.insert(own);
      b.fields().marked_functions.insert(elsewhere);
    }
    const FileHarvest h = harvest(source, b.build());

    EXPECT_FALSE(h.function_signatures.contains(unlocated.value()));
    const HarvestedSignature& mine = h.function_signatures.at(own.value());
    // Only a marked function gets its returns harvested; the body's single table constructor
    // becomes one shape. Unmarked, the same definition leaves the returns empty.
    if (marked) {
      ASSERT_EQ(mine.return_annotations.size(), 1u);
      EXPECT_TRUE(mine.return_annotations[0].is(TypeKind::TableShape))
          << core::to_debug_string(mine.return_annotations[0]);
    } else {
      EXPECT_TRUE(mine.return_annotations.empty());
    }
    // These expectations hold for both rounds: the copy does not depend on the function being
    // marked.
    const HarvestedSignature& copied = h.function_signatures.at(elsewhere.value());
    EXPECT_EQ(copied.return_annotations, std::vector<ValueType>{ValueType::string()});
    EXPECT_EQ(copied.overloads.size(), 1u);
    EXPECT_TRUE(copied.param_types.empty());
    EXPECT_TRUE(copied.generic_names.empty());
  }
}

// A call must match both ends of the recorded range. A key without a range gets no entry, while a
// range that matches no call, or a call that resolves to any, gets an entry without types.
TEST(HarvestFileResults, CallReturnsTakeTheCallWithTheRecordedRange) {
  const std::string source = "local function two() return 1, 'a' end\nlocal a, b = two()\nlocal c = unknown()\n";
  TestStoreBuilder b;
  const std::pair<std::string, std::string> found{"lib", "two"}, anyish{"lib", "unknown"}, missed{"lib", "gone"},
      unranged{"lib", "none"};
  b.fields().file_call_keys[LISTED_PATH] = {found, anyish, missed, unranged};
  const syntax::TextSize two = offset_of(source, "two()", 1);
  // The text "two()" is five bytes long, so the range ends just after the closing parenthesis.
  b.fields().call_key_ranges[found] = {two, two + 5};
  const syntax::TextSize unknown = offset_of(source, "unknown()");
  b.fields().call_key_ranges[anyish] = {unknown, unknown + 9};
  // The start is right but the end falls one byte short, before the closing parenthesis, so no
  // call has this range.
  b.fields().call_key_ranges[missed] = {two, two + 4};
  const FileHarvest h = harvest(source, b.build());

  EXPECT_FALSE(h.call_returns.contains(unranged));
  EXPECT_FALSE(h.call_returns.at(missed));
  EXPECT_FALSE(h.call_returns.at(anyish));
  const auto& types = h.call_returns.at(found);
  ASSERT_TRUE(types);
  ASSERT_EQ(types->size(), 2u);
}

// The store's existing type for a global decides how a written function is reported: Handler
// already holds a function, Setting and Untyped hold numbers.
TEST(HarvestFileResults, PathWritesOfGlobalRoots) {
  TestStoreBuilder b;
  const FunctionIndex known = b.function();
  const SymbolIndex handler = b.global("Handler", {ValueType::function(known)});
  const SymbolIndex setting = b.global("Setting", {ValueType::number()});
  const SymbolIndex untyped = b.global("Untyped", {ValueType::number()});
  b.fields().deferred_global_writers[handler] = {{FILE_PATH, 0}};
  b.fields().deferred_global_writers[setting] = {{FILE_PATH, 0}};
  b.fields().deferred_global_writers[untyped] = {{FILE_PATH, 0}};
  const FileHarvest h = harvest(
      "Handler = function() end\nSetting = 'a'\nSetting = 'b'\nUntyped = function() end\nlocal u = Unlisted\n",
      b.build());

  const PathWriteHarvest& to_handler = h.path_writes.at({1, handler.value()});
  // Where the store already knows a function, the write is reported by the flag alone and adds no
  // type.
  EXPECT_TRUE(to_handler.stores_function);
  EXPECT_TRUE(to_handler.types.empty());
  // Two literal writes widen to one string.
  const PathWriteHarvest& to_setting = h.path_writes.at({1, setting.value()});
  ASSERT_EQ(to_setting.types.size(), 1u) << core::to_debug_string(to_setting.types[0]);
  EXPECT_EQ(to_setting.types[0], ValueType::string());
  // A function stored where no function was known is a type like any other.
  const PathWriteHarvest& to_untyped = h.path_writes.at({1, untyped.value()});
  EXPECT_FALSE(to_untyped.stores_function);
  EXPECT_EQ(to_untyped.types.size(), 1u);
  // Unlisted is only read, so it adds no fourth entry.
  EXPECT_EQ(h.path_writes.size(), 3u);
}

TEST(HarvestFileResults, TableFieldsKeepOnlyTablesThisFileAloneWrites) {
  for (const bool shared : {false, true}) {
    SCOPED_TRACE(shared ? "two Lua writers" : "one Lua writer");
    TestStoreBuilder b;
    const TableIndex thing = b.class_table("Thing");
    b.global("Thing", {ValueType::table(thing)});
    // The file itself is listed under the other spelling and must be recognised as this file, or
    // it would count as a second writer.
    b.fields().class_writer_files.write()["Thing"].push_back({LISTED_PATH, 0});
    // An XML file among the writers does not make the table shared; only the further Lua file in
    // the second round does.
    b.fields().class_writer_files.write()["Thing"].push_back({"/ws/Addon/Thing.xml", 0});
    if (shared) b.fields().class_writer_files.write()["Thing"].push_back({"/ws/Addon/other.lua", 0});
    const FileHarvest h = harvest("Thing.count = 1\nThing.name = 'x'\n", b.build());
    EXPECT_EQ(h.table_fields.contains("Thing"), !shared);
  }
}

// The call index answers exactly what a scan of every expression answers.
TEST(HarvestFileResults, TheCallIndexAgreesWithAScanOfEveryExpression) {
  // The sources include calls that share a start offset, calls nested in arguments, and calls
  // written without parentheses. In f(1)(2)(3) three calls begin at the same f and end 4, 7 and 10
  // bytes later, so offset alone cannot tell them apart.
  const std::vector<std::string> sources = {
      "local function make(...) return ... end\nData = make(make(1), make(2))\nlocal t = make()\n",
      "local o = {}\nfunction o:m() return self end\no:m():m()\nlocal a, b = o:m(), make and make()\n",
      "x = (f)(1)\ny = f'str'\nz = f{1}\nlocal w = f(1)(2)(3)\n",
  };
  // The first check accepts whatever call is found, the other two turn some down, so the index
  // must also agree on which candidate is taken after a refusal.
  const std::vector<CallNodeCheck> checks = {
      [](const syntax::SyntaxNode&) { return true; },
      [](const syntax::SyntaxNode& call) { return annotations::is_global_assigned_value(call, "Data"); },
      [](const syntax::SyntaxNode& call) { return annotations::is_local_declared_value(call, "t"); },
  };
  for (const std::string& source : sources) {
    SCOPED_TRACE(source);
    const Analysed a = analyse(source, TestStoreBuilder().build());
    const CallIndex index(a.analysis);
    // Runs one past the end of the text, so offsets where nothing can start are compared too.
    for (syntax::TextSize offset = 0; offset <= source.size() + 1; ++offset) {
      for (const CallNodeCheck& check : checks)
        EXPECT_EQ(index.find_at(*a.tree, offset, check), scan_call_at(a.analysis, *a.tree, offset, check)) << offset;
      // Tries each range from this offset on, the empty one included. The work grows with the
      // square of the source length, so the sources need to stay short.
      for (syntax::TextSize end = offset; end <= source.size(); ++end)
        EXPECT_EQ(index.find_range(offset, end), scan_call_range(a.analysis, offset, end));
    }
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::deferred
