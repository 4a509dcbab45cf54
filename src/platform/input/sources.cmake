target_sources(racer_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/key.cpp
  ${CMAKE_CURRENT_LIST_DIR}/input_settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/input.cpp
)
