# SPDX-License-Identifier: GPL-3.0-or-later
# What `cmake --install` puts in place, and the Debian packages CPack builds from it
# (`cpack -G DEB` in the build tree): quarne, the station, and quarne-sdr, the SDR
# plug-in with the radio libraries only it needs, each from its install component.

include(GNUInstallDirs)
# 0755 whatever the umask of whoever builds the package.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Everything is the station's but what says otherwise.
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME station)
set(QUARNE_SYSTEMD_UNIT_DIR lib/systemd/system CACHE STRING "Folder of the systemd unit, under the prefix")
set(QUARNE_PACKAGE_MAINTAINER "QUARNE developers <dev@quarne.invalid>" CACHE STRING
    "The Debian package's maintainer, name <address>")

# The SDR plug-in's folder: the private one of the machine's multiarch library folder,
# as Debian has it (and where no ldconfig looks).
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(plugin_dir lib/${CMAKE_LIBRARY_ARCHITECTURE}/quarne)
else()
  set(plugin_dir ${CMAKE_INSTALL_LIBDIR}/quarne)
endif()
set(QUARNE_PLUGIN_DIR ${plugin_dir} CACHE STRING "Folder of the SDR plug-in, under the prefix")
# The install's folders, for the program to find its README and its plug-in where it runs.
configure_file(${CMAKE_CURRENT_LIST_DIR}/install_paths.h.in ${CMAKE_BINARY_DIR}/generated/install_paths.h @ONLY)

find_program(QUARNE_GZIP gzip REQUIRED)
find_program(QUARNE_RSVG_CONVERT rsvg-convert REQUIRED)

# The manual page and the changelog gzipped as Debian ships them; -n keeps name and
# time out, so every build of them is the same. The launcher's page is the station's.
set(manual ${CMAKE_BINARY_DIR}/generated/man1)
add_custom_command(
  OUTPUT ${manual}/quarne.1.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${manual}
  COMMAND sh -c "'${QUARNE_GZIP}' -9n < '${CMAKE_SOURCE_DIR}/docs/quarne.1' > '${manual}/quarne.1.gz'"
  COMMAND ${CMAKE_COMMAND} -E create_symlink quarne.1.gz ${manual}/quarne-station.1.gz
  DEPENDS docs/quarne.1
  COMMENT "Compressing the manual page"
  VERBATIM)
set(changelog ${CMAKE_BINARY_DIR}/generated/changelog.gz)
add_custom_command(
  OUTPUT ${changelog}
  COMMAND sh -c "'${QUARNE_GZIP}' -9n < '${CMAKE_SOURCE_DIR}/packaging/changelog' > '${changelog}'"
  DEPENDS packaging/changelog
  COMMENT "Compressing the changelog"
  VERBATIM)

# The icon's PNG sizes, rendered from its SVG.
set(icons ${CMAKE_BINARY_DIR}/generated/icons)
set(icon_sizes 48 128)
set(icon_files "")
foreach(size IN LISTS icon_sizes)
  add_custom_command(
    OUTPUT ${icons}/${size}x${size}/quarne.png
    COMMAND ${CMAKE_COMMAND} -E make_directory ${icons}/${size}x${size}
    COMMAND ${QUARNE_RSVG_CONVERT} --width ${size} --height ${size}
            --output ${icons}/${size}x${size}/quarne.png ${CMAKE_SOURCE_DIR}/packaging/icons/quarne.svg
    DEPENDS packaging/icons/quarne.svg
    COMMENT "Rendering the ${size}x${size} icon"
    VERBATIM)
  list(APPEND icon_files ${icons}/${size}x${size}/quarne.png)
endforeach()
add_custom_target(quarne_installed_files ALL DEPENDS ${manual}/quarne.1.gz ${changelog} ${icon_files})

# Every symbol bound at start, so that the relocations can all be read-only.
target_link_options(quarne PRIVATE LINKER:-z,relro LINKER:-z,now)
install(TARGETS quarne RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS packaging/quarne-station DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${manual}/quarne.1.gz ${manual}/quarne-station.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES packaging/quarne.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/icons/quarne.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size IN LISTS icon_sizes)
  install(FILES ${icons}/${size}x${size}/quarne.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
# The unit starts the program where this install puts it: the prefix is known only when
# the install runs (`--prefix`, or CPack's /usr under its DESTDIR).
set(unit_in ${CMAKE_SOURCE_DIR}/packaging/systemd/quarne@.service.in)
set(unit ${CMAKE_BINARY_DIR}/generated/install/quarne@.service)
install(CODE "
  set(CMAKE_INSTALL_FULL_BINDIR [[${CMAKE_INSTALL_BINDIR}]])
  cmake_path(ABSOLUTE_PATH CMAKE_INSTALL_FULL_BINDIR BASE_DIRECTORY \"\${CMAKE_INSTALL_PREFIX}\"
             NORMALIZE)
  configure_file([[${unit_in}]] [[${unit}]] @ONLY)")
install(FILES ${unit} DESTINATION ${QUARNE_SYSTEMD_UNIT_DIR})
install(FILES README.md packaging/copyright ${changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The picture the README shows, where its link finds it.
install(FILES docs/main-screen.png docs/colorgramme-simulated-month.png docs/status-page.png DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
# The SDR plug-in where the program looks for it (machine/readme_location), with its
# package's own copyright and changelog.
install(TARGETS quarne_sdr_plugin LIBRARY DESTINATION ${QUARNE_PLUGIN_DIR} COMPONENT sdr)
install(FILES packaging/copyright ${changelog} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/quarne-sdr COMPONENT sdr)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quarne)
set(CPACK_PACKAGE_VENDOR "QUARNE developers")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUARNE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# One package for each component: quarne_VERSION_ARCH.deb and quarne-sdr_VERSION_ARCH.deb.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL station sdr)
set(CPACK_DEBIAN_STATION_PACKAGE_NAME quarne)
set(CPACK_DEBIAN_SDR_PACKAGE_NAME quarne-sdr)
# The plug-in's table is checked against the program's: only the same version's will do.
set(CPACK_DEBIAN_SDR_PACKAGE_DEPENDS "quarne (= ${PROJECT_VERSION})")
# CPack would name the build machine's architecture; a cross build names its target's.
if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
endif()
# A radio is opened through its SoapySDR module, and scripts/record-iq.py needs the
# Python bindings: an observer installs the ones the hardware needs.
set(CPACK_DEBIAN_STATION_PACKAGE_SUGGESTS "quarne-sdr")
set(CPACK_DEBIAN_SDR_PACKAGE_SUGGESTS "soapysdr-module-all, python3-soapysdr")
# The long part's lines within 80 columns, as lintian wants; CPack writes the empty one as " .".
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "radio meteor observing station
QUARNE listens to a receiver tuned to a distant transmitter and counts the
meteor echoes it hears, through a small interface box on a serial port, the
sound card, or a software-defined radio read through SoapySDR. It keeps the
count of every hour in one text file per day, draws the day as a 24-bar chart,
records raw samples on request, and rebuilds the monthly report in the RMOB
bulletin layout at every change of hour. With a station record it also writes
the RMOB network's upload file and colorgramme, and uploads them by FTP.

It runs in a window, from the desktop menu, or unattended as a systemd service.
Input from a software-defined radio or an IQ recording needs quarne-sdr.")
set(CPACK_DEBIAN_STATION_DESCRIPTION "${CPACK_DEBIAN_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_SDR_DESCRIPTION "radio meteor observing station: SDR input
The plug-in that lets QUARNE read a software-defined radio through SoapySDR
(--com N=sdr:...) or replay an IQ recording (--com N=iq:FILE), with the
receiver made in software. The station loads it when such a source is asked
for; without it, the serial box, the sound card and WAV replays work alone.")
include(CPack)
