// The model of the game's generated API documentation and its parser.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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

// The documentation under the retail checkout's generated API documentation folder.
ApiDocs parse_blizzard_api_docs(const std::filesystem::path& retail_checkout);

}  // namespace orvane::stub_gen
