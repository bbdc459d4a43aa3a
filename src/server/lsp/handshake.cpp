// Initialize parameters: repairs before reading, the client's flags and the workspace roots.
#include "server/lsp/handshake.hpp"

#include "platform/log.hpp"
#include "server/lsp/position_encoding.hpp"
#include "workspace/display_path.hpp"

namespace orvane::server::lsp {

using nlohmann::json;

namespace {

// Turns the client's `initialize` parameters into settings and a list of workspace roots.
// `repair_initialize_params` first removes root and folder entries that are not URIs, and
// `read_initialize_settings` then copies flags, client name and URIs out of the JSON, treating a
// missing or mistyped optional member as not given. `resolve_workspace_folders` maps the URIs to
// distinct paths, and `drop_nested_roots` thins out a list of such paths. The two folding
// preferences are kept in globals for code that has no settings at hand.
bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

constexpr std::string_view HANDSHAKE_LOG_TARGET = "orvane_lsp::lsp::main_loop";

// Member path of objects ending in the boolean true.
bool is_true_at(const json& root, std::initializer_list<const char*> path) {
  // Walks down one key at a time; a missing key or a non-object on the way gives false. The last
  // value must be a JSON boolean, so 1 or "true" does not count.
  const json* at = &root;
  for (const char* key : path) {
    if (!at->is_object()) return false;
    auto it = at->find(key);
    if (it == at->end()) return false;
    at = &*it;
  }
  return at->is_boolean() && at->get<bool>();
}

// A key that is present with a JSON null gives a pointer to that null, not a null pointer, so
// callers still check the type. The pointer refers into `obj` and must not outlive it.
const json* member(const json& obj, const char* key) {
  if (!obj.is_object()) return nullptr;
  auto it = obj.find(key);
  return it == obj.end() ? nullptr : &*it;
}

std::string to_ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace

bool is_generic_uri(std::string_view text) {
  if (text.empty() || !is_alpha(text[0])) return false;
  std::size_t i = 1;
  while (i < text.size() && (is_alpha(text[i]) || is_digit(text[i]) || text[i] == '+' ||
                             text[i] == '-' || text[i] == '.')) {
    ++i;
  }
  // The scheme must be followed directly by a colon. `C:\work` gets past this point with the
  // scheme "C" and is refused below for its backslash.
  if (i >= text.size() || text[i] != ':') return false;
  for (std::size_t j = i + 1; j < text.size(); ++j) {
    // Compared as unsigned: where `char` is signed, bytes from 0x80 up would be negative and fall
    // under the `<= 0x20` test.
    auto c = static_cast<unsigned char>(text[j]);
    if (c <= 0x20 || c == 0x7f || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' ||
        c == '`' || c == '{' || c == '|' || c == '}') {
      return false;
    }
    // A percent sign needs two hex digits after it. In "a:%4" the sign is at index 2 and the size
    // is 4, so `j + 2` reaches the end and the text is refused.
    if (c == '%' && (j + 2 >= text.size() || !is_hex(text[j + 1]) || !is_hex(text[j + 2]))) {
      return false;
    }
  }
  return true;
}

void repair_initialize_params(json& params) {
  if (!params.is_object()) return;
  if (auto it = params.find("rootUri"); it != params.end() && !it->is_null()) {
    // The string check has to come first, because `get_ref` throws on a value of another type.
    if (!it->is_string() || !is_generic_uri(it->get_ref<const std::string&>())) {
      platform::log_warn(HANDSHAKE_LOG_TARGET, "Ignoring the workspace root {}: not a URI", it->dump());
      *it = nullptr;
    }
  }
  if (auto it = params.find("workspaceFolders"); it != params.end() && it->is_array()) {
    json kept = json::array();
    for (auto& folder : *it) {
      const json* uri = member(folder, "uri");
      if (uri && uri->is_string() && is_generic_uri(uri->get_ref<const std::string&>())) {
        // `uri` points into `folder`, so the folder may be moved only after the test above. The
        // other branch leaves it whole for the log line.
        kept.push_back(std::move(folder));
      } else {
        platform::log_warn(HANDSHAKE_LOG_TARGET, "Ignoring the workspace folder {}: no URI", folder.dump());
      }
    }
    *it = std::move(kept);
  }
}

platform::Result<InitializeSettings> read_initialize_settings(const json& params) {
  if (!params.is_object()) return platform::fail("invalid initialize params: expected an object");
  InitializeSettings s;
  // Stands in for absent capabilities, so the lookups below need no null check and each flag comes
  // out false. It is static because `caps` holds a reference to it.
  static const json empty = json::object();
  const json* caps_ptr = member(params, "capabilities");
  // An absent member is accepted, but an explicit null is not an object and fails here.
  if (caps_ptr && !caps_ptr->is_object()) {
    return platform::fail("invalid initialize params: `capabilities` is not an object");
  }
  const json& caps = caps_ptr ? *caps_ptr : empty;

  s.flags.work_done_progress = is_true_at(caps, {"window", "workDoneProgress"});
  s.flags.code_lens_refresh = is_true_at(caps, {"workspace", "codeLens", "refreshSupport"});
  s.flags.semantic_tokens_refresh =
      is_true_at(caps, {"workspace", "semanticTokens", "refreshSupport"});
  s.flags.inlay_hint_refresh = is_true_at(caps, {"workspace", "inlayHint", "refreshSupport"});
  // A refresh only asks the client to pull: one that cannot pull gets its diagnostics pushed.
  const json* text_document = member(caps, "textDocument");
  // Mere presence counts: an empty `diagnostic` object already marks a client that can pull.
  const json* pull = text_document ? member(*text_document, "diagnostic") : nullptr;
  s.flags.diagnostic_refresh =
      pull && pull->is_object() && is_true_at(caps, {"workspace", "diagnostics", "refreshSupport"});
  s.flags.snippet_support =
      is_true_at(caps, {"textDocument", "completion", "completionItem", "snippetSupport"});
  s.flags.definition_link_support = is_true_at(caps, {"textDocument", "definition", "linkSupport"});
  s.flags.type_definition_link_support =
      is_true_at(caps, {"textDocument", "typeDefinition", "linkSupport"});

  if (const json* general = member(caps, "general")) {
    if (const json* encodings = member(*general, "positionEncodings"); encodings && encodings->is_array()) {
      for (const auto& e : *encodings) {
        // The place in the list is ignored: "utf-8" is taken even when the client names another
        // encoding first.
        if (e.is_string() && e.get_ref<const std::string&>() == "utf-8") s.utf8_positions = true;
      }
    }
  }
  s.line_folding_only = is_true_at(caps, {"textDocument", "foldingRange", "lineFoldingOnly"});
  // `foldingRange` is repeated on purpose: the protocol nests the options of a single range in an
  // object of the same name.
  s.collapsed_text =
      is_true_at(caps, {"textDocument", "foldingRange", "foldingRange", "collapsedText"});
  s.dynamic_watcher_registration =
      is_true_at(caps, {"workspace", "didChangeWatchedFiles", "dynamicRegistration"});

  if (const json* info = member(params, "clientInfo"); info && info->is_object()) {
    if (const json* name = member(*info, "name"); name && name->is_string()) {
      s.client_name = name->get<std::string>();
    }
  }
  // On unless the client's name contains "neovim" in any ASCII case; a client that sends no name
  // keeps it on.
  s.workspace_diagnostics =
      !(s.client_name && to_ascii_lower(*s.client_name).find("neovim") != std::string::npos);

  if (const json* root = member(params, "rootUri"); root && root->is_string()) {
    s.root_uri = root->get<std::string>();
  }
  if (const json* folders = member(params, "workspaceFolders"); folders && folders->is_array()) {
    for (const auto& f : *folders) {
      if (const json* uri = member(f, "uri"); uri && uri->is_string()) {
        s.workspace_folder_uris.push_back(uri->get<std::string>());
      }
    }
  }
  return s;
}

namespace {
// `constinit` demands constant initialization, so both flags are ready before any dynamic
// initializer runs.
constinit WriteOnceFlag g_line_folding_only;
constinit WriteOnceFlag g_collapsed_text;
}  // namespace

void set_folding_preferences(bool line_folding_only, bool collapsed_text) {
  g_line_folding_only.set(line_folding_only);
  g_collapsed_text.set(collapsed_text);
}
bool line_folding_only() { return g_line_folding_only.get(); }
bool collapsed_text() { return g_collapsed_text.get(); }

// Compares the text of the components without touching the disk: case counts and links are not
// followed. `/a//b` equals `/a/b`, but `/a/` differs from `/a` by an empty last component.
bool same_path(const std::filesystem::path& a, const std::filesystem::path& b) {
  auto ia = a.begin(), ib = b.begin();
  for (; ia != a.end() && ib != b.end(); ++ia, ++ib) {
    if (ia->native() != ib->native()) return false;
  }
  // Both must end together; otherwise `/a` would equal `/a/b`.
  return ia == a.end() && ib == b.end();
}

std::vector<std::filesystem::path> resolve_workspace_folders(const InitializeSettings& settings,
                                                             const UriToPath& to_path) {
  std::vector<std::filesystem::path> out;
  auto add = [&](std::string_view uri) {
    auto p = to_path(uri);
    if (!p) return;
    // The first occurrence wins, so a folder that repeats the root URI adds nothing and the root
    // stays in front.
    for (const auto& have : out) {
      if (same_path(have, *p)) return;
    }
    out.push_back(std::move(*p));
  };
  if (settings.root_uri) add(*settings.root_uri);
  for (const auto& uri : settings.workspace_folder_uris) add(uri);
  return out;
}

std::vector<std::filesystem::path> drop_nested_roots(const std::vector<std::filesystem::path>& folders) {
  std::vector<std::filesystem::path> out;
  for (const auto& r : folders) {
    bool nested = false;
    for (const auto& o : folders) {
      // Skips the folder itself and equal entries, so that a folder is not dropped for lying
      // inside its own path. Equal duplicates therefore all stay.
      if (o.native() == r.native() || same_path(o, r)) continue;
      // Tested against the full input rather than `out`, so order does not matter: `/w/a`, `/w`
      // and `/w`, `/w/a` both leave just `/w`.
      if (workspace::path_starts_with(r, o)) {
        nested = true;
        break;
      }
    }
    if (!nested) out.push_back(r);
  }
  return out;
}

}  // namespace orvane::server::lsp
