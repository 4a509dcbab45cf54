target_sources(racer_game PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/saved_keys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/saved_data_version.cpp
  ${CMAKE_CURRENT_LIST_DIR}/race_data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/playable_vehicles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/opponent_vehicles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/player_prefs_data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audio_data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/input_data.cpp
)
