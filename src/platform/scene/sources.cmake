target_sources(racer_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/object.cpp
  ${CMAKE_CURRENT_LIST_DIR}/transform.cpp
  ${CMAKE_CURRENT_LIST_DIR}/game_object.cpp
  ${CMAKE_CURRENT_LIST_DIR}/component.cpp
  ${CMAKE_CURRENT_LIST_DIR}/behaviour.cpp
  ${CMAKE_CURRENT_LIST_DIR}/type_registry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/type_cast_cache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ref_fields.cpp
  ${CMAKE_CURRENT_LIST_DIR}/object_template.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scene.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scene_io.cpp
)
