// Reads the game's generated API documentation tables with text patterns and brace counting.
#include "stub_gen/blizzard/api_docs.hpp"

#include <fstream>
#include <system_error>

#include "platform/log.hpp"
#include "platform/utf8.hpp"
#include "stub_gen/blizzard/doc_text_chars.hpp"
#include "workspace/discovery/folder_listing.hpp"

namespace orvane::stub_gen {

namespace fs = std::filesystem;

namespace {

// One read of the file's size into the reused buffer: a character-wise copy was a tenth of the parse.
bool read_api_doc_file(const fs::path& path, std::string& text) {
  // Opening at the end makes tellg() return the size, and binary mode keeps newline translation
  // from making the read count differ from it.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamoff size = in.tellg();
  // tellg() reports failure as -1, which would turn into a huge size in the cast below.
  if (size < 0) return false;
  text.resize(static_cast<std::size_t>(size));
  in.seekg(0);
  in.read(text.data(), size);
  // A short read rejects the whole file, so no half-filled buffer reaches the parser.
  if (in.gcount() != size) return false;
  return platform::is_valid_utf8(text);
}

// The comparison is case-sensitive and a leading dot does not start an extension: `a.b.lua`
// passes, `a.LUA` and a file named just `.lua` do not.
bool has_exact_lua_extension(const fs::path& name) {
  std::string text = name.filename().string();
  std::size_t dot = text.rfind('.');
  return dot != std::string::npos && dot != 0 && text.compare(dot + 1, std::string::npos, "lua") == 0;
}

std::optional<ApiFunction> read_function_entry(const ApiDocPatterns& patterns, std::string_view entry,
                                               const std::optional<std::string>& namespace_name) {
  std::optional<std::string> name = first_capture(patterns.name, entry);
  if (!name) return std::nullopt;
  // An entry without a type is rejected here too, since an empty optional differs from any string.
  if (first_capture(patterns.type, entry) != "Function") return std::nullopt;
  ApiFunction function;
  function.Namespace = namespace_name;
  function.Name = std::move(*name);
  function.Arguments = parse_doc_fields(patterns, entry, "Arguments");
  function.Returns = parse_doc_fields(patterns, entry, "Returns");
  function.MayReturnNothing = patterns.may_return_nothing.find(entry).has_value();
  function.secret = parse_secret_info(patterns, entry);
  return function;
}

// Shared by plain function lists and script object methods; the latter pass no namespace. Entries
// that read_function_entry rejects are left out without a message.
void read_functions(const ApiDocPatterns& patterns, std::string_view body,
                    const std::optional<std::string>& namespace_name, std::vector<ApiFunction>& out) {
  for (std::string_view entry : split_doc_entries(body)) {
    if (auto function = read_function_entry(patterns, entry, namespace_name)) out.push_back(std::move(*function));
  }
}

// Events are recognised by their literal name alone; unlike functions and structures, their type
// is not checked.
void read_events(const ApiDocPatterns& patterns, std::string_view body, std::vector<ApiEvent>& out) {
  for (std::string_view entry : split_doc_entries(body)) {
    std::optional<std::string> literal = first_capture(patterns.literal_name, entry);
    if (!literal) continue;
    out.push_back(ApiEvent{std::move(*literal), parse_doc_fields(patterns, entry, "Payload"),
                           parse_secret_info(patterns, entry)});
  }
}

void read_structures(const ApiDocPatterns& patterns, std::string_view body, std::vector<ApiStructure>& out) {
  for (std::string_view entry : split_doc_entries(body)) {
    std::optional<std::string> name = first_capture(patterns.name, entry);
    // The section can hold other kinds of table, and those are passed over.
    if (!name || first_capture(patterns.type, entry) != "Structure") continue;
    out.push_back(ApiStructure{std::move(*name), parse_doc_fields(patterns, entry, "Fields")});
  }
}

// A file takes one of two routes. A script object file gives one object with its own methods, and
// its other sections are ignored except for predicates. Any other file feeds the shared function,
// event and structure lists. Predicates go to `docs.predicates` on both routes.
void parse_api_doc_file(const ApiDocPatterns& patterns, std::string_view text, ApiDocs& docs) {
  if (patterns.script_object.find(text)) {
    std::optional<std::string> name = first_capture(patterns.name, text);
    // Leaves before any section is read, so an unnamed script object adds nothing, not even its
    // predicates.
    if (!name) return;
    ApiScriptObject object{std::move(*name), {}};
    for (const DocSection& section : split_doc_sections(patterns, text)) {
      if (section.name == "Functions") read_functions(patterns, section.body, std::nullopt, object.methods);
      if (section.name == "Predicates") parse_doc_predicates(patterns, section.body, docs.predicates);
    }
    docs.script_objects.push_back(std::move(object));
    return;
  }
  // Looked up once in the whole text and given to each function of the file; without a match they
  // carry no namespace.
  std::optional<std::string> namespace_name = first_capture(patterns.namespace_name, text);
  for (const DocSection& section : split_doc_sections(patterns, text)) {
    if (section.name == "Functions") read_functions(patterns, section.body, namespace_name, docs.functions);
    if (section.name == "Events") read_events(patterns, section.body, docs.events);
    if (section.name == "Tables") read_structures(patterns, section.body, docs.structures);
    if (section.name == "Predicates") parse_doc_predicates(patterns, section.body, docs.predicates);
  }
}

}  // namespace

// No match and a match in which group 1 took no part both give nothing, while an empty capture
// gives an empty string. The copy lets the result outlive the text buffer, which is refilled for
// the next file.
std::optional<std::string> first_capture(const platform::Regex& pattern, std::string_view text) {
  std::optional<platform::RegexMatch> match = pattern.find(text);
  if (!match) return std::nullopt;
  std::optional<std::string_view> group = match->group(1);
  if (!group) return std::nullopt;
  return std::string(*group);
}

std::vector<DocSection> split_doc_sections(const ApiDocPatterns& patterns, std::string_view text) {
  std::vector<platform::RegexMatch> headers = patterns.section.find_all(text);
  std::vector<DocSection> sections;
  sections.reserve(headers.size());
  for (std::size_t i = 0; i < headers.size(); ++i) {
    // The body starts right after the header match, and split_doc_entries counts its brace depth
    // from zero there. Names and bodies are views into the file text.
    std::size_t start = headers[i].offset + headers[i].text.size();
    std::size_t end = i + 1 < headers.size() ? headers[i + 1].offset : text.size();
    sections.push_back(DocSection{headers[i].group(1).value_or(std::string_view()), text.substr(start, end - start)});
  }
  return sections;
}

std::vector<std::string_view> split_doc_entries(std::string_view text) {
  std::vector<std::string_view> entries;
  // Signed, because the last section runs to the end of the text, where closing braces of
  // enclosing tables may take the count below zero.
  long depth = 0;
  std::size_t start = std::string_view::npos;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '{') {
      ++depth;
      if (depth == 2) start = i;
    } else if (text[i] == '}') {
      // Tested before the decrement, so this brace closes the block opened at depth two. In `{ { A
      // = { } }, { B } }` the inner `{ }` sits at depth three, and the results are `{ A = { } }`
      // and `{ B }`.
      if (depth == 2 && start != std::string_view::npos) {
        entries.push_back(text.substr(start, i + 1 - start));
        start = std::string_view::npos;
      }
      --depth;
    }
  }
  return entries;
}

// Finds the block's header, cuts the text at its matching closing brace and reads each record
// inside. A missing block and an empty one both give an empty list. The header must be written
// with exactly one space before the `=`.
std::vector<ApiField> parse_doc_fields(const ApiDocPatterns& patterns, std::string_view entry, std::string_view block) {
  std::string header = std::string(block) + " =";
  std::size_t at = 0;
  std::size_t found = std::string_view::npos;
  while ((at = entry.find(header, at)) != std::string_view::npos) {
    // White space is required before the name so that `SecretArguments =` is not taken for
    // `Arguments =`.
    if (at == 0 || syntax::unicode::is_white_space(doc_char_before(entry, at))) {
      found = at;
      break;
    }
    ++at;
  }
  if (found == std::string_view::npos) return {};
  // Stays in force when the block is not closed, so the rest of the entry is searched.
  std::size_t end = entry.size();
  long depth = 0;
  bool opened = false;
  for (std::size_t i = found; i < entry.size(); ++i) {
    if (entry[i] == '{') {
      ++depth;
      opened = true;
    } else if (entry[i] == '}') {
      --depth;
      if (opened && depth == 0) {
        end = i + 1;
        break;
      }
    }
  }
  std::vector<ApiField> fields;
  // The slice begins at the header, which puts the block's own brace at depth one and its records
  // at depth two, as split_doc_entries expects.
  for (std::string_view record : split_doc_entries(entry.substr(found, end - found))) {
    std::optional<platform::RegexMatch> match = patterns.field.find(record);
    if (!match) continue;
    ApiField field;
    field.Name = std::string(match->group(1).value_or(""));
    field.Type = std::string(match->group(2).value_or(""));
    // A record without this group compares unequal and is not nilable.
    field.Nilable = match->group(3) == "true";
    field.InnerType = first_capture(patterns.inner_type, record);
    field.Mixin = first_capture(patterns.mixin, record);
    read_field_secret_flags(record, field);
    fields.push_back(std::move(field));
  }
  return fields;
}

// The checks run in order, so the renamed basics win over an enumeration of the same name.
std::string doc_type_to_lua(std::string_view type, const std::optional<std::string>& inner_type,
                            const std::set<std::string>& enum_names) {
  if (type == "cstring") return "string";
  if (type == "bool") return "boolean";
  if (type == "luaIndex") return "number";
  if (enum_names.contains(std::string(type))) return "Enum." + std::string(type);
  // A table of `cstring` becomes `string[]`. The inner call gets no element type, so the nesting
  // stops after one level and a table of `table` becomes `table[]`.
  if (type == "table" && inner_type) return doc_type_to_lua(*inner_type, std::nullopt, enum_names) + "[]";
  return std::string(type);
}

ApiDocs parse_blizzard_api_docs(const fs::path& retail_checkout) {
  ApiDocs docs;
  fs::path folder = retail_checkout / "Interface" / "AddOns" / "Blizzard_APIDocumentationGenerated";
  std::error_code error;
  // The error_code overload does not throw, so a folder that is missing or can't be queried ends
  // in the warning and empty lists.
  if (!fs::is_directory(folder, error)) {
    platform::log_warn(STUB_GEN_BLIZZARD_LOG_TARGET, "Blizzard_APIDocumentationGenerated not found at {}",
                       folder.string());
    return docs;
  }
  // Compiled once and used for every file.
  const ApiDocPatterns patterns = compile_api_doc_patterns();
  std::string text;
  for (const fs::directory_entry& entry : workspace::sorted_folder_entries(folder)) {
    std::error_code kind_error;
    if (entry.is_directory(kind_error) || !has_exact_lua_extension(entry.path())) continue;
    // A file that can't be read or is not valid UTF-8 is skipped, and the others are still parsed.
    if (!read_api_doc_file(entry.path(), text)) continue;
    // Parsing a file appends to the list, so the elements from this index on are the ones it
    // added. With 3 before and 5 after, elements 3 and 4 get the mark below.
    std::size_t predicates_before = docs.predicates.size();
    parse_api_doc_file(patterns, text, docs);
    if (entry.path().filename() == "SecretPredicatesDocumentation.lua") {
      for (std::size_t i = predicates_before; i < docs.predicates.size(); ++i) docs.predicates[i].from_predicates_file = true;
    }
  }
  platform::log_info(STUB_GEN_BLIZZARD_LOG_TARGET,
                     "  Parsed Blizzard API docs: {} functions, {} events, {} structures, {} script objects, {} "
                     "predicates",
                     docs.functions.size(), docs.events.size(), docs.structures.size(), docs.script_objects.size(),
                     docs.predicates.size());
  return docs;
}

}  // namespace orvane::stub_gen
