target_sources(racer_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/progress_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/store_files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/store_pages.cpp
)
