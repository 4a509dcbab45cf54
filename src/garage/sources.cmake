target_sources(racer_game PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/garage_types.cpp
  ${CMAKE_CURRENT_LIST_DIR}/economy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/garage_manager.cpp
)
