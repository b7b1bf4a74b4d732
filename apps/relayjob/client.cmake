# The remote client program: its queue, settings, submission and poll
# without any GUI (relayjob_client), its main form (relayjob_form) and the
# program itself, placed two folders below the installation root.
add_library(relayjob_client STATIC
  client_folders.cpp
  client_messages.cpp
  client_session.cpp
  client_settings.cpp
  project_queue.cpp
  result_path.cpp)
target_link_libraries(relayjob_client PUBLIC relayjob_core)

if(QV_BUILD_GUI)
  add_library(relayjob_form STATIC main_form.cpp main_form_controls.cpp)
  target_link_libraries(relayjob_form PUBLIC relayjob_client qv_forms Qt6::Widgets)
  add_executable(relayjob main.cpp)
  target_link_libraries(relayjob PRIVATE relayjob_form)
  set_target_properties(relayjob PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QV_INSTALL_ROOT}/bin/relayjob)
endif()
