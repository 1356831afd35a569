# Test of the bus libraries as a program of another project uses them: installs the build tree into a fresh prefix,
# builds the installed example client (share/doc/Telh55/example) against the installed libraries and runs it on the
# installed kelbus-sim through a port map of its own: it opens the bus, finds the slave and reads its device
# information through the message handler.
# Arguments: BUILD_DIR, WORK_DIR, SOURCE_DIR, GENERATOR, CXX.
set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
include(${CMAKE_CURRENT_LIST_DIR}/RunCommand.cmake)

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
set(example ${prefix}/share/doc/Telh55/example)
if(NOT EXISTS ${example}/CMakeLists.txt OR NOT EXISTS ${example}/main.cpp)
  message(FATAL_ERROR "the example client is not installed in ${example}")
endif()
run(${CMAKE_COMMAND} -S ${example} -B ${WORK_DIR}/client -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX}
    -DCMAKE_PREFIX_PATH=${prefix})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/client)
run(bash ${SOURCE_DIR}/cmake/install/run-on-kelbus-sim.sh ${prefix}/bin/kelbus-sim ${WORK_DIR}
    ${WORK_DIR}/client/kelbus-client 1 1)
# kelbus-sim's controller (model 2): release 99 06 18 00, information byte 22, controller ID 05 46 12 34.
if(NOT out MATCHES "COM1 open at 19200 baud\nslave 1 present: yes\ndevice information: 99 06 18 00 22 05 46 12 34\n")
  message(FATAL_ERROR "unexpected client output: ${out}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
