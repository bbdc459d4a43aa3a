// Test helper: the stub files of a folder scanned with the real scans, in path order, ready
// for the stub-store build.
#pragma once

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/annotations/declarations.hpp"
#include "engine/annotations/external_global.hpp"
#include "engine/annotations/file_scan.hpp"
#include "engine/annotations/global_scan.hpp"
#include "engine/pre_globals/stub_store_builder.hpp"
#include "syntax/parser.hpp"
#include "syntax/source_text.hpp"

namespace orvane::engine::pre_globals::testing {

struct ScannedStubs {
  std::vector<annotations::ExternalGlobal> globals;
  std::vector<annotations::ClassDeclaration> classes;
  std::vector<annotations::AliasDeclaration> aliases;
  std::vector<annotations::EventDeclaration> events;
  std::size_t files = 0;
  std::size_t unreadable = 0;
};

// One text scanned as a stub or workspace file is scanned; its declarations carry `path` as origin.
inline void scan_stub_text(ScannedStubs& out, const std::filesystem::path& path, std::string_view text) {
  const syntax::SyntaxTree tree = syntax::parser::parse(text);
  for (annotations::ExternalGlobal& g : annotations::run_scan_globals_default(tree, 0, path))
    out.globals.push_back(std::move(g));
  annotations::FileAnnotationIndex index = annotations::scan_file_annotation_declarations(tree, 0);
  for (annotations::ClassDeclaration& c : index.classes) {
    c.origin = path;
    out.classes.push_back(std::move(c));
  }
  for (annotations::AliasDeclaration& a : index.aliases) {
    a.origin = path;
    out.aliases.push_back(std::move(a));
  }
  for (annotations::EventDeclaration& e : index.events) {
    e.origin = path;
    out.events.push_back(std::move(e));
  }
}

// Every `.lua` file below `root`, sorted by path; declarations carry their file as origin. A
// missing folder gives nothing.
inline ScannedStubs scan_stub_folder(const std::filesystem::path& root) {
  ScannedStubs out;
  std::vector<std::filesystem::path> paths;
  if (!std::filesystem::is_directory(root)) return out;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    if (entry.is_regular_file() && entry.path().extension() == ".lua") paths.push_back(entry.path());
  std::sort(paths.begin(), paths.end());
  for (const std::filesystem::path& path : paths) {
    syntax::SourceText text = syntax::read_source_file(path);
    if (!text.ok()) {
      ++out.unreadable;
      continue;
    }
    ++out.files;
    scan_stub_text(out, path, text.value());
  }
  return out;
}

inline analysis::model::PreResolvedGlobals build_scanned(const ScannedStubs& scanned) {
  return build_stub_store(scanned.globals, scanned.classes, scanned.aliases, {}, {});
}

// The stub store of one stub file holding `text`.
inline analysis::model::StoreRef stub_store_of(std::string_view text) {
  ScannedStubs scanned;
  scan_stub_text(scanned, "/stubs/api.lua", text);
  return std::make_shared<const analysis::model::PreResolvedGlobals>(build_scanned(scanned));
}

}  // namespace orvane::engine::pre_globals::testing
