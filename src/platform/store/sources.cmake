target_sources(racer_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/progress_store.cpp
)
