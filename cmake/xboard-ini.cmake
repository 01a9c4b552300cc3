# Run at install time: writes <prefix>/<datadir>/varn.ini, the shipped xboard adapter file
# with its engine command and bitbase directory set to this install's programs and
# library, and its usage line naming this copy. Everything else stays as shipped.
file(READ "${VARN_INI_SOURCE}" ini)
string(REGEX REPLACE "\nEngineCommand = [^\n]*" "\nEngineCommand = ${CMAKE_INSTALL_PREFIX}/${VARN_INI_BINDIR}/varn" ini "${ini}")
string(REGEX REPLACE "\nBitbases Path = [^\n]*" "\nBitbases Path = ${CMAKE_INSTALL_PREFIX}/${VARN_INI_EGBBDIR}/" ini "${ini}")
string(REPLACE "polyglot /usr/share/varn/varn.ini" "polyglot ${CMAKE_INSTALL_PREFIX}/${VARN_INI_DATADIR}/varn.ini" ini "${ini}")
set(target "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${VARN_INI_DATADIR}/varn.ini")
message(STATUS "Installing: ${target}")
file(WRITE "${target}" "${ini}")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${target}")
