// The model of the game's generated API documentation and its parser.
#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/regex.hpp"
#include "stub_gen/doc_patterns.hpp"

namespace orvane::stub_gen {

struct ApiField {
  std::string Name;
  std::string Type;
  std::optional<std::string> InnerType;
  std::optional<std::string> Mixin;
  bool Nilable = false;
  bool NeverSecret = false;
  bool ConditionalSecret = false;
  bool SecretValue = false;
  bool NeverSecretContents = false;
  bool ConditionalSecretContents = false;
};

struct ApiSecretInfo {
  std::vector<std::string> flags;
  std::vector<std::string> aspects;
  std::optional<std::string> SecretArguments;
  bool adds_aspects = false;
};

struct ApiFunction {
  std::optional<std::string> Namespace;
  std::string Name;
  std::vector<ApiField> Arguments;
  std::vector<ApiField> Returns;
  bool MayReturnNothing = false;
  ApiSecretInfo secret;
};

struct ApiEvent {
  std::string LiteralName;
  std::vector<ApiField> Payload;
  ApiSecretInfo secret;
};

struct ApiStructure {
  std::string Name;
  std::vector<ApiField> Fields;
};

struct ApiScriptObject {
  std::string Name;
  std::vector<ApiFunction> methods;
};

struct ApiPredicate {
  std::string Name;
  std::string Type;
  std::optional<std::string> FailureMode;
  std::optional<std::string> Documentation;
  bool from_predicates_file = false;
};

// Empty in every list stands for a run without the retail checkout.
struct ApiDocs {
  std::vector<ApiFunction> functions;
  std::vector<ApiEvent> events;
  std::vector<ApiStructure> structures;
  std::vector<ApiScriptObject> script_objects;
  std::vector<ApiPredicate> predicates;
};

inline constexpr std::string_view STUB_GEN_BLIZZARD_LOG_TARGET = "orvane_stub_gen::stub_gen::blizzard";

// The documentation under the retail checkout's generated API documentation folder.
ApiDocs parse_blizzard_api_docs(const std::filesystem::path& retail_checkout);

// The annotation type of a documented type: "Enum.X" for a known enumeration, "T[]" for a
// table with an element type, a few renamed basics, anything else unchanged.
std::string doc_type_to_lua(std::string_view type, const std::optional<std::string>& inner_type,
                            const std::set<std::string>& enum_names);

// Group 1 of the leftmost match, copied.
std::optional<std::string> first_capture(const platform::Regex& pattern, std::string_view text);

struct DocSection {
  std::string_view name;
  std::string_view body;
};
// Each section header of the file with the text up to the next header.
std::vector<DocSection> split_doc_sections(const ApiDocPatterns& patterns, std::string_view text);

// The braced blocks that sit at depth two, braces included; an unclosed one is dropped.
std::vector<std::string_view> split_doc_entries(std::string_view text);

// The field records of the entry's block named `block` ("Arguments", "Returns", ...).
std::vector<ApiField> parse_doc_fields(const ApiDocPatterns& patterns, std::string_view entry, std::string_view block);

// The secret-value keys on a function or event entry's own lines.
ApiSecretInfo parse_secret_info(const ApiDocPatterns& patterns, std::string_view entry);

// The five secret flags of one field record.
void read_field_secret_flags(std::string_view record, ApiField& field);

// Appends the predicates of one Predicates section body.
void parse_doc_predicates(const ApiDocPatterns& patterns, std::string_view body, std::vector<ApiPredicate>& predicates);

}  // namespace orvane::stub_gen
