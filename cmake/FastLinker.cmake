# Links with lld where the compiler can use it (CONFIGURATOR_LLD, on by
# default): the test programs link in about half the time of the system's
# default linker.
option(CONFIGURATOR_LLD "Link with lld where it is installed" ON)
if(CONFIGURATOR_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld CONFIGURATOR_HAVE_LLD)
  if(CONFIGURATOR_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()
