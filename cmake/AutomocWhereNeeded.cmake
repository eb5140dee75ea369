# Runs moc for `target` only where one of its sources declares a Qt
# meta-object: the tests and benchmarks declare almost none, and each target's
# empty moc source otherwise cost a compile with the precompiled header.
function(configurator_automoc_where_needed target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(needed OFF)
  foreach(source IN LISTS sources)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir})
    if(EXISTS ${source})
      file(STRINGS ${source} meta REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE")
      if(meta)
        set(needed ON)
        break()
      endif()
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES AUTOMOC ${needed})
endfunction()
