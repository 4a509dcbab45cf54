target_sources(racer_game PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/breakable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/camera_move.cpp
  ${CMAKE_CURRENT_LIST_DIR}/center_of_mass_changer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/character_control.cpp
  ${CMAKE_CURRENT_LIST_DIR}/door.cpp
  ${CMAKE_CURRENT_LIST_DIR}/marker_mover.cpp
  ${CMAKE_CURRENT_LIST_DIR}/movement.cpp
  ${CMAKE_CURRENT_LIST_DIR}/props_types.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scene_link.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scroll_uv.cpp
  ${CMAKE_CURRENT_LIST_DIR}/showcase_camera.cpp
  ${CMAKE_CURRENT_LIST_DIR}/simple_car_controller.cpp
  ${CMAKE_CURRENT_LIST_DIR}/suspension_parts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/viewer_switch.cpp
)
