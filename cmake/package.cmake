# The Debian package (make package, or cpack -G DEB in a build directory): the engine and
# the tool in /usr/games, the bitbase library in /usr/lib/varn/, the xboard adapter file
# in /usr/share/varn/ and the documentation in /usr/share/doc/varn/. It is made from the
# install components "games" and "shared" (cmake/install.cmake), never from a plain
# install's <prefix>/bin.

# cpack runs no build of its own (it would check every target of the tree first): the
# package is made from what the build already made; `make package` builds it first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "varn")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "The Varn developers <varn-devel@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "UCI chess engine with endgame bitbases")
set(CPACK_PACKAGE_DESCRIPTION
"Varn is a chess engine that speaks the UCI protocol, for chess interfaces such
as cutechess, Arena or python-chess, and for xboard through the polyglot adapter
(an adapter file is in /usr/share/varn/varn.ini). It searches by
iterative-deepening alpha-beta over a transposition table shared by up to 16
threads, reads Polyglot opening books and consults endgame bitbases: the
library in /usr/lib/varn/ answers every 3-men ending exactly from the Gaviota
tablebases.")
set(CPACK_STRIP_FILES ON)

# One package from two components, installed with the packaging prefix /usr.
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${CMAKE_BINARY_DIR};${PROJECT_NAME};games;/"
    "${CMAKE_BINARY_DIR};${PROJECT_NAME};shared;/")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")

set(CPACK_DEBIAN_PACKAGE_NAME "varn")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# Shared-library dependencies as dpkg-shlibdeps finds them (libc6, libstdc++6, libgcc-s1
# and libgaviotatb1, which the bitbase library links); without that tool, the same list
# by name. The Gaviota tables themselves are data the library opens, which no linker
# sees: gaviotatb is named explicitly.
find_program(VARN_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(VARN_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "gaviotatb")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1, libgaviotatb1, gaviotatb")
endif()
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "polyglot, xboard")

include(CPack)
