// The generated workspace: cyclic groups of three files and acyclic chains of five.
#include "engine/analysis/cross_file/generated_workspace.hpp"

namespace orvane::engine::analysis::cross_file {

namespace {

// The search resumes behind the inserted id instead of at its start, so an id that itself held a
// `$` would not be replaced again without end. Text without a `$` comes back unchanged.
std::string replaced(std::string text, const std::string& id) {
  for (std::size_t at = text.find('$'); at != std::string::npos; at = text.find('$', at + id.size()))
    text.replace(at, 1, id);
  return text;
}

// Group `$`, member 0, 1 or 2.
std::string cyclic_member(std::size_t member) {
  switch (member) {
    // Closes the ring from the front: this member needs member 1 for its `Chain` call and for
    // `size`, and member 2 for `Total$`, while both of them need the class declared here.
    case 0:
      return R"lua(---@class Unit$
Unit$ = {}
function Unit$:Name()
  return "unit"
end
function Chain$_0(n)
  if n > 0 then return Chain$_1(n - 1) end
  return { level = n, tag = "a" }
end
Unit$.count = 1
Total$ = Chain$_2(2)
local probe_chain = Chain$_1(2)
local probe_size = Unit$.size
)lua";
    case 1:
      return R"lua(function Chain$_1(n)
  if n > 0 then return Chain$_2(n - 1) end
  return { level = n, tag = "b" }
end
Unit$.size = 4
function Unit$:Size()
  return self.size
end
Named$ = Unit$:Name()
local probe_name = Unit$:Name()
local probe_total = Total$
)lua";
    // The caller passes an index modulo 3, so this is member 2. Its `label` depends on `Named$`, a
    // global that member 1 assigns from a method of member 0.
    default:
      return R"lua(function Chain$_2(n)
  if n > 0 then return Chain$_0(n - 1) end
  return { level = n, tag = "c" }
end
Unit$.label = Named$
local probe_count = Unit$.count
local probe_unit = Unit$
local probe_sized = Unit$:Size()
)lua";
  }
}

// Chain `$`, position 0 to 4; a later position reads only earlier ones.
std::string acyclic_member(std::size_t position) {
  switch (position) {
    case 0:
      return R"lua(---@class Store$
---@field id number
Store$ = {}
function Base$()
  return { id = 1, name = "store" }
end
)lua";
    case 1:
      return R"lua(function Store$:Count()
  return 3
end
Made$ = Base$()
local probe_base = Base$()
)lua";
    case 2:
      return R"lua(Store$.title = "title"
function Wrap$()
  return Made$
end
local probe_made = Made$
)lua";
    case 3:
      return R"lua(local probe_count = Store$:Count()
local probe_wrap = Wrap$()
Copied$ = Wrap$()
)lua";
    default:
      return R"lua(local probe_title = Store$.title
local probe_store = Store$
local probe_copied = Copied$
local probe_id = Store$.id
)lua";
  }
}

}  // namespace

GeneratedWorkspace generated_workspace(std::size_t files) {
  GeneratedWorkspace out;
  // Integer division from left to right rounds down to whole groups of three: 20 files give 60,
  // 12, 4 and then 12 cyclic files, with 8 left for chains. Four files give no cyclic file at all.
  const std::size_t cyclic_files = files * 3 / 5 / 3 * 3;
  for (std::size_t i = 0; i < files; ++i) {
    std::string path;
    std::string text;
    if (i < cyclic_files) {
      const std::string group = std::to_string(i / 3);
      path = "Cycles/Group" + group + "_" + std::to_string(i % 3) + ".lua";
      text = replaced(cyclic_member(i % 3), group);
    } else {
      // Counting restarts at zero so that chains begin at position 0. The last chain may be cut
      // short, which leaves no read without its writer, since positions only look back.
      const std::size_t k = i - cyclic_files;
      const std::string chain = std::to_string(k / 5);
      path = "Chains/Chain" + chain + "_" + std::to_string(k % 5) + ".lua";
      text = replaced(acyclic_member(k % 5), chain);
    }
    // Both vectors grow together, so `cyclic[i]` always speaks of `files[i]`.
    out.files.push_back({std::move(path), std::move(text)});
    out.cyclic.push_back(i < cyclic_files);
  }
  return out;
}

}  // namespace orvane::engine::analysis::cross_file
