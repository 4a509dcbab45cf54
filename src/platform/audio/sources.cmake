target_sources(racer_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/wav_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ogg_vorbis_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audio_clip.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audio_source.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audio_listener.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audio_system.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mixer_backend.cpp
  ${CMAKE_CURRENT_LIST_DIR}/openal_backend.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audio_registration.cpp
)
target_link_libraries(racer_platform PRIVATE PkgConfig::OPENAL PkgConfig::STB)  # stb_vorbis

# The sound synthesiser (tools/synth) is built with the engine: it writes the game's clips.
# Not in the browser build, which ships them.
if(NOT TARGET racer_synth AND NOT EMSCRIPTEN)
  add_subdirectory(${CMAKE_SOURCE_DIR}/tools/synth ${CMAKE_BINARY_DIR}/tools/synth)
endif()
