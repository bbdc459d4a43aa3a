// Test helper: scanned globals and class declarations made by hand for the class scans.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/annotations/external_global.hpp"
#include "engine/annotations/scan_index.hpp"

namespace orvane::engine::annotations::testing {

inline ExternalGlobal plain_global(std::string name, std::vector<AnnotationType> types = {}) {
  ExternalGlobal g;
  g.name = std::move(name);
  g.edit_rare().types = std::move(types);
  return g;
}

// A function defined on the table path `root`.`path`...`name`.
inline ExternalGlobal member_global(std::string root, std::vector<std::string> path, std::string name,
                                   std::vector<AnnotationType> types = {}) {
  ExternalGlobal g = plain_global(std::move(root), std::move(types));
  g.kind = global_kind::Method{std::move(path), std::move(name), true};
  return g;
}

inline AnnotationType simple(std::string text) { return AnnotationType::simple(std::move(text)); }

// Pointers to each element, the form the workspace hands the scans.
template <class T>
std::vector<const T*> refs(const std::vector<T>& items) {
  std::vector<const T*> out;
  for (const T& item : items) out.push_back(&item);
  return out;
}

}  // namespace orvane::engine::annotations::testing
