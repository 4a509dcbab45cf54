# Start-up: the engine's component types and standard services, put together above every
# subsystem (StandardEngine), and the windowed frame loop that runs it.
target_sources(racer_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/platform_types.cpp
  ${CMAKE_CURRENT_LIST_DIR}/standard_modules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/standard_engine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frame_loop.cpp
)
