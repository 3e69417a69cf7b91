# Installed, the game follows Debian's games: the program in <prefix>/games, its data in
# <prefix>/share/games/quendara, which the program finds from its own place; the desktop entry, icons,
# AppStream metainfo, man page and copyright in their freedesktop and FHS places. `cpack` (the `deb`
# target) makes two Debian packages of the same files, as Debian's games are packed: quendara, the
# program and what belongs to it, for one architecture, and quendara-data, the data every architecture
# shares.
include(GNUInstallDirs)

set(QUENDARA_INSTALL_GAMESDIR games)
set(QUENDARA_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/games/quendara)
# The application's id: the desktop entry's and the metainfo's name.
set(QUENDARA_APP_ID com.tarvelstudio.Quendara)

file(RELATIVE_PATH data_from_program /prefix/${QUENDARA_INSTALL_GAMESDIR} /prefix/${QUENDARA_INSTALL_DATADIR})
set_source_files_properties(src/tolm/platform/FileSystem.cpp PROPERTIES
    COMPILE_DEFINITIONS QUENDARA_DATA_FROM_PROGRAM="${data_from_program}")

# Installing and packaging take what the build made; they build nothing themselves, so that packaging
# the tested build never compiles the tests again.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

install(TARGETS quendara RUNTIME DESTINATION ${QUENDARA_INSTALL_GAMESDIR} COMPONENT program)
install(FILES ${PROJECT_BINARY_DIR}/main.pak ${PROJECT_BINARY_DIR}/config.xml ${PROJECT_BINARY_DIR}/vhwb.dat
        DESTINATION ${QUENDARA_INSTALL_DATADIR} COMPONENT data)
# The map names a crash report's addresses; the crash catcher finds it in the game's working folder, the
# data folder. It is written from this program's own symbols at each link, so it is no part of the data
# every architecture shares: it goes with the program.
install(FILES ${PROJECT_BINARY_DIR}/quendara.map DESTINATION ${QUENDARA_INSTALL_DATADIR} COMPONENT program)

# Debian keeps manual pages and changelogs compressed, without a time stamp in the gzip header.
function(quendara_gzip source output)
    add_custom_command(OUTPUT ${output}
        COMMAND gzip -9 -n -c ${source} > ${output}
        DEPENDS ${source}
        VERBATIM)
endfunction()
set(PACKAGING_STAGE ${PROJECT_BINARY_DIR}/packaging)
quendara_gzip(${PROJECT_SOURCE_DIR}/packaging/quendara.6 ${PACKAGING_STAGE}/quendara.6.gz)
quendara_gzip(${PROJECT_SOURCE_DIR}/debian/changelog ${PACKAGING_STAGE}/changelog.gz)
add_custom_target(quendara_packaging ALL DEPENDS ${PACKAGING_STAGE}/quendara.6.gz ${PACKAGING_STAGE}/changelog.gz)

# The program's package keeps what describes and starts the program, small as it is; the data's package
# the game's data alone.
install(FILES ${PACKAGING_STAGE}/quendara.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT program)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/${QUENDARA_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT program)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/${QUENDARA_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT program)
foreach(size 16 22 24 32 48 64 128 256)
    install(FILES ${PROJECT_BINARY_DIR}/data/icons/${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME quendara.png COMPONENT program)
endforeach()
# Each package carries its own copyright and changelog, as Debian asks of every package.
set(package_notes ${PROJECT_SOURCE_DIR}/debian/copyright ${PACKAGING_STAGE}/changelog.gz)
install(FILES ${package_notes} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quendara COMPONENT program)
install(FILES ${package_notes} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quendara-data COMPONENT data)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quendara)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Tarvel Studio <games@tarvelstudio.com>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL program data)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SOURCE quendara)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Each description's first line is its summary (cpack would put one summary before both).
file(READ ${PROJECT_SOURCE_DIR}/packaging/description.txt CPACK_DEBIAN_PROGRAM_DESCRIPTION)
file(READ ${PROJECT_SOURCE_DIR}/packaging/data-description.txt CPACK_DEBIAN_DATA_DESCRIPTION)

set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME quendara)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SHLIBDEPS ON)
# The program takes the data of its own version; the data needs nothing.
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_COMPONENT_PROGRAM_DEPENDS data)
# Loaded by name at run time, where dpkg-shlibdeps cannot see them: the OpenGL loader SDL opens, the
# unwinder of the crash report; and the fonts the system-font texts are drawn in.
set(CPACK_DEBIAN_PROGRAM_PACKAGE_DEPENDS "libgl1, libunwind8, fonts-dejavu-core")

set(CPACK_DEBIAN_DATA_PACKAGE_NAME quendara-data)
set(CPACK_DEBIAN_DATA_PACKAGE_ARCHITECTURE all)
include(CPack)

add_custom_target(deb
    COMMAND ${CMAKE_CPACK_COMMAND} --config ${PROJECT_BINARY_DIR}/CPackConfig.cmake -B ${PROJECT_BINARY_DIR}/package
    COMMENT "Packing the game into its Debian packages in ${PROJECT_BINARY_DIR}/package"
    VERBATIM)
add_dependencies(deb quendara quendara_data quendara_packaging)
