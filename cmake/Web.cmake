# The browser build: the same layers compiled with Emscripten for WebAssembly
# and WebGL 2, linked into lumivane.js and lumivane.wasm, with the page
# (web/index.html) and the assets' blob beside them in ${CMAKE_BINARY_DIR}/page.
# scripts/web.sh configures it; by hand:
#
#   emcmake cmake -S . -B build-web -DLUMIVANE_WEB_LIBS=$(scripts/web_libs.sh) \
#       -DLUMIVANE_PREBUILT=$PWD/build
#
# LUMIVANE_WEB_LIBS is the prefix of the libraries built for the browser;
# LUMIVANE_PREBUILT a desktop build, whose generated art and music the page
# carries and whose embed tool gathers them (the generators are desktop
# programs).
set(LUMIVANE_WEB_LIBS "" CACHE PATH "The prefix scripts/web_libs.sh printed")
set(LUMIVANE_PREBUILT "" CACHE PATH "A desktop build folder: its generated assets and its embed tool")
if(NOT EXISTS "${LUMIVANE_WEB_LIBS}/lumivane-web.cmake")
  message(FATAL_ERROR "LUMIVANE_WEB_LIBS must name the folder scripts/web_libs.sh printed")
endif()
if(NOT EXISTS "${LUMIVANE_PREBUILT}/tools/embed/embed_resources")
  message(FATAL_ERROR "LUMIVANE_PREBUILT must name a desktop build folder (with tools/embed/embed_resources)")
endif()
include(${LUMIVANE_WEB_LIBS}/lumivane-web.cmake)
# The layers link each other whole (their effects register themselves from
# static objects); CMake knows no such feature for Emscripten's linker,
# which takes the same flags as GNU ld's.
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)
set(LUMIVANE_GENERATED_DIR ${LUMIVANE_PREBUILT}/generated CACHE INTERNAL "")
set(LUMIVANE_EMBED_EXE ${LUMIVANE_PREBUILT}/tools/embed/embed_resources CACHE INTERNAL "")

# The libraries' target carries their headers, their link order and their
# flags (everything is compiled to throw: Assimp reports a malformed file
# that way). stb is header-only and comes from the system's folder of its own.
target_link_libraries(lumivane_libraries INTERFACE lumivane_web_libs)
target_include_directories(lumivane_libraries INTERFACE /usr/include/stb)
# CMake takes emcc's default language level for C++20 and passes no flag.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-std=c++20>)

# What the browser does without: the setup dialog (the page's start screen
# takes its place), reader processes (platform/isolated_web.cpp runs the
# work in the program; own_executable.cpp finds the program file for them),
# tracker modules (the show's music is Ogg Vorbis; libopenmpt is not built
# for the browser: assets/module_decoder_web.cpp refuses a module).
set(LUMIVANE_DESKTOP_ONLY
  ${CMAKE_SOURCE_DIR}/platform/isolated.cpp
  ${CMAKE_SOURCE_DIR}/platform/own_executable.cpp
  ${CMAKE_SOURCE_DIR}/platform/setup_window.cpp
  ${CMAKE_SOURCE_DIR}/assets/module_decoder.cpp
  ${CMAKE_SOURCE_DIR}/app/setup_dialog.cpp
  ${CMAKE_SOURCE_DIR}/app/setup_dialog_look.cpp)

# The program and its page.
function(lumivane_web_page)
  set(page ${CMAKE_BINARY_DIR}/page)
  add_executable(lumivane app/web_main.cpp)
  target_link_libraries(lumivane PRIVATE lumivane_show)
  set_target_properties(lumivane PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${page})
  target_link_options(lumivane PRIVATE
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=128MB
    # main runs when the viewer starts the show; the program stays after it.
    -sINVOKE_RUN=0 -sEXIT_RUNTIME=0
    "-sEXPORTED_RUNTIME_METHODS=['callMain','FS']"
    -sENVIRONMENT=web
    # The assets' blob and the texts of the show, in the page's file system.
    "SHELL:--preload-file ${CMAKE_BINARY_DIR}/embedded/resources.bin@/lumivane.res"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/laser.txt@/laser.txt"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/scroller.txt@/scroller.txt")
  set_property(TARGET lumivane APPEND PROPERTY LINK_DEPENDS ${CMAKE_BINARY_DIR}/embedded/resources.bin
    ${CMAKE_SOURCE_DIR}/laser.txt ${CMAKE_SOURCE_DIR}/scroller.txt)
  add_custom_command(TARGET lumivane POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/web/index.html ${page}/index.html
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${LUMIVANE_GENERATED_DIR}/Data/Textures/setup_picture.png
            ${page}/setup_picture.png
    VERBATIM)
endfunction()
