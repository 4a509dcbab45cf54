# The visible side of the engine: meshes, cameras, lights, trails and the OpenGL renderer.
# The plain components (mesh_filter, camera, light, ...) are used headless too; the GL
# classes only run when a window exists.
target_sources(racer_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/mesh.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mesh_primitives.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mesh_filter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mesh_renderer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/camera.cpp
  ${CMAKE_CURRENT_LIST_DIR}/light.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render_environment.cpp
  ${CMAKE_CURRENT_LIST_DIR}/planar_reflection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trail_renderer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render_world.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render_quality.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image.cpp
  ${CMAKE_CURRENT_LIST_DIR}/texture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shader_program.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shader_sources.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gpu_mesh.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gpu_resources.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shadow_map.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frame_target.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stream_geometry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gui_backend.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui_painter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/renderer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render_registration.cpp
)
find_package(OpenGL REQUIRED)
target_link_libraries(racer_platform PRIVATE PkgConfig::SDL2 OpenGL::GL PkgConfig::IMGUI)
