// What one UI XML file declares: frame and mixin classes, frame globals and the names it uses.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/annotations/declarations.hpp"
#include "engine/annotations/external_global.hpp"

namespace orvane::engine::xml_scan {

// Owns its texts: nothing points into the scanned file.
struct XmlScanResult {
  // One per named frame or template with an identifier name, in the order the elements close.
  std::vector<annotations::ClassDeclaration> classes;
  // Per named non-virtual frame its global, then one member per `global` KeyValue (templates
  // give the members only).
  std::vector<annotations::ExternalGlobal> globals;
  // One per mixin named on a frame; merged into a class of the same name.
  std::vector<annotations::ClassDeclaration> extra_classes;
  // Handler functions, mixins and the names handler text mixes into `self`. Ordered: the
  // workspace tables built from it must not depend on hash order.
  std::set<std::string> mixin_names;
  // Resolved names of the virtual frames.
  std::set<std::string> template_names;
};

}  // namespace orvane::engine::xml_scan
