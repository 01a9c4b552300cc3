# Run at install time: writes <prefix>/<datadir>/varn.ini, the shipped xboard adapter file
# with the packaged engine's path (/usr/games/varn) and bitbase directory (/usr/lib/varn/)
# replaced by this install's. Everything else in the file stays as shipped.
file(READ "${VARN_INI_SOURCE}" ini)
string(REPLACE "/usr/games/varn" "${CMAKE_INSTALL_PREFIX}/${VARN_INI_BINDIR}/varn" ini "${ini}")
string(REPLACE "/usr/lib/varn/" "${CMAKE_INSTALL_PREFIX}/${VARN_INI_EGBBDIR}/" ini "${ini}")
set(target "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${VARN_INI_DATADIR}/varn.ini")
message(STATUS "Installing: ${target}")
file(WRITE "${target}" "${ini}")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${target}")
