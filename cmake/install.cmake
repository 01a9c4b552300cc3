# What `cmake --install` (and `make install`) puts under the prefix, and what the Debian
# package holds. Three install components:
#   programs  the engine and the tool in <prefix>/bin, with an xboard adapter file that
#             names them there (the plain install);
#   games     the same two programs in <prefix>/games, where Debian puts its chess engines,
#             with the adapter file as shipped (the package only: excluded from a plain
#             install);
#   shared    the bitbase library and the documentation, the same in both.
include(GNUInstallDirs)

# The bitbase library goes into a directory of its own: the engine is given that directory
# ("Bitbases Path", with its trailing slash), loads <dir>egbbso.so and maps any table files
# beside it, so nothing else may live there. A fixed "lib" (not the multiarch directory
# GNUInstallDirs picks for /usr) keeps the path the README gives the same on every system.
set(VARN_INSTALL_EGBBDIR "lib/varn")
set(VARN_INSTALL_DATADIR "${CMAKE_INSTALL_DATAROOTDIR}/varn")
set(VARN_XBOARD_INI "${CMAKE_SOURCE_DIR}/tools/xboard/varn.ini")

install(TARGETS varn varn-tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)
install(TARGETS varn varn-tool RUNTIME DESTINATION games COMPONENT games EXCLUDE_FROM_ALL)

if(TARGET egbbso)
  install(TARGETS egbbso LIBRARY DESTINATION ${VARN_INSTALL_EGBBDIR} COMPONENT shared)
endif()
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT shared)
install(FILES egbb/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT shared
        RENAME README.bitbases.md)

# The xboard adapter file (tools/xboard/varn.ini) names the packaged engine and library.
# The package ships it as it is; a plain install writes a copy that names the programs
# and the library under its own prefix, decided when it runs (`cmake --install --prefix`).
install(FILES ${VARN_XBOARD_INI} DESTINATION ${VARN_INSTALL_DATADIR} COMPONENT games EXCLUDE_FROM_ALL)
install(CODE "
  set(VARN_INI_SOURCE \"${VARN_XBOARD_INI}\")
  set(VARN_INI_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  set(VARN_INI_EGBBDIR \"${VARN_INSTALL_EGBBDIR}\")
  set(VARN_INI_DATADIR \"${VARN_INSTALL_DATADIR}\")
  include(\"${CMAKE_SOURCE_DIR}/cmake/xboard-ini.cmake\")
" COMPONENT programs)
