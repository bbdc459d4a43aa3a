// A configuration view whose settings were changed after loading: the view stays shared and
// immutable, so a change makes a new view over a changed copy of the settings.
#pragma once

#include <memory>

#include "engine/config/config_set.hpp"
#include "workspace/config/config_source.hpp"

namespace orvane::workspace {

// `base` with `set` as its settings; reports, exclusions and the rest still come from `base`
// (none when `base` is null). Earlier views over `base` are not touched.
std::shared_ptr<const ConfigView> view_with_config_set(std::shared_ptr<const ConfigView> base,
                                                       engine::config::ConfigSet set);

}  // namespace orvane::workspace
