// JSON-RPC 2.0 messages of the language server protocol: requests, responses, notifications.
//
// Usage: build outgoing messages with the structs (or Response::success / Response::failure),
// hand them to a Connection's sender; incoming ones arrive already parsed. `params` and
// `result` are nlohmann::json; a null `params` is left out when written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

namespace orvane::server::lsp {

using Json = nlohmann::json;

namespace error_codes {
inline constexpr int kParseError = -32700;
inline constexpr int kInvalidRequest = -32600;
inline constexpr int kMethodNotFound = -32601;
inline constexpr int kInvalidParams = -32602;
inline constexpr int kInternalError = -32603;
inline constexpr int kServerNotInitialized = -32002;
inline constexpr int kRequestCancelled = -32800;
inline constexpr int kContentModified = -32801;
inline constexpr int kRequestFailed = -32803;
}  // namespace error_codes

// A request id: an integer or a string.
struct RequestId {
  std::variant<std::int64_t, std::string> value;

  RequestId() : value(std::int64_t{0}) {}
  RequestId(std::int64_t n) : value(n) {}
  RequestId(int n) : value(std::int64_t{n}) {}
  RequestId(std::string s) : value(std::move(s)) {}
  RequestId(const char* s) : value(std::string(s)) {}

  Json to_json() const;
  // Display form for logs: the number, or the string in double quotes.
  std::string display() const;
  bool operator==(const RequestId&) const = default;
};

struct Request {
  RequestId id;
  std::string method;
  Json params;  // null when the message had none
};

struct Notification {
  std::string method;
  Json params;  // null when the message had none
};

struct ResponseError {
  int code = error_codes::kInternalError;
  std::string message;
  std::optional<Json> data;
};

struct Response {
  std::optional<RequestId> id;  // absent: the id was unknown (written as null)
  std::optional<Json> result;   // written as null on success when absent
  std::optional<ResponseError> error;

  static Response success(RequestId id, Json result);
  static Response failure(std::optional<RequestId> id, int code, std::string message);
};

using Message = std::variant<Request, Response, Notification>;

// The JSON form of a message ("jsonrpc": "2.0" included).
Json message_to_json(const Message& message);

// The wire text of a message; invalid UTF-8 in strings is written as U+FFFD.
std::string serialize_message(const Message& message);

// Deepest nesting of arrays and objects an incoming message may have.
inline constexpr std::size_t kMaxJsonDepth = 512;

// An incoming body: the message, or the error response to send back (id null when the
// id could not be read).
struct ParsedMessage {
  std::optional<Message> message;
  std::optional<Response> error_reply;
};

// Parses one message body. Invalid UTF-8 is replaced by U+FFFD first; nesting beyond
// kMaxJsonDepth and broken JSON give a parse error (-32700); a JSON value that is no
// valid message gives an invalid request (-32600).
ParsedMessage parse_message(std::string_view body);

// The method of a request or notification, empty for a response.
std::string_view message_method(const Message& message);

}  // namespace orvane::server::lsp
