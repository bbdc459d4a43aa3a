// The configuration a view without settings hands the analysis: nothing configured.
#include "server/lsp/seams/config_source.hpp"

namespace orvane::server::lsp {

const engine::config::ConfigSet& ConfigView::empty_config_set() {
  static const engine::config::ConfigSet none;
  return none;
}

}  // namespace orvane::server::lsp
