# Puts the page together in OUT from the page's own files (WEB_DIR), the
# game's kelvora.js and kelvora.wasm (GAME_DIR) and the pictures drawn by
# make_icons (IMAGES_DIR, its web/ folder):
#   cmake -DWEB_DIR=... -DGAME_DIR=... -DIMAGES_DIR=... -DOUT=... -P assemble.cmake
# Every script, style sheet and the game itself is asked for by a name that
# changes with its content (NAME?v=HASH), so that a browser or a server may
# keep it for good and a page never runs with a script of another build; the
# page (index.html), its service worker, manifest and pictures keep their
# names and are asked for anew. The build's version, a hash of all of it, is
# written into the page and the service worker, which keeps one build whole.
cmake_minimum_required(VERSION 3.25)
foreach(input WEB_DIR GAME_DIR IMAGES_DIR OUT)
  if(NOT DEFINED ${input})
    message(FATAL_ERROR "assemble.cmake needs -D${input}=...")
  endif()
endforeach()

# The page names all of them (the game's two files in its preload links,
# which page.js follows).
set(versioned kelvora.wasm kelvora.js page.css touch.css picture.js page-keys.js capture.js recordings.js
  replay-file.js said.js full-screen.js page.js touch.js gamepad.js offline.js)
set(plain manifest.webmanifest)
file(GLOB images RELATIVE ${IMAGES_DIR} ${IMAGES_DIR}/*.png)
list(SORT images)

file(MAKE_DIRECTORY ${OUT})
set(names "")
set(version_source "")
foreach(name ${versioned})
  if(name MATCHES "^kelvora\\.")
    set(from ${GAME_DIR}/${name})
  else()
    set(from ${WEB_DIR}/${name})
  endif()
  if(NOT EXISTS ${from})
    message(FATAL_ERROR "assemble.cmake: ${from} is missing")
  endif()
  if(NOT "${from}" STREQUAL "${OUT}/${name}")
    file(COPY_FILE ${from} ${OUT}/${name} ONLY_IF_DIFFERENT)
  endif()
  file(SHA256 ${OUT}/${name} hash)
  string(SUBSTRING ${hash} 0 12 hash)
  list(APPEND names "${name}?v=${hash}")
  string(APPEND version_source "${name} ${hash}\n")
endforeach()
foreach(name ${plain} ${images})
  if(name IN_LIST images)
    set(from ${IMAGES_DIR}/${name})
  else()
    set(from ${WEB_DIR}/${name})
  endif()
  if(NOT "${from}" STREQUAL "${OUT}/${name}")
    file(COPY_FILE ${from} ${OUT}/${name} ONLY_IF_DIFFERENT)
  endif()
  file(SHA256 ${OUT}/${name} hash)
  string(APPEND version_source "${name} ${hash}\n")
endforeach()
file(READ ${WEB_DIR}/index.html page)
file(READ ${WEB_DIR}/sw.js worker)
string(SHA256 page_hash "${page}${worker}")
string(APPEND version_source "index.html sw.js ${page_hash}\n")
string(SHA256 version "${version_source}")
string(SUBSTRING ${version} 0 16 KELVORA_VERSION)

# The page names each file by its versioned name, in quotes.
foreach(entry ${names})
  string(REGEX REPLACE "\\?v=.*" "" name "${entry}")
  string(REPLACE "\"${name}\"" "\"${entry}\"" page "${page}")
endforeach()
string(REPLACE "@KELVORA_VERSION@" "${KELVORA_VERSION}" page "${page}")
file(WRITE ${OUT}/index.html "${page}")

# What the service worker keeps: the page, its versioned files, the rest.
set(kept ./ ${names} ${plain} ${images})
list(TRANSFORM kept PREPEND "'")
list(TRANSFORM kept APPEND "'")
list(JOIN kept ",\n  " KELVORA_KEPT_FILES)
file(CONFIGURE OUTPUT ${OUT}/sw.js CONTENT "${worker}" @ONLY)

# Nothing of an earlier build stays beside it.
file(GLOB present RELATIVE ${OUT} ${OUT}/*)
foreach(name ${present})
  if(NOT name IN_LIST versioned AND NOT name IN_LIST plain AND NOT name IN_LIST images AND
     NOT name STREQUAL "index.html" AND NOT name STREQUAL "sw.js")
    file(REMOVE_RECURSE ${OUT}/${name})
  endif()
endforeach()
