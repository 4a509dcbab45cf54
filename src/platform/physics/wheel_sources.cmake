target_sources(racer_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/reference_car.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wheel_collider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wheel_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vehicle_wheels.cpp
)
