// The editor's texts of the open documents: the engine's record, shared by the server
// state and every workspace layer.
#pragma once

#include "engine/analysis/model/open_texts.hpp"

namespace orvane::workspace {

using OpenTexts = engine::analysis::model::OpenTexts;

}  // namespace orvane::workspace
