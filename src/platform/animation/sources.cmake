target_sources(racer_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/animation_clip.cpp
  ${CMAKE_CURRENT_LIST_DIR}/animation_registration.cpp
  ${CMAKE_CURRENT_LIST_DIR}/animation_system.cpp
  ${CMAKE_CURRENT_LIST_DIR}/animator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/clip_player.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ik_solver.cpp
)
