target_sources(racer_game PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/autopilot_assist.cpp
  ${CMAKE_CURRENT_LIST_DIR}/checkpoint_arch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fall_recovery.cpp
  ${CMAKE_CURRENT_LIST_DIR}/player_car_setup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/race_autopilot.cpp
  ${CMAKE_CURRENT_LIST_DIR}/race_observer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/race_time_format.cpp
  ${CMAKE_CURRENT_LIST_DIR}/race_types.cpp
  ${CMAKE_CURRENT_LIST_DIR}/opponent_assist.cpp
  ${CMAKE_CURRENT_LIST_DIR}/game_mode_setup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/race_manager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/race_career.cpp
  ${CMAKE_CURRENT_LIST_DIR}/race_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/checkpoint_gate.cpp
)
