# Unity builds (ORVANE_UNITY): every target made after this point compiles its
# sources in batches of ORVANE_UNITY_BATCH_SIZE, which cuts a clean build's
# compile time (headers are parsed once per batch) at the cost of coarser
# incremental rebuilds; hence off by default and on in CI.
#
# The files listed in orvane_unity_exclusions (paths from the project root)
# keep their own translation unit, and the targets listed there are built file
# by file: they define file-local names that clash with another file of the
# same target (a redefinition, or a call captured by the wrong overload).
if(NOT ORVANE_UNITY)
  function(orvane_unity_exclusions)
  endfunction()
  return()
endif()

set(CMAKE_UNITY_BUILD ON)
set(CMAKE_UNITY_BUILD_MODE BATCH)
set(CMAKE_UNITY_BUILD_BATCH_SIZE ${ORVANE_UNITY_BATCH_SIZE})

# Called once every source folder is added: source properties belong to the
# folder whose targets use the file.
function(orvane_unity_exclusions)
  set(excluded
    src/engine/analysis/queries/type_text_with_bindings.cpp
    src/engine/diagnostics/annotation_function_docs.cpp
    src/engine/diagnostics/argument_count.cpp
    src/engine/diagnostics/destructure_arity.cpp
    src/server/lsp/handshake.cpp
    tests/engine/analysis/queries/display_type_of_expr_test.cpp
    tests/engine/analysis/queries/field_display_test.cpp
    tests/engine/analysis/queries/symbol_facts_test.cpp
    tests/engine/analysis/queries/type_text_test.cpp
  )
  # Nearly every diagnostics test has its own `run`, `Case` or `Expected`; in the IR tests the
  # fixture headers' `newest_source` overloads capture each other's calls and `named` clashes.
  set(whole_targets orvane_diagnostics_tests orvane_analysis_ir_tests)
  foreach(t IN LISTS whole_targets)
    if(TARGET ${t})
      set_target_properties(${t} PROPERTIES UNITY_BUILD OFF)
    endif()
  endforeach()
  get_property(dirs DIRECTORY ${PROJECT_SOURCE_DIR} PROPERTY SUBDIRECTORIES)
  foreach(f IN LISTS excluded)
    set_source_files_properties(${PROJECT_SOURCE_DIR}/${f} DIRECTORY ${dirs}
      PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()
