# Two ways to ship Lorvane, both from the Release tree:
#
#   cmake --build build/release --target dist
#     build/release/dist/: `setup` beside the files it copies, all in one folder. A user
#     runs dist/setup to install into a folder of their choice.
#   cmake --build build/release --target deb   (or: cd build/release && cpack -G DEB)
#     build/release/lorvane_<version>_amd64.deb: /usr/bin/lorvane, the libraries in
#     /usr/lib/lorvane/, the help file in /usr/share/lorvane/, a desktop entry, the icon,
#     and the copyright and changelog in /usr/share/doc/lorvane/.
#
# Included at the end of the top-level CMakeLists.txt, once every target exists.

if(NOT LORVANE_GUI OR NOT TARGET lorvane OR NOT TARGET setup)
  return()
endif()

set(lorvane_libraries lorvazip lorvaimg lorvagif)
foreach(lib ${lorvane_libraries})
  if(NOT TARGET ${lib})
    message(WARNING "Packaging: the library ${lib} is not built; no dist or deb target")
    return()
  endif()
endforeach()

# Installed programs find the platform library beside themselves (the dist folder, and
# /usr/lib/lorvane/ for the libraries) or in ../lib/lorvane/ (/usr/bin/lorvane). The
# optional libraries are loaded by the program's own search, which looks in the same places.
# The build tree uses the same run path: were CMake to rewrite a shorter build path at
# install time it would pad it with empty entries, and an empty entry means the working
# directory, where a planted library would be found.
set_target_properties(lorvane setup lorvane_platform ${lorvane_libraries}
                      PROPERTIES INSTALL_RPATH "$ORIGIN:$ORIGIN/../lib/lorvane"
                                 BUILD_WITH_INSTALL_RPATH ON)

set(lorvane_resources ${PROJECT_SOURCE_DIR}/resources)

# The Debian layout: what a plain `cmake --install` and the package hold.
install(TARGETS lorvane RUNTIME DESTINATION bin COMPONENT deb)
install(TARGETS lorvane_platform ${lorvane_libraries}
        LIBRARY DESTINATION lib/lorvane COMPONENT deb)
install(FILES ${lorvane_resources}/frame/lorvane.hlp DESTINATION share/lorvane COMPONENT deb)
install(FILES ${lorvane_resources}/setup/lorvane.desktop DESTINATION share/applications
        COMPONENT deb)
install(FILES ${lorvane_resources}/frame/lorvane.png
        DESTINATION share/icons/hicolor/64x64/apps COMPONENT deb)

# Debian wants every package to say its copyright and history in /usr/share/doc/<name>/,
# the history compressed the reproducible way (gzip -9n: no name, no date in the header).
find_program(LORVANE_GZIP gzip REQUIRED)
set(lorvane_changelog ${CMAKE_BINARY_DIR}/package/changelog.Debian)
configure_file(${lorvane_resources}/setup/changelog.in ${lorvane_changelog} @ONLY)
execute_process(COMMAND ${LORVANE_GZIP} -9n -c ${lorvane_changelog}
                OUTPUT_FILE ${lorvane_changelog}.gz
                RESULT_VARIABLE lorvane_gzip_result)
if(NOT lorvane_gzip_result EQUAL 0)
  message(FATAL_ERROR "Packaging: gzip could not compress ${lorvane_changelog}")
endif()
install(FILES ${lorvane_resources}/setup/copyright ${lorvane_changelog}.gz
        DESTINATION share/doc/lorvane COMPONENT deb)

# The distribution folder: setup and the seven files it copies, side by side.
install(TARGETS setup lorvane RUNTIME DESTINATION . COMPONENT dist EXCLUDE_FROM_ALL)
install(TARGETS lorvane_platform ${lorvane_libraries}
        LIBRARY DESTINATION . COMPONENT dist EXCLUDE_FROM_ALL)
install(FILES ${lorvane_resources}/frame/lorvane.hlp ${lorvane_resources}/frame/lorvane.png
        DESTINATION . COMPONENT dist EXCLUDE_FROM_ALL)

set(LORVANE_DIST_DIR ${CMAKE_BINARY_DIR}/dist)
add_custom_target(dist
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${LORVANE_DIST_DIR}
  COMMAND ${CMAKE_COMMAND} --install ${CMAKE_BINARY_DIR} --component dist
          --prefix ${LORVANE_DIST_DIR}
  DEPENDS setup lorvane lorvane_platform ${lorvane_libraries}
  COMMENT "Distribution folder ${LORVANE_DIST_DIR}: run dist/setup to install"
  VERBATIM)

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lorvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Lorvane")
set(CPACK_PACKAGE_CONTACT "Lorvane maintainers <maintainers@users.noreply.c-seed-0dd066b3.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "multi-document file viewer for text, binary files, archives and images")
set(CPACK_PACKAGE_DESCRIPTION
    "Lorvane opens any file, text or binary, and shows it as text lines, raw text,\n"
    "extracted text or a hex dump. It searches files and whole folders, edits bytes\n"
    "in the hex view, lists and unpacks ZIP and LZH archives, and shows BMP, PCX and\n"
    "GIF images.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGE_INSTALL_DIRECTORY lorvane)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};Lorvane;deb;/")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link (Qt, the C++ run-time) come from dpkg-shlibdeps; the
# platform library is our own and lies in the build's bin folder.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/bin)
# Unpacking archive members runs the user's unzip and lha.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "unzip, lhasa | jlha-utils")
include(CPack)

add_custom_target(deb
  COMMAND ${CMAKE_CPACK_COMMAND} -G DEB --config ${CMAKE_BINARY_DIR}/CPackConfig.cmake
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  DEPENDS lorvane lorvane_platform ${lorvane_libraries}
  COMMENT "Debian package lorvane_${PROJECT_VERSION}_amd64.deb"
  VERBATIM)
