target_sources(racer_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/engine.cpp
)
