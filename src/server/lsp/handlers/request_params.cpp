// Decoders of the requests' params records.
#include "server/lsp/handlers/request_params.hpp"

namespace orvane::server::lsp {
namespace {

// Turns untyped params into typed records, or throws RequestFailure with kInvalidParams at the
// first field that does not fit. The helpers build on params_member, which demands an object and
// the key, and add a type check on what it returns; the decoders are mostly combinations of them.
// Extra fields are ignored. Some decoders return nothing and are called for their checks alone,
// ahead of a handler that reads the raw JSON itself.
[[noreturn]] void params_fail(const std::string& message) {
  throw RequestFailure{error_codes::kInvalidParams, "invalid params: " + message};
}

// The reference points into `object` and is good only as long as that JSON lives. A key whose
// value is null counts as present, so it is the caller's type check that turns it away.
const Json& params_member(const Json& object, const char* key) {
  if (!object.is_object()) params_fail("expected an object");
  auto it = object.find(key);
  if (it == object.end()) params_fail(std::string("missing field `") + key + "`");
  return *it;
}

std::string params_string(const Json& object, const char* key) {
  const Json& value = params_member(object, key);
  if (!value.is_string()) params_fail(std::string("`") + key + "` is not a string");
  return value.get<std::string>();
}

std::string params_document(const Json& params) {
  const Json& document = params_member(params, "textDocument");
  // params_string would reject a non-object as well, but with "expected an object"; testing here
  // lets the message name the field.
  if (!document.is_object()) params_fail("`textDocument` is not an object");
  return params_string(document, "uri");
}

Position params_position(const Json& params) {
  auto position = position_from_json(params_member(params, "position"));
  if (!position) params_fail("`position` is not a position");
  return *position;
}

Range params_range(const Json& object, const char* key) {
  auto range = range_from_json(params_member(object, key));
  if (!range) params_fail(std::string("`") + key + "` is not a range");
  return *range;
}

// Checks presence and type only, so an empty object passes.
void params_object(const Json& object, const char* key) {
  if (!params_member(object, key).is_object()) params_fail(std::string("`") + key + "` is not an object");
}

}  // namespace

PositionParams decode_position_params(const Json& params) {
  // Braced initialisers are evaluated left to right, so when both fields are bad the document is
  // the one reported.
  return PositionParams{params_document(params), params_position(params)};
}

PositionParams decode_completion_params(const Json& params) {
  auto decoded = decode_position_params(params);
  // decode_position_params has already shown that params is an object. The context is optional:
  // absent or null passes, but an object must carry an integer triggerKind, whose value is not
  // range-checked.
  if (auto context = params.find("context"); context != params.end() && !context->is_null()) {
    if (!context->is_object()) params_fail("`context` is not an object");
    const Json& kind = params_member(*context, "triggerKind");
    if (!kind.is_number_integer()) params_fail("`triggerKind` is not an integer");
  }
  return decoded;
}

ReferenceParams decode_reference_params(const Json& params) {
  auto at = decode_position_params(params);
  // Required here, unlike in decode_completion_params: a missing context fails the request.
  const Json& context = params_member(params, "context");
  const Json& include = params_member(context, "includeDeclaration");
  if (!include.is_boolean()) params_fail("`includeDeclaration` is not a boolean");
  return ReferenceParams{std::move(at.uri), at.position, include.get<bool>()};
}

RenameParams decode_rename_params(const Json& params) {
  auto at = decode_position_params(params);
  // Only the type of the new name is checked, so an empty string gets through to the rename.
  return RenameParams{std::move(at.uri), at.position, params_string(params, "newName")};
}

DocumentParams decode_document_params(const Json& params) { return DocumentParams{params_document(params)}; }

RangeParams decode_range_params(const Json& params) {
  return RangeParams{params_document(params), params_range(params, "range")};
}

RangeParams decode_code_action_params(const Json& params) {
  auto decoded = decode_range_params(params);
  const Json& context = params_member(params, "context");
  // The entries of the list are not looked at, and an empty list passes.
  if (!params_member(context, "diagnostics").is_array()) params_fail("`diagnostics` is not a list");
  return decoded;
}

OnTypeFormattingParams decode_on_type_formatting_params(const Json& params) {
  auto at = decode_position_params(params);
  auto ch = params_string(params, "ch");
  params_object(params, "options");
  return OnTypeFormattingParams{std::move(at.uri), at.position, std::move(ch)};
}

std::string decode_workspace_symbol_params(const Json& params) { return params_string(params, "query"); }

void decode_workspace_diagnostic_params(const Json& params) {
  // The list must be present even when it is empty; its entries are not checked.
  if (!params_member(params, "previousResultIds").is_array()) params_fail("`previousResultIds` is not a list");
}

void decode_completion_item(const Json& params) { (void)params_string(params, "label"); }

void decode_code_lens(const Json& params) { (void)params_range(params, "range"); }

void decode_hierarchy_item_params(const Json& params) {
  const Json& item = params_member(params, "item");
  (void)params_string(item, "name");
  (void)params_string(item, "uri");
  // A JSON 12 passes, but 12.0 is parsed as a floating-point number and fails.
  if (!params_member(item, "kind").is_number_integer()) params_fail("`kind` is not an integer");
  (void)params_range(item, "range");
  (void)params_range(item, "selectionRange");
}

TypeHoverParams decode_type_hover_params(const Json& params) {
  // Accepts both JSON-RPC forms: by position as [{"uri": ...}, "name"], or by name as an object
  // with `textDocument` and `name`.
  if (params.is_array()) {
    // Must come before the indexing below, because operator[] on a const JSON array does no bounds
    // check. A longer array is refused as well.
    if (params.size() != 2) params_fail("expected two elements");
    const Json& document = params[0];
    if (!document.is_object()) params_fail("`textDocument` is not an object");
    if (!params[1].is_string()) params_fail("`name` is not a string");
    return TypeHoverParams{params_string(document, "uri"), params[1].get<std::string>()};
  }
  return TypeHoverParams{params_document(params), params_string(params, "name")};
}

}  // namespace orvane::server::lsp
