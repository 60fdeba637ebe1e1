# What `cmake --install` puts where, and the .deb that cpack makes of it.
# Both hold the game's desktop entry, AppStream file, icons, manual page,
# video module and libretro core.
# The plain install puts the program in bin/ beside LICENSE and the fonts'
# notices; the package puts it in /usr/games, as Debian keeps its games, and
# carries Debian's copyright file (our licence and the fonts') and changelog.
include(GNUInstallDirs)
install(TARGETS kelvora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT plain)
install(FILES LICENSE fonts/NOTICE.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT plain)

install(FILES desktop/org.kelvora.kelvora.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT game)
install(FILES desktop/org.kelvora.kelvora.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT game)
install(DIRECTORY ${KELVORA_ICON_DIR}/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons COMPONENT game)
install(FILES ${KELVORA_MANUAL} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT game)
if(TARGET kelvora_video_module)
  # Where the program looks for it, one folder up from its own.
  install(TARGETS kelvora_video_module LIBRARY DESTINATION ${KELVORA_VIDEO_MODULE_INSTALL_DIR} COMPONENT game)
endif()
if(KELVORA_LIBRETRO)
  # Where Debian's RetroArch looks, whatever the prefix: the cores in the
  # architecture's libretro folder, their descriptions in the shared info folder.
  if(CMAKE_LIBRARY_ARCHITECTURE)
    set(libretro_libdir lib/${CMAKE_LIBRARY_ARCHITECTURE}/libretro)
  else()
    set(libretro_libdir ${CMAKE_INSTALL_LIBDIR}/libretro)
  endif()
  set(KELVORA_LIBRETRO_INSTALL_DIR ${libretro_libdir} CACHE STRING "Where cmake --install puts the libretro core")
  install(TARGETS kelvora_libretro LIBRARY DESTINATION ${KELVORA_LIBRETRO_INSTALL_DIR} COMPONENT game)
  install(FILES ${PROJECT_BINARY_DIR}/libretro/kelvora_libretro.info DESTINATION ${CMAKE_INSTALL_DATADIR}/libretro/info
          COMPONENT game)
endif()

set(KELVORA_MAINTAINER "KELVORA maintainers <maintainers@kelvora.org>" CACHE STRING "The package's maintainer")
# Debian's copyright file: our licence as LICENSE words it, beside the fonts'.
file(READ LICENSE license)
string(REGEX REPLACE "^.*Copyright [^\n]*\n\n" "" license "${license}")
string(STRIP "${license}" license)
string(REPLACE "\n\n" "\n.\n" license "${license}")
string(REPLACE "\n" "\n " license "${license}")
set(KELVORA_LICENSE_TEXT " ${license}")
configure_file(packaging/copyright.in ${CMAKE_BINARY_DIR}/generated/copyright @ONLY)
set(changelog ${CMAKE_BINARY_DIR}/generated/changelog.Debian.gz)
add_custom_command(
  OUTPUT ${changelog}
  COMMAND sh -c "gzip -9n < \"$1\" > \"$2\"" sh ${PROJECT_SOURCE_DIR}/packaging/changelog ${changelog}
  DEPENDS packaging/changelog
  VERBATIM)
add_custom_target(kelvora_changelog ALL DEPENDS ${changelog})
install(TARGETS kelvora RUNTIME DESTINATION games COMPONENT package EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_BINARY_DIR}/generated/copyright ${changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT package EXCLUDE_FROM_ALL)
install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME kelvora
        COMPONENT package EXCLUDE_FROM_ALL)

# The changelog's newest entry and the AppStream file's newest release name
# this version, or the package would say another.
file(STRINGS packaging/changelog newest LIMIT_COUNT 1)
if(NOT newest MATCHES "^kelvora \\(${PROJECT_VERSION}-([0-9]+)\\) ")
  message(FATAL_ERROR "packaging/changelog: the newest entry is not version ${PROJECT_VERSION}: ${newest}")
endif()
set(debian_revision ${CMAKE_MATCH_1})  # the package's own revision of this version
if(NOT metainfo MATCHES "<releases>[ \n]*<release version=\"${PROJECT_VERSION}\"")
  message(FATAL_ERROR "${metainfo_file}: the newest release is not version ${PROJECT_VERSION}")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvora)
set(CPACK_PACKAGE_CONTACT ${KELVORA_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arcade game of a building with two elevators, seven gems and a robot guard")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${KELVORA_DESCRIPTION}")  # cpack puts the summary above it
set(CPACK_DEBIAN_PACKAGE_RELEASE ${debian_revision})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL game package)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(CMAKE_CROSSCOMPILING)
  # Debian's name of the architecture built for, not of the build machine's.
  execute_process(COMMAND dpkg-architecture -t${CMAKE_LIBRARY_ARCHITECTURE} -qDEB_HOST_ARCH
                  OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
                  COMMAND_ERROR_IS_FATAL ANY)
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
