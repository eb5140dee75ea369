# Compiles through ccache where it is installed (CONFIGURATOR_CCACHE, on by
# default; a launcher given on the command line is left as it is). Paths
# below the checkout are hashed relative to the build folder and the build
# folder itself is not hashed, so a clone in another folder hits what an
# earlier build of the same sources cached. The precompiled headers are
# hashed by the digest of what goes into them (PrecompiledHeaders.cmake
# writes it beside each header), not by their bytes, which differ from one
# build to the next. Depend mode takes the included files from the
# compiler's own dependency file, so a miss (a new machine's first build)
# costs one compile, without a run of the preprocessor first.
option(CONFIGURATOR_CCACHE "Compile through ccache where it is installed" ON)
if(CONFIGURATOR_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  find_program(CCACHE_PROGRAM ccache)
  if(CCACHE_PROGRAM)
    set(CMAKE_CXX_COMPILER_LAUNCHER
      ${CMAKE_COMMAND} -E env
        CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}
        CCACHE_NOHASHDIR=1
        CCACHE_DEPEND=1
        CCACHE_PCH_EXTSUM=1
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
        ${CCACHE_PROGRAM})
    message(STATUS "Compiling through ${CCACHE_PROGRAM}")
  endif()
endif()

# Qt's test module puts the absolute source and build folders of each test
# target on its compile line (for QFINDTESTDATA and QTEST_MAIN, which the
# tests do not use); without them a test's compile line is the same in every
# clone.
function(configurator_drop_testcase_folders)
  if(TARGET Qt6::Test)
    get_target_property(defs Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
    if(defs)
      list(FILTER defs EXCLUDE REGEX "QT_TESTCASE_(BUILD|SOURCE)DIR")
      set_target_properties(Qt6::Test PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${defs}")
    endif()
  endif()
endfunction()
