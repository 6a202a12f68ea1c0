# Installing the app as a desktop app (`cmake --install`, `make install PREFIX=...`, DESTDIR
# honoured) and packaging it as a Debian package (`make deb`, CPack):
#   bin/colorbook                                     the app
#   share/colorbook/                                  its assets (the browser's and the menu's icons left out)
#   share/applications/colorbook.desktop              the menu entry
#   share/icons/hicolor/{48..512}x.../apps/colorbook.png, scalable/apps/colorbook.svg
#   share/metainfo/org.colorbook.Colorbook.metainfo.xml   AppStream data for software centres
#   share/man/man6/colorbook.6.gz                     the manual page
#   share/doc/colorbook/{copyright,changelog.gz}
# The installed app finds its assets relative to its own place (../share/colorbook), then under
# the prefix it was configured with (src/main.cpp).
include(GNUInstallDirs)

set(COLORBOOK_HOMEPAGE "https://colorbook.example/" CACHE STRING "The project's home page, for the AppStream data")
set(COLORBOOK_SCREENSHOTS "${COLORBOOK_HOMEPAGE}screenshots" CACHE STRING
    "Where docs/screenshots/ is published, for the AppStream data's screenshots")

file(RELATIVE_PATH CB_ASSETS_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/colorbook)
target_compile_definitions(colorbook PRIVATE CB_ASSETS_FROM_BIN="${CB_ASSETS_FROM_BIN}"
                           CB_INSTALLED_ASSETS="${CMAKE_INSTALL_FULL_DATADIR}/colorbook")

set(CB_PACKAGING ${CMAKE_SOURCE_DIR}/packaging)
set(CB_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
configure_file(${CB_PACKAGING}/org.colorbook.Colorbook.metainfo.xml.in
               ${CB_PACKAGING_OUT}/org.colorbook.Colorbook.metainfo.xml @ONLY)
configure_file(${CB_PACKAGING}/colorbook.6 ${CB_PACKAGING_OUT}/colorbook.6 @ONLY)

# Manual page and changelog compressed as Debian wants them (-n: no name or time stamp inside).
find_program(CB_GZIP gzip REQUIRED)
add_custom_command(
  OUTPUT ${CB_PACKAGING_OUT}/colorbook.6.gz ${CB_PACKAGING_OUT}/changelog.gz
  COMMAND ${CB_GZIP} -9nc ${CB_PACKAGING_OUT}/colorbook.6 > ${CB_PACKAGING_OUT}/colorbook.6.gz
  COMMAND ${CB_GZIP} -9nc ${CB_PACKAGING}/changelog > ${CB_PACKAGING_OUT}/changelog.gz
  DEPENDS ${CB_PACKAGING_OUT}/colorbook.6 ${CB_PACKAGING}/changelog
  VERBATIM)
add_custom_target(colorbook_packaging ALL DEPENDS ${CB_PACKAGING_OUT}/colorbook.6.gz ${CB_PACKAGING_OUT}/changelog.gz)

# Installing only installs: `make install` / `make deb` build the app first themselves, and the
# tests may install from a built tree without building anything.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

install(TARGETS colorbook RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CB_ASSET_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/colorbook
        PATTERN desktop EXCLUDE PATTERN web EXCLUDE PATTERN "*.tmp*" EXCLUDE)
foreach(size 48 64 128 256 512)
  install(FILES ${CB_ASSET_DIR}/desktop/colorbook-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME colorbook.png)
endforeach()
install(FILES ${CB_ASSET_DIR}/desktop/colorbook.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CB_PACKAGING}/colorbook.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CB_PACKAGING_OUT}/org.colorbook.Colorbook.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CB_PACKAGING_OUT}/colorbook.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CB_PACKAGING}/copyright ${CB_PACKAGING_OUT}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package: installs under /usr whatever prefix this build was configured with.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME colorbook)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Colorbook developers")
set(CPACK_PACKAGE_CONTACT "The Colorbook developers <maintainers@users.noreply.c-seed-5fb478f4.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "colouring book for children and grown-ups")
# One string (separate arguments would make a list joined with ";"); CPack indents the lines.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Twelve line-art sketches to colour with a crayon, a marker, a brush,
the eraser, the paint bucket or pattern papers; colour never crosses the
lines. Colourings are kept and come back, and can be exported as PNG pictures
into the pictures folder. A drawing or a photo of a paper colouring page
becomes a sketch of one's own. Texts in English and Korean.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${COLORBOOK_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)

# The install into a DESTDIR and the package in a throw-away root, from this built tree (the
# plain build only: a sanitizer build's binary is no app to ship).
if(TARGET colorbook_tests AND NOT COLORBOOK_SANITIZE AND NOT COLORBOOK_ASSETS_FROM)
  add_test(NAME Install.DestdirAppStreamDesktopEntryAndTheInstalledAppRuns
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/install_test.sh ${CMAKE_BINARY_DIR})
  add_test(NAME Install.DebianPackageInAThrowAwayRoot
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/package_test.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(Install.DestdirAppStreamDesktopEntryAndTheInstalledAppRuns Install.DebianPackageInAThrowAwayRoot
                       PROPERTIES TIMEOUT 600)
endif()
