target_sources(racer_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/resources.cpp
  ${CMAKE_CURRENT_LIST_DIR}/quality_settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/web_links.cpp
  ${CMAKE_CURRENT_LIST_DIR}/application.cpp
  ${CMAKE_CURRENT_LIST_DIR}/service_registration.cpp
)
target_link_libraries(racer_platform PRIVATE PkgConfig::SDL2)
