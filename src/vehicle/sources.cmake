target_sources(racer_game PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/waypoint_circuit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/waypoint_progress_tracker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/car_controller.cpp
  ${CMAKE_CURRENT_LIST_DIR}/car_user_control.cpp
  ${CMAKE_CURRENT_LIST_DIR}/car_ai_control.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wheel_effects.cpp
  ${CMAKE_CURRENT_LIST_DIR}/car_audio.cpp
  ${CMAKE_CURRENT_LIST_DIR}/skid_trail.cpp
  ${CMAKE_CURRENT_LIST_DIR}/car_self_righting.cpp
  ${CMAKE_CURRENT_LIST_DIR}/suspension.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mudguard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/car_effects_types.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vehicle_wiring.cpp
  ${CMAKE_CURRENT_LIST_DIR}/test_track.cpp
  ${CMAKE_CURRENT_LIST_DIR}/car_body_mesh.cpp
  ${CMAKE_CURRENT_LIST_DIR}/car_body.cpp
)
