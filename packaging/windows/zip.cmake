# The Windows ZIP (scripts/windows): KELVORA-VERSION-win64.zip with the
# program, the libretro core and its description, the README, the licence
# and the fonts' notices, in one folder that runs where it is unpacked.
install(TARGETS kelvora kelvora_console RUNTIME DESTINATION . COMPONENT game)
if(KELVORA_LIBRETRO)
  install(TARGETS kelvora_libretro LIBRARY DESTINATION . RUNTIME DESTINATION . COMPONENT game)
  install(FILES ${PROJECT_BINARY_DIR}/libretro/kelvora_libretro.info DESTINATION . COMPONENT game)
endif()
install(FILES README.md LICENSE DESTINATION . COMPONENT game)
install(FILES fonts/NOTICE.md DESTINATION . RENAME FONTS-NOTICE.md COMPONENT game)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME KELVORA)
set(CPACK_PACKAGE_FILE_NAME KELVORA-${PROJECT_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
set(CPACK_STRIP_FILES ON)
include(CPack)
