target_sources(racer_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/engine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/platform_types.cpp
  ${CMAKE_CURRENT_LIST_DIR}/standard_modules.cpp
)
