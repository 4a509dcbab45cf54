target_sources(racer_game PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/destroy_after_sound.cpp
  ${CMAKE_CURRENT_LIST_DIR}/presentation_types.cpp
  ${CMAKE_CURRENT_LIST_DIR}/slider_fill.cpp
  ${CMAKE_CURRENT_LIST_DIR}/toggle_mark.cpp
  ${CMAKE_CURRENT_LIST_DIR}/neon_glow_light.cpp
  ${CMAKE_CURRENT_LIST_DIR}/orbit_camera.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings_menu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/race_front_end_types.cpp
  ${CMAKE_CURRENT_LIST_DIR}/race_camera_mount.cpp
  ${CMAKE_CURRENT_LIST_DIR}/race_camera.cpp
  ${CMAKE_CURRENT_LIST_DIR}/touch_controls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/minimap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/race_manager_button.cpp
)
