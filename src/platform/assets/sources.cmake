target_sources(racer_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/asset_path.cpp
  ${CMAKE_CURRENT_LIST_DIR}/asset_database.cpp
  ${CMAKE_CURRENT_LIST_DIR}/json_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/data_asset.cpp
  ${CMAKE_CURRENT_LIST_DIR}/object_template.cpp
)
