# The browser build's platform pieces: the page bridge, the stb implementations, and how the
# program is linked into racer.js / racer.wasm / racer.data (tools/web/build.sh puts them
# beside the page from page/).
if(NOT EMSCRIPTEN)
  return()
endif()
target_sources(racer_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/browser_page.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stb_implementation.c
)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/stb_implementation.c PROPERTIES
                            SKIP_PRECOMPILE_HEADERS ON)
target_link_libraries(racer_platform PRIVATE PkgConfig::STB)
target_compile_definitions(racer_platform PRIVATE RACER_FONT_DIR="/fonts")

# The save store's journal. The page copies every file of the store to the browser's storage
# after each commit (browser_page.js); "delete" leaves one file, the database, between commits,
# where a write-ahead log would be copied whole each time, growing to its checkpoint
# (docs/web.md).
set(RACER_WEB_STORE_JOURNAL "delete" CACHE STRING "SQLite journal mode of the browser's save store")
target_compile_definitions(racer_platform PRIVATE RACER_STORE_JOURNAL_MODE="${RACER_WEB_STORE_JOURNAL}")

# The UI font travels in the data file; the game looks for it under RACER_FONT_DIR.
set(RACER_WEB_FONT_DIR "/usr/share/fonts/truetype/dejavu" CACHE PATH
    "Folder of DejaVuSans.ttf and DejaVuSans-Bold.ttf to ship (fonts-dejavu-core)")
set(web_files
  "${CMAKE_SOURCE_DIR}/assets@/assets"
  "${RACER_WEB_FONT_DIR}/DejaVuSans.ttf@/fonts/DejaVuSans.ttf"
  "${RACER_WEB_FONT_DIR}/DejaVuSans-Bold.ttf@/fonts/DejaVuSans-Bold.ttf")
set(web_link
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  -sENVIRONMENT=web
  -lopenal
  "-sEXPORTED_RUNTIME_METHODS=['ccall','FS']"
  "SHELL:--pre-js ${CMAKE_CURRENT_LIST_DIR}/browser_page.js")
foreach(file ${web_files})
  list(APPEND web_link "SHELL:--preload-file ${file}")  # SHELL: keeps each pair (CMake drops repeats)
endforeach()
target_link_options(racer_platform INTERFACE ${web_link})
# Relink when the page script or the content changes.
set_property(TARGET racer_platform APPEND PROPERTY INTERFACE_LINK_DEPENDS
             ${CMAKE_CURRENT_LIST_DIR}/browser_page.js)
