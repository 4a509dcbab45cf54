target_sources(racer_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ui_binding.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rect_transform.cpp
  ${CMAKE_CURRENT_LIST_DIR}/canvas.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screen_area.cpp
  ${CMAKE_CURRENT_LIST_DIR}/canvas_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui_image.cpp
  ${CMAKE_CURRENT_LIST_DIR}/button.cpp
  ${CMAKE_CURRENT_LIST_DIR}/toggle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/slider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/event_trigger.cpp
  ${CMAKE_CURRENT_LIST_DIR}/immediate_gui.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui_system.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui_types.cpp
  ${CMAKE_CURRENT_LIST_DIR}/number_format.cpp
)
