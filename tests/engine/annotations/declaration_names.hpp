// Test helper: the names of scanned class declarations and of their members, in order.
#pragma once

#include <string>
#include <vector>

#include "engine/annotations/declarations.hpp"

namespace orvane::engine::annotations::testing {

inline std::vector<std::string> member_names(const ClassDeclaration& c) {
  std::vector<std::string> out;
  for (const FieldDoc& f : c.members) out.push_back(f.name);
  return out;
}

inline std::vector<std::string> class_names(const std::vector<ClassDeclaration>& classes) {
  std::vector<std::string> out;
  for (const ClassDeclaration& c : classes) out.push_back(c.name);
  return out;
}

}  // namespace orvane::engine::annotations::testing
