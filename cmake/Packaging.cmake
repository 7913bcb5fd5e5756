# cmake --install puts the three programs in bin/ (the data goes with data/CMakeLists.txt);
# cpack -G DEB builds a Debian package whose dependencies are the Debian packages the programs
# load at run time.
include(GNUInstallDirs)

foreach(program quillmap quillmap-find tidewire-standin)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

set(CPACK_PACKAGE_NAME quillmap)
set(CPACK_PACKAGE_VENDOR Orrin)
set(CPACK_PACKAGE_CONTACT "Orrin <quillmap@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Offline viewer and search for NIFTY-Serve library listings captured by Tidewire")
set(CPACK_PACKAGE_INSTALL_DIRECTORY quillmap)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
# The libraries the programs link (Qt 6 with the OpenGL dispatch libraries Qt Gui brings, fontconfig, the
# C and C++ runtimes), the Japanese font that stands in for the program's default font, and
# Qt's own Japanese translation for the standard dialogs and key names.
# Oniguruma is loaded with dlopen and only the regular-expression options need it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6widgets6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6core6 (>= 6.4), libfontconfig1, libglx0, libopengl0, libstdc++6, libgcc-s1, libc6, fonts-ipafont-gothic, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libonig5")
include(CPack)
