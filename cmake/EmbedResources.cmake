# Compiles every file that Data/resources.manifest lists into TARGET: the
# build runs tools/embed over the manifest, which writes an assembly file that
# embeds each file with .incbin, plus the table that finds them by id and
# type. It runs again when the manifest, the tool or an embedded file changes.
#
#   embed_resources(TARGET manifest)
#
# The browser build's assembler has no .incbin: there the files go into one
# blob, ${CMAKE_BINARY_DIR}/embedded/resources.bin, that the page loads beside
# the program, and the tool is the desktop build's (LUMIVANE_PREBUILT).
function(embed_resources target manifest)
  set(out ${CMAKE_BINARY_DIR}/embedded)
  file(MAKE_DIRECTORY ${out})
  if(EMSCRIPTEN)
    add_custom_command(
      OUTPUT ${out}/resources.bin ${out}/resource_table.cpp
      COMMAND ${LUMIVANE_EMBED_EXE} --blob ${manifest} ${CMAKE_SOURCE_DIR} ${LUMIVANE_GENERATED_DIR} ${out}
      DEPENDS ${LUMIVANE_EMBED_EXE} ${manifest}
      DEPFILE ${out}/resources.d
      COMMENT "Gathering the resources into one blob"
      VERBATIM)
    target_sources(${target} PRIVATE ${out}/resource_table.cpp)
    return()
  endif()
  add_custom_command(
    OUTPUT ${out}/resources.S ${out}/resource_table.cpp
    COMMAND embed_resources ${manifest} ${CMAKE_SOURCE_DIR} ${LUMIVANE_GENERATED_DIR} ${out}
    DEPENDS embed_resources ${manifest}
    DEPFILE ${out}/resources.d
    COMMENT "Embedding the resources"
    VERBATIM)
  target_sources(${target} PRIVATE ${out}/resources.S ${out}/resource_table.cpp)
endfunction()
