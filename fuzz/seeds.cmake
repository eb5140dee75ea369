# Gathers the seed inputs of every fuzz target under SEEDS/<target>/ from the
# sample installation under SOURCE/data (cmake -P, run at build time).
file(REMOVE_RECURSE ${SEEDS})
set(DATA ${SOURCE}/data)

function(seed target)
  file(MAKE_DIRECTORY ${SEEDS}/${target})
  foreach(f ${ARGN})
    get_filename_component(name ${f} NAME)
    file(COPY_FILE ${f} ${SEEDS}/${target}/${name})
  endforeach()
endfunction()

file(GLOB qrv ${DATA}/*.qrv)
seed(fuzz_configuration ${qrv})

file(GLOB drivers ${DATA}/Drivers/*/*/*_drv_*.xml)
seed(fuzz_driver ${drivers})

file(GLOB valuelists ${DATA}/Drivers/*/*/*_prmv_*.xml)
seed(fuzz_valuelist ${valuelists})

seed(fuzz_settings ${DATA}/core/config_gen.xml ${DATA}/core/En/config_language.xml ${DATA}/core/En/driver_lookup.xml)

file(GLOB ini ${DATA}/core/Protected/*.ini)
seed(fuzz_ini ${ini})

file(GLOB replies ${SOURCE}/fuzz/seeds/modbus/*)
seed(fuzz_modbus ${replies})

# Number texts: a first byte that picks the separator (bit 0) and the
# decimal places (bits 1 and 2), and the text.
file(GLOB numbers ${SOURCE}/fuzz/seeds/number/*)
seed(fuzz_number ${numbers})

# The value expressions of the sample drivers (the fields that hold a "#"),
# each a seed: a first byte "0" (point locale) and the text.
file(MAKE_DIRECTORY ${SEEDS}/fuzz_expression)
set(n 0)
foreach(f ${drivers})
  file(STRINGS ${f} lines REGEX "<(Default|Maximum|Minimum)_Value>#|<Decimal_Points>#")
  foreach(line ${lines})
    string(REGEX REPLACE ".*<[A-Za-z_]+>(#[^<]*)</.*" "\\1" text "${line}")
    string(REPLACE "&lt;" "<" text "${text}")
    string(REPLACE "&gt;" ">" text "${text}")
    string(REPLACE "&amp;" "&" text "${text}")
    string(MD5 key "${text}")
    if(NOT EXISTS ${SEEDS}/fuzz_expression/${key})
      file(WRITE ${SEEDS}/fuzz_expression/${key} "0${text}")
      math(EXPR n "${n} + 1")
    endif()
  endforeach()
endforeach()
message(STATUS "Fuzz seeds: ${n} value expressions")
