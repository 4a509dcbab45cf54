target_sources(racer_game PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/track_definition.cpp
  ${CMAKE_CURRENT_LIST_DIR}/track_look.cpp
  ${CMAKE_CURRENT_LIST_DIR}/track_scenery.cpp
  ${CMAKE_CURRENT_LIST_DIR}/track_geometry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/road_probe.cpp
  ${CMAKE_CURRENT_LIST_DIR}/track_asset.cpp
  ${CMAKE_CURRENT_LIST_DIR}/track_surface.cpp
)
