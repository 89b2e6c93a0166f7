# The serial parameter forms of one model in a window of their own, for looking at and for
# screenshots (serial_forms_preview [className] [--advanced] [--width <points>] [--shot <file>]).
if(CORVANE_BUILD_APP AND CORVANE_BUILD_TOOLS)
  add_executable(serial_forms_preview ${CMAKE_CURRENT_LIST_DIR}/preview/serial_forms_preview.cpp)
  target_link_libraries(serial_forms_preview PRIVATE corvane_pages corvane_testsupport Qt6::Widgets)
endif()

# The chooser and the sidebar picker on the shipped catalogue (preset_pickers_preview
# [chooser|picker] [--dark] [--fahrenheit]).
if(CORVANE_BUILD_APP AND CORVANE_BUILD_TOOLS)
  add_executable(preset_pickers_preview ${CMAKE_CURRENT_LIST_DIR}/preview/preset_pickers_preview.cpp)
  target_link_libraries(preset_pickers_preview PRIVATE corvane_pages Qt6::Widgets)
endif()

# The shipped presets' limits under a desktop with a decimal comma.
if(CORVANE_BUILD_APP)
  corvane_add_test_variant(tst_parametertemplate_comma_desktop tst_parametertemplate ENV LC_ALL=es_ES.UTF-8)
endif()
