// Insertion of name pairs past an exclusion set.
#include "engine/pre_globals/name_pairs.hpp"

namespace orvane::engine::pre_globals {

void insert_name_pair_unless_excluded(const annotations::ClassFieldSet& excluded, annotations::ClassFieldSet& out,
                                      const OwnedNamePair& pair) {
  if (excluded.contains(pair)) return;
  out.insert(pair);
}

}  // namespace orvane::engine::pre_globals
