// Generates documentation tables and event-registering UI Lua in the game's own layout.
#include "stub_source_stand_ins/api_doc_bulk.hpp"

#include <array>
#include <fstream>
#include <random>
#include <string_view>

#include <fmt/format.h>

namespace orvane::stand_ins {

namespace fs = std::filesystem;

namespace {

// std::mt19937's sequence is fixed by the standard; the distributions are not, so picks
// reduce its raw output.
struct BulkPicker {
  // The whole state of the picker. Each draw moves it on, so adding, removing or reordering a draw
  // changes everything generated after it for the same seed.
  std::mt19937 random;
  // Gives a value from 0 to n - 1. Zero is answered without a draw, which also avoids a division
  // by zero.
  std::size_t below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(random() % n); }
  template <typename T, std::size_t N>
  const T& of(const std::array<T, N>& items) {
    return items[below(N)];
  }
};

constexpr std::array<std::string_view, 8> BULK_VERBS = {"Get", "Set", "Has", "Is", "Clear", "Request", "Find", "Can"};
constexpr std::array<std::string_view, 10> BULK_NOUNS = {"Info",  "Count", "Flags",  "Level", "Reward",
                                                         "State", "Limit", "Record", "Quest", "Slot"};
constexpr std::array<std::string_view, 6> BULK_TYPES = {"number", "cstring", "bool", "luaIndex", "string", "table"};

// Writes one table row. It draws the type first and then whether the value may be nil, which comes
// out true for about one field in four.
void bulk_field(std::string& out, BulkPicker& pick, std::string_view indent, std::string_view name) {
  std::string_view type = pick.of(BULK_TYPES);
  out += fmt::format("{}{{ Name = \"{}\", Type = \"{}\", ", indent, name, type);
  // A table type also names the type of its elements, which the other types do not have.
  if (type == "table") out += "InnerType = \"number\", ";
  out += fmt::format("Nilable = {} }},\n", pick.below(4) == 0 ? "true" : "false");
}

void bulk_field_block(std::string& out, BulkPicker& pick, std::string_view block, std::size_t count,
                      std::string_view prefix) {
  // An empty block is left out entirely, heading included, and costs no draws.
  if (count == 0) return;
  out += fmt::format("\n\t\t\t{} =\n\t\t\t{{\n", block);
  // Numbers start at 1, so a count of 2 with the prefix argument gives argument1 and argument2.
  for (std::size_t i = 0; i < count; ++i) bulk_field(out, pick, "\t\t\t\t", fmt::format("{}{}", prefix, i + 1));
  out += "\t\t\t},\n";
}

void bulk_functions(std::string& out, BulkPicker& pick, std::size_t count) {
  out += "\n\tFunctions =\n\t{\n";
  for (std::size_t i = 0; i < count; ++i) {
    // The running number keeps the names distinct within a file even when the same verb and noun
    // are picked again.
    out += fmt::format("\t\t{{\n\t\t\tName = \"{}{}{}\",\n\t\t\tType = \"Function\",\n", pick.of(BULK_VERBS),
                       pick.of(BULK_NOUNS), i + 1);
    if (pick.below(5) == 0) out += "\t\t\tMayReturnNothing = true,\n";
    // Gives zero to three arguments and, below, zero to two results, so some functions have
    // neither block.
    bulk_field_block(out, pick, "Arguments", pick.below(4), "argument");
    bulk_field_block(out, pick, "Returns", pick.below(3), "result");
    out += "\t\t},\n";
  }
  out += "\t},\n";
}

// Writes the sections of a system table in a fixed order: functions, events, then enumerations and
// structures together under Tables. Predicates come last and only when asked for.
void bulk_system_sections(std::string& out, BulkPicker& pick, const ApiDocBulkShape& shape, std::string_view name,
                          std::size_t number) {
  bulk_functions(out, pick, shape.functions_per_file);
  out += "\n\tEvents =\n\t{\n";
  for (std::size_t i = 0; i < shape.events_per_file; ++i) {
    // The file number is part of the literal name, so events of different files do not clash: the
    // first event of file 7 is GENERATED_007_EVENT_1.
    out += fmt::format(
        "\t\t{{\n\t\t\tName = \"{}Event{}\",\n\t\t\tType = \"Event\",\n"
        "\t\t\tLiteralName = \"GENERATED_{:03}_EVENT_{}\",\n",
        name, i + 1, number, i + 1);
    bulk_field_block(out, pick, "Payload", pick.below(3), "payload");
    out += "\t\t},\n";
  }
  out += "\t},\n\n\tTables =\n\t{\n";
  for (std::size_t i = 0; i < shape.enumerations_per_file; ++i) {
    // Gives two to seven members. Their values run from 0 without gaps, so five members have a
    // maximum of 4, in agreement with NumValues and MaxValue.
    std::size_t members = 2 + pick.below(6);
    out += fmt::format(
        "\t\t{{\n\t\t\tName = \"{}Kind{}\",\n\t\t\tType = \"Enumeration\",\n\t\t\tNumValues = {},\n"
        "\t\t\tMinValue = 0,\n\t\t\tMaxValue = {},\n\t\t\tFields =\n\t\t\t{{\n",
        name, i + 1, members, members - 1);
    for (std::size_t m = 0; m < members; ++m) {
      // The name carries m + 1 but the value is m, so the member whose name ends in 1 has the
      // value 0.
      out += fmt::format("\t\t\t\t{{ Name = \"{}{}\", Type = \"{}Kind{}\", EnumValue = {} }},\n", pick.of(BULK_NOUNS),
                         m + 1, name, i + 1, m);
    }
    out += "\t\t\t},\n\t\t},\n";
  }
  for (std::size_t i = 0; i < shape.structures_per_file; ++i) {
    out += fmt::format("\t\t{{\n\t\t\tName = \"{}Record{}\",\n\t\t\tType = \"Structure\",\n", name, i + 1);
    // At least one field is asked for, so a structure has its Fields block in each case.
    bulk_field_block(out, pick, "Fields", 1 + pick.below(5), "field");
    out += "\t\t},\n";
  }
  out += "\t},\n";
  // Without predicates the section is missing altogether, not written as an empty table.
  if (shape.predicates_per_file == 0) return;
  out += "\n\tPredicates =\n\t{\n";
  for (std::size_t i = 0; i < shape.predicates_per_file; ++i) {
    // The two types alternate, starting with Secret, so two predicates are enough to cover both.
    out += fmt::format(
        "\t\t{{\n\t\t\tName = \"{}Predicate{}\",\n\t\t\tType = \"{}\",\n\t\t\tFailureMode = \"ReturnNothing\",\n"
        "\t\t\tDocumentation = {{ \"Generated predicate.\" }},\n\t\t}},\n",
        name, i + 1, i % 2 == 0 ? "Secret" : "Precondition");
  }
  out += "\t},\n";
}

// Creates the parent folders and writes the text in binary mode, which keeps the line ends as
// generated. The error code of the folder step is not looked at: if the folder is missing, the
// stream fails to open and the result is false.
bool write_bulk_file(const fs::path& path, const std::string& text) {
  std::error_code error;
  fs::create_directories(path.parent_path(), error);
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

}  // namespace

std::size_t write_api_doc_bulk(const fs::path& folder, const ApiDocBulkShape& shape, std::uint32_t seed) {
  // One picker serves all files, so the content of a file depends on those generated before it.
  BulkPicker pick{std::mt19937(seed)};
  std::size_t bytes = 0;
  for (std::size_t f = 0; f < shape.files; ++f) {
    std::string out;
    // With a step of 3, the files at index 2, 5 and 8 are script objects. Dividing the index by
    // the step gives 0, 1 and 2, which walks through the list of names and starts again at its
    // end.
    bool script_object = shape.script_object_every > 0 && !shape.script_object_names.empty() &&
                         f % shape.script_object_every == shape.script_object_every - 1;
    std::string name = script_object ? shape.script_object_names[(f / shape.script_object_every) %
                                                                  shape.script_object_names.size()]
                                     : fmt::format("Generated{:03}", f + 1);
    // The name serves both as the Lua local and as the documented name, and the closing call
    // passes the same local on.
    out += fmt::format("local {} =\n{{\n\tName = \"{}\",\n", name, name);
    if (script_object) {
      out += "\tType = \"ScriptObject\",\n";
      bulk_functions(out, pick, shape.functions_per_file);
    } else {
      out += fmt::format("\tType = \"System\",\n\tNamespace = \"C_{}\",\n", name);
      bulk_system_sections(out, pick, shape, name, f + 1);
    }
    out += fmt::format("}};\n\nAPIDocumentation:AddDocumentationTable({});\n", name);
    // The file number is part of the file name, so an object name that comes round again does not
    // overwrite an earlier file.
    std::string file = fmt::format("{}{:03}Documentation.lua", script_object ? "GeneratedObject" : "Generated", f + 1);
    // A file that could not be written adds nothing to the total and does not stop the rest.
    if (write_bulk_file(folder / file, out)) bytes += out.size();
  }
  return bytes;
}

std::size_t write_interface_lua_bulk(const fs::path& folder, const InterfaceLuaBulkShape& shape, std::uint32_t seed) {
  BulkPicker pick{std::mt19937(seed)};
  std::size_t bytes = 0;
  for (std::size_t f = 0; f < shape.files; ++f) {
    std::string out = fmt::format("-- Generated frame {}.\nlocal GeneratedFrame{} = {{}};\n\n", f + 1, f + 1);
    for (std::size_t g = 0; g < shape.globals_per_file; ++g) {
      // Constants and functions start in the first column, and their numbers keep them distinct
      // between files and within one.
      out += fmt::format("GENERATED_{}_{}_LIMIT = {};\n", f + 1, g + 1, pick.below(1000));
      out += fmt::format("function GeneratedFrame{}_{}{}(self)\n\treturn self;\nend\n\n", f + 1,
                         pick.of(BULK_VERBS), g + 1);
    }
    out += fmt::format("local function GeneratedFrame{}_OnLoad(self)\n", f + 1);
    // Names are dealt round-robin so that every one appears; a few files repeat some.
    for (std::size_t e = f; e < shape.event_names; e += shape.files) {
      bool unit = pick.below(4) == 0;
      // About one registration in four is for a unit event, which has its own name prefix and
      // passes the unit as a second argument. The number comes from the same count in both cases.
      out += unit ? fmt::format("\tself:RegisterUnitEvent(\"GENERATED_UNIT_EVENT_{:03}\", \"player\");\n", e + 1)
                  : fmt::format("\tself:RegisterEvent(\"GENERATED_EVENT_{:03}\");\n", e + 1);
    }
    // Each file also registers the first event name, so that name turns up in several files.
    if (shape.event_names > 0) out += fmt::format("\tself:RegisterEvent(\"GENERATED_EVENT_{:03}\");\n", 1);
    out += "end\n\n";
    for (std::size_t l = 0; l < shape.filler_lines_per_file; ++l) {
      // The leading tab and the local keep these lines apart from the column-one constants and
      // functions above.
      out += fmt::format("\tlocal {}{} = GeneratedFrame{}.{} or {};\n", pick.of(BULK_NOUNS), l, f + 1,
                         pick.of(BULK_NOUNS), pick.below(100));
    }
    // Files are spread over at most seven sub-folders: index 0 and index 7 both go to
    // Generated_00.
    fs::path path = folder / fmt::format("Generated_{:02}", f % 7) / fmt::format("GeneratedFrame{:04}.lua", f + 1);
    if (write_bulk_file(path, out)) bytes += out.size();
  }
  return bytes;
}

void add_api_doc_bulk(const fs::path& tree) {
  // The seeds are fixed, and the two kinds use separate pickers, so a change to the shape of one
  // leaves the other as it was.
  write_api_doc_bulk(tree / "Interface" / "AddOns" / "Blizzard_APIDocumentationGenerated", ApiDocBulkShape{}, 1050);
  write_interface_lua_bulk(tree / "Interface" / "AddOns" / "Blizzard_GeneratedFrames", InterfaceLuaBulkShape{}, 1051);
}

}  // namespace orvane::stand_ins
