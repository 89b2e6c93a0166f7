# moc follows every #include of a file it scans, through the Qt headers too, only to learn
# macros it knows already (Q_OBJECT, signals, Q_PROPERTY, Q_ENUM ...): a test source took it
# 0.76 s, and 0.06 s with the project's own include folders alone. Its output is the same for
# every class of the tree except for a few #include lines of Qt's own (Q_MOC_INCLUDE) that
# the generated code of our classes does not need. Project headers stay visible, so a macro
# of our own that expands to moc's keywords would still be seen.
#
# corvane_moc_project_includes(): after all targets are made, hands every AUTOMOC target the
# wrapper that drops the other include folders.

get_target_property(CORVANE_QT_MOC Qt6::moc IMPORTED_LOCATION)
set(CORVANE_MOC_WRAPPER ${PROJECT_BINARY_DIR}/moc-project-includes)
configure_file(${CMAKE_CURRENT_LIST_DIR}/moc-project-includes.in ${CORVANE_MOC_WRAPPER} @ONLY
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

function(corvane_moc_project_includes_in dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(automoc ${target} AUTOMOC)
    if(automoc)
      set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${CORVANE_MOC_WRAPPER})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    corvane_moc_project_includes_in(${subdir})
  endforeach()
endfunction()

function(corvane_moc_project_includes)
  corvane_moc_project_includes_in(${PROJECT_SOURCE_DIR})
endfunction()
