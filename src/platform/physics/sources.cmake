target_sources(racer_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/box_collider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bullet_memory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/capsule_collider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/character_controller.cpp
  ${CMAKE_CURRENT_LIST_DIR}/collider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/contact_tracker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mass_properties.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mesh_collider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/physics_registration.cpp
  ${CMAKE_CURRENT_LIST_DIR}/physics_world.cpp
  ${CMAKE_CURRENT_LIST_DIR}/physics_world_events.cpp
  ${CMAKE_CURRENT_LIST_DIR}/physics_world_queries.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rigid_body.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sphere_collider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/static_ray_index.cpp
)
