target_sources(racer_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/asset_path.cpp
  ${CMAKE_CURRENT_LIST_DIR}/asset_database.cpp
  ${CMAKE_CURRENT_LIST_DIR}/data_asset.cpp
)
