// The client's capability booleans, fixed at start-up.
#pragma once

namespace orvane::server::lsp {

struct ClientFlags {
  bool work_done_progress = false;
  bool code_lens_refresh = false;
  bool semantic_tokens_refresh = false;
  bool inlay_hint_refresh = false;
  bool diagnostic_refresh = false;
  bool snippet_support = false;
  bool definition_link_support = false;
  bool type_definition_link_support = false;
};

}  // namespace orvane::server::lsp
