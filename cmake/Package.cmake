# Installing the program and packaging it for Debian.
#
#   cmake --install build                      # into /usr/local, as local software goes
#   cpack --config build/CPackConfig.cmake -G DEB -B OUT   # OUT/lumivane_<version>_<arch>.deb, into /usr
#
# The program reads laser.txt and scroller.txt from the folder it runs in;
# the show's own copies go to share/lumivane for a user (or a cluster job) to
# copy next to a run.
include(GNUInstallDirs)
install(TARGETS lumivane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/laser.txt ${CMAKE_SOURCE_DIR}/scroller.txt
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lumivane)
# Debian keeps a package's documents in share/doc/<package>, in lower case.
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/lumivane)

set(CPACK_PACKAGE_NAME lumivane)
set(CPACK_PACKAGE_VENDOR Tavorin)
set(CPACK_PACKAGE_CONTACT "Tavorin <lumivane@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "A real-time audiovisual show, played in a window or captured to video")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The debug information names the build folder; the package carries none.
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
# The libraries the program links, from dpkg-shlibdeps; and what it loads or
# runs by name: GL and EGL through libepoxy with Mesa's drivers (llvmpipe
# when there is no GPU), and ffmpeg for .mp4 captures.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libegl1, libgl1, libegl-mesa0, libgl1-mesa-dri, ffmpeg")
include(CPack)
