# The game's description is written once, in the AppStream file: the
# package's extended description and the manual page's DESCRIPTION take the
# paragraphs of its <description> as they are wrapped there.
set(metainfo_file ${PROJECT_SOURCE_DIR}/desktop/org.kelvora.kelvora.metainfo.xml)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${metainfo_file})
file(READ ${metainfo_file} metainfo)
string(FIND "${metainfo}" "<description>" start)
string(FIND "${metainfo}" "</description>" end)
math(EXPR length "${end} - ${start}")
string(SUBSTRING "${metainfo}" ${start} ${length} description)
# A list item or an entity would need more than this reading; a semicolon
# would split CMake's list.
if(description MATCHES "[;&]|<[uo]l>")
  message(FATAL_ERROR "${metainfo_file}: the description holds more than plain paragraphs")
endif()
string(REGEX MATCHALL "<p>[^<]*</p>" paragraphs "${description}")
set(KELVORA_DESCRIPTION "")
foreach(paragraph IN LISTS paragraphs)
  string(REGEX REPLACE "</?p>" "" paragraph "${paragraph}")
  string(REGEX REPLACE "\n +" "\n" paragraph "${paragraph}")
  string(STRIP "${paragraph}" paragraph)
  string(APPEND KELVORA_DESCRIPTION "\n\n${paragraph}")
endforeach()
string(STRIP "${KELVORA_DESCRIPTION}" KELVORA_DESCRIPTION)
set(KELVORA_DESCRIPTION_FILE ${CMAKE_BINARY_DIR}/generated/description.txt)
# Written only when it changed, so that the manual page is not made again.
file(WRITE ${CMAKE_BINARY_DIR}/description.txt.new "${KELVORA_DESCRIPTION}\n")
configure_file(${CMAKE_BINARY_DIR}/description.txt.new ${KELVORA_DESCRIPTION_FILE} COPYONLY)
