# Unity builds (ORVANE_UNITY): every target made after this point compiles its
# sources in batches of ORVANE_UNITY_BATCH_SIZE (0: the whole target as one
# unit), which cuts a clean build's compile time (headers are parsed and
# templates instantiated once per batch) at the cost of coarser incremental
# rebuilds; hence off by default and on in CI. File-local names (anonymous
# namespaces, `static`) are therefore unique within each target.
if(NOT ORVANE_UNITY)
  return()
endif()

set(CMAKE_UNITY_BUILD ON)
set(CMAKE_UNITY_BUILD_MODE BATCH)
set(CMAKE_UNITY_BUILD_BATCH_SIZE ${ORVANE_UNITY_BATCH_SIZE})
