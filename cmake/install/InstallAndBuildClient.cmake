# Test of the install step: installs the build tree into a fresh prefix, then configures, builds and runs the
# client of cmake/install/client against it through find_package (a client of every installed library, which also
# compiles every installed header on its own), and checks the pkg-config files.
# Arguments: BUILD_DIR, WORK_DIR, SOURCE_DIR, GENERATOR, CXX.
set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
include(${CMAKE_CURRENT_LIST_DIR}/RunCommand.cmake)

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
set(expected bin/kelbus-sim bin/rqbus-sim include/toolbox/core/Utl.h include/kelbus/msghandler/clsHandler.h include/gpib/clsNI1284.h
    include/gpib/SiclAdapter.h include/gpib/LinuxGpib.h)
set(libraries Toolbox37 Kelbus55 Telh55 PortZ15 RQBDrv25 RQBusM45 RQBusM221 GpibBridge15 Chk15_01)
foreach(lib ${libraries})
  list(APPEND expected lib/lib${lib}.so lib/cmake/${lib}/${lib}Config.cmake lib/pkgconfig/${lib}.pc)
endforeach()
foreach(path ${expected})
  if(NOT EXISTS ${prefix}/${path})
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()
file(GLOB_RECURSE leaked ${prefix}/include/*/tests/* ${prefix}/include/*/detail/*)
if(leaked)
  message(FATAL_ERROR "private headers installed: ${leaked}")
endif()

# One source file per installed folder, which includes every header of the folder.
file(GLOB_RECURSE headers RELATIVE ${prefix}/include ${prefix}/include/*.h)
list(SORT headers)
set(header_sources ${WORK_DIR}/headers)
file(MAKE_DIRECTORY ${header_sources})
foreach(header ${headers})
  get_filename_component(folder ${header} DIRECTORY)
  string(MAKE_C_IDENTIFIER ${folder} name)
  file(APPEND ${header_sources}/${name}.cpp "#include \"${header}\"\n")
endforeach()

run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/cmake/install/client -B ${WORK_DIR}/client -G ${GENERATOR}
    -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_PREFIX_PATH=${prefix} -DHEADER_SOURCES=${header_sources})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/client --parallel 2)
run(${WORK_DIR}/client/kit-client)
if(NOT out MATCHES "Toolbox37 [0-9]+\\.[0-9]+\\.[0-9]+, port open: 0, telegram: [0-9]+, RQ-Bus port open: 0, .*GPIB adapters: 2, validator error: \"\"")
  message(FATAL_ERROR "unexpected client output: ${out}")
endif()

set(ENV{PKG_CONFIG_PATH} ${prefix}/lib/pkgconfig)
run(pkg-config --exists --print-errors ${libraries})
run(pkg-config --libs --cflags Telh55)
if(NOT out MATCHES "-I${prefix}/include" OR NOT out MATCHES "-lTelh55" OR NOT out MATCHES "-lKelbus55"
   OR NOT out MATCHES "-lToolbox37")
  message(FATAL_ERROR "pkg-config gives: ${out}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
