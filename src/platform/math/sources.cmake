target_sources(racer_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/mat4.cpp
  ${CMAKE_CURRENT_LIST_DIR}/noise.cpp
  ${CMAKE_CURRENT_LIST_DIR}/quat.cpp
  ${CMAKE_CURRENT_LIST_DIR}/random.cpp
)
