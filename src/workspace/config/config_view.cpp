// The configuration a view without settings hands the analysis: nothing configured.
#include "workspace/config/config_source.hpp"

namespace orvane::workspace {

const engine::config::ConfigSet& ConfigView::empty_config_set() {
  static const engine::config::ConfigSet none;
  return none;
}

}  // namespace orvane::workspace
