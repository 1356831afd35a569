# Run at install time: writes a pkg-config file with the prefix the tree is installed to.
file(READ "${PC_IN}" pc)
string(REPLACE "%PREFIX%" "${CMAKE_INSTALL_PREFIX}" pc "${pc}")
set(target "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${PC_DIR}/${PC_NAME}.pc")
message(STATUS "Installing: ${target}")
file(WRITE "${target}" "${pc}")
