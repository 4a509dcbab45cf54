target_sources(racer_game PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/scene_link.cpp
)
