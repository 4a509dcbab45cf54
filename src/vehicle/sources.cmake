target_sources(racer_game PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/waypoint_circuit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/waypoint_progress_tracker.cpp
)
