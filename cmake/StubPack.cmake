# Packed game-API stubs in the build: `orvane_stubs` writes the stub blobs of the shared
# annotation set into src/stubs beside the executable (test binaries in tests/ do not see
# them), and orvane_use_packed_stubs(<target>) gives a target that folder and the step.
set(ORVANE_PACKED_STUBS_DIR ${CMAKE_BINARY_DIR}/src/stubs)

function(orvane_use_packed_stubs target)
  add_dependencies(${target} orvane_stubs)
  target_compile_definitions(${target} PRIVATE ORVANE_PACKED_STUBS_DIR="${ORVANE_PACKED_STUBS_DIR}")
endfunction()

add_custom_target(orvane_stubs ALL)
