# Packed game-API stubs in the build: `orvane_stubs` runs stub_pack over the shared annotation
# set beside the project root and our overrides, writing the stub blobs into src/stubs beside
# the executable (test binaries in tests/ do not see them), and orvane_use_packed_stubs(<target>)
# gives a target that folder and the step. Without the shared set nothing is packed and the
# program runs on an empty stub store.
set(ORVANE_PACKED_STUBS_DIR ${CMAKE_BINARY_DIR}/src/stubs)
cmake_path(SET ORVANE_SHARED_ANNOTATIONS_DIR NORMALIZE ${PROJECT_SOURCE_DIR}/../shared/data/annotations)
set(ORVANE_STUB_OVERRIDES_DIR ${PROJECT_SOURCE_DIR}/stubs/overrides)

function(orvane_use_packed_stubs target)
  add_dependencies(${target} orvane_stubs)
  target_compile_definitions(${target} PRIVATE ORVANE_PACKED_STUBS_DIR="${ORVANE_PACKED_STUBS_DIR}")
endfunction()

if(IS_DIRECTORY ${ORVANE_SHARED_ANNOTATIONS_DIR}/Annotations/Core)
  file(GLOB_RECURSE stub_inputs CONFIGURE_DEPENDS
    ${ORVANE_SHARED_ANNOTATIONS_DIR}/Annotations/*.lua
    ${ORVANE_STUB_OVERRIDES_DIR}/*.lua)
  # A removed stub file leaves every remaining input older than the blobs: the list itself is an
  # input, rewritten only when it changes.
  list(JOIN stub_inputs "\n" stub_input_list)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/stub_pack_inputs.txt CONTENT "${stub_input_list}\n")
  set(stub_blobs ${ORVANE_PACKED_STUBS_DIR}/precomputed.bin.zst ${ORVANE_PACKED_STUBS_DIR}/precomputed-files.bin.zst)
  add_custom_command(OUTPUT ${stub_blobs}
    COMMAND stub_pack --vendor ${ORVANE_SHARED_ANNOTATIONS_DIR} --overrides ${ORVANE_STUB_OVERRIDES_DIR}
            --out ${ORVANE_PACKED_STUBS_DIR}
    DEPENDS stub_pack ${stub_inputs} ${CMAKE_BINARY_DIR}/stub_pack_inputs.txt
    COMMENT "Packing the game-API stubs into ${ORVANE_PACKED_STUBS_DIR}"
    VERBATIM)
  add_custom_target(orvane_stubs ALL DEPENDS ${stub_blobs})
else()
  message(WARNING "The shared annotation set is not at ${ORVANE_SHARED_ANNOTATIONS_DIR}/ (../shared/data/annotations/ "
                  "beside the project root): the build packs no stub blobs, the program runs on an empty stub "
                  "store, and tests that need the blobs fail.")
  add_custom_target(orvane_stubs)
endif()
