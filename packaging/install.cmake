# Installs Flipwell as a desktop game and packs it as a .deb.
#
# The game keeps its data folder below its current directory, so the real
# program goes to a private folder and what is on the PATH is a small
# launcher that first changes to the player's own folder under the XDG data
# directory. The desktop entry, icons and AppStream metadata share one id.
# The package puts the launcher where Debian keeps games (build-deb.sh sets
# CMAKE_INSTALL_BINDIR to games, so /usr/games/flipwell); an install of
# one's own keeps the usual bin.
include(GNUInstallDirs)

set(FLIPWELL_APP_ID org.flipwell.Flipwell)
set(FLIPWELL_GAME_DIR ${CMAKE_INSTALL_LIBEXECDIR}/flipwell)
set(FLIPWELL_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})

# The installed program finds Qt and OpenAL in the system's library folders;
# it must not carry the build tree's library paths along.
set_target_properties(flipwell PROPERTIES
  INSTALL_RPATH ""
  SKIP_BUILD_RPATH OFF
  BUILD_WITH_INSTALL_RPATH OFF)
install(TARGETS flipwell RUNTIME DESTINATION ${FLIPWELL_GAME_DIR})

# The launcher finds the program relative to itself, so both `cmake --install
# --prefix` and a package with another prefix work without reconfiguring.
if(IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_LIBEXECDIR}")
  file(RELATIVE_PATH FLIPWELL_GAME_FROM_LAUNCHER
    "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_LIBEXECDIR}/flipwell/flipwell")
else()
  file(RELATIVE_PATH FLIPWELL_GAME_FROM_LAUNCHER
    "/prefix/${CMAKE_INSTALL_BINDIR}" "/prefix/${FLIPWELL_GAME_DIR}/flipwell")
endif()
configure_file(${FLIPWELL_PACKAGING_DIR}/flipwell-launcher.sh
  ${CMAKE_CURRENT_BINARY_DIR}/packaging/flipwell @ONLY)
install(PROGRAMS ${CMAKE_CURRENT_BINARY_DIR}/packaging/flipwell
  DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${FLIPWELL_PACKAGING_DIR}/${FLIPWELL_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The version and home page come from project(), like the program's own.
configure_file(${FLIPWELL_PACKAGING_DIR}/${FLIPWELL_APP_ID}.metainfo.xml.in
  ${CMAKE_CURRENT_BINARY_DIR}/packaging/${FLIPWELL_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/${FLIPWELL_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size IN ITEMS 16 22 24 32 48 64 128 256 512)
  install(FILES ${FLIPWELL_PACKAGING_DIR}/icons/${size}x${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
    RENAME ${FLIPWELL_APP_ID}.png)
endforeach()
# How to write a menu-bar plug-in, which the manual page points to, with the
# plug-in interface's header and the example beside it, so the example builds
# where it lies.
install(FILES ${CMAKE_SOURCE_DIR}/docs/plugin.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/flipwell)
install(FILES ${CMAKE_SOURCE_DIR}/plugins/marquee.h ${CMAKE_SOURCE_DIR}/plugins/example/marquee_example.c
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/flipwell/examples)
# Debian looks for a package's licence under this name.
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/flipwell RENAME copyright)

# The manual page flipwell(6) and the changelog, with the version and home
# page from project(), compressed as Debian keeps them (gzip -n: no time
# stamp, so a rebuild gives the same bytes).
configure_file(${FLIPWELL_PACKAGING_DIR}/flipwell.6.in ${CMAKE_CURRENT_BINARY_DIR}/packaging/flipwell.6 @ONLY)
configure_file(${FLIPWELL_PACKAGING_DIR}/changelog.in ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog @ONLY)
set(FLIPWELL_MAN_PAGE ${CMAKE_CURRENT_BINARY_DIR}/packaging/flipwell.6.gz)
set(FLIPWELL_CHANGELOG ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz)
set(FLIPWELL_GZIP sh -c "gzip -9nc \"$0\" > \"$1\"")
add_custom_command(OUTPUT ${FLIPWELL_MAN_PAGE}
  COMMAND ${FLIPWELL_GZIP} ${CMAKE_CURRENT_BINARY_DIR}/packaging/flipwell.6 ${FLIPWELL_MAN_PAGE}
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/packaging/flipwell.6 VERBATIM)
add_custom_command(OUTPUT ${FLIPWELL_CHANGELOG}
  COMMAND ${FLIPWELL_GZIP} ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog ${FLIPWELL_CHANGELOG}
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog VERBATIM)
add_custom_target(flipwell_docs ALL DEPENDS ${FLIPWELL_MAN_PAGE} ${FLIPWELL_CHANGELOG})
install(FILES ${FLIPWELL_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${FLIPWELL_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/flipwell)

# The .deb. Its dependencies come from dpkg-shlibdeps, which reads the
# libraries the installed program links.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME flipwell)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Flipwell developers")
set(CPACK_PACKAGE_CONTACT "Flipwell developers <flipwell@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Concentration card game: find the pairs among 52 cards")
set(CPACK_PACKAGE_HOMEPAGE_URL ${PROJECT_HOMEPAGE_URL})
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Flipwell developers <flipwell@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# OpenAL Soft is loaded at run time, so the library scan does not see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libopenal1")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The menus and message boxes are Japanese: without a CJK font they show empty
# boxes, and Qt's own buttons read in Japanese only with its translations.
# Qt's Wayland plug-in lets the game run natively on a Wayland desktop rather
# than through XWayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, qt6-translations-l10n, qt6-wayland")
# The long description; CPack puts the summary above it as the synopsis.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Flipwell is a single-player card game of Concentration. The 52 cards of a
standard deck lie face down on a green table; turn two over with the mouse.
Two cards of the same rank leave the table, two that differ turn back. The
five games with the fewest turns form a ranking kept between runs. The
game's menus, buttons and messages are in Japanese.")
include(CPack)
