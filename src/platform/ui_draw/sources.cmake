# Drawing the UI widgets on screen: the shape list (no GL), its ImGui painter and the
# module that hooks them into the renderer.
target_sources(racer_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ui_vector_graphic.cpp
  ${CMAKE_CURRENT_LIST_DIR}/widget_draw_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/widget_painter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui_draw_module.cpp
)
