target_sources(racer_game PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/race_time_format.cpp
)
