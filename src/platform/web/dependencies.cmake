# The libraries of the browser build, under the names the desktop build finds them by.
# tools/web/build.sh compiles them into RACER_WEB_DEPS (lib/ and include/, laid out like
# Debian's -dev packages); OpenAL, WebGL and the file systems come with emscripten itself.
set(RACER_WEB_DEPS "" CACHE PATH "Folder of the WebAssembly libraries (made by tools/web/build.sh)")
if(NOT EXISTS "${RACER_WEB_DEPS}/.built")
  message(FATAL_ERROR "RACER_WEB_DEPS ('${RACER_WEB_DEPS}') holds no built libraries: "
                      "build the browser version with tools/web/build.sh")
endif()
set(inc ${RACER_WEB_DEPS}/include)
set(lib ${RACER_WEB_DEPS}/lib)

function(racer_web_library name)
  cmake_parse_arguments(arg "" "" "INCLUDE;LIBS;OPTIONS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${arg_INCLUDE}"
    INTERFACE_LINK_LIBRARIES "${arg_LIBS}"
    INTERFACE_COMPILE_OPTIONS "${arg_OPTIONS}")
endfunction()

racer_web_library(nlohmann_json::nlohmann_json INCLUDE ${inc})
racer_web_library(CLI11::CLI11 INCLUDE ${inc})
racer_web_library(SQLite::SQLite3 INCLUDE ${inc} LIBS ${lib}/libsqlite3.a)
racer_web_library(PkgConfig::BULLET INCLUDE ${inc}/bullet LIBS ${lib}/libbullet.a)
racer_web_library(PkgConfig::SDL2 INCLUDE ${inc}/SDL2 LIBS ${lib}/libSDL2.a)
racer_web_library(PkgConfig::IMGUI INCLUDE ${inc}/imgui;${inc}/stb LIBS ${lib}/libimgui.a)
racer_web_library(PkgConfig::STB INCLUDE ${inc}/stb)
racer_web_library(PkgConfig::OPENAL LIBS -lopenal)
racer_web_library(OpenGL::GL)
set(OpenGL_FOUND TRUE)
set(OPENGL_FOUND TRUE)

# The game catches exceptions (a failed behaviour call, a missing reference): WebAssembly's own
# exception handling, as the libraries were built with.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fwasm-exceptions>)
add_link_options(-fwasm-exceptions)

# The desktop compiler is GCC: clang knows -Wshadow only without "=local", and warns about the
# save store's statement texts split over lines.
target_compile_options(racer_warnings INTERFACE -Wno-unknown-warning-option -Wno-string-concatenation)
