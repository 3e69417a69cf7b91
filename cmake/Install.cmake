# Installed, the game follows Debian's games: the program in <prefix>/games, its data in
# <prefix>/share/games/quendara, which the program finds from its own place; the desktop entry, icons,
# AppStream metainfo, man page and copyright in their freedesktop and FHS places. `cpack` (the `deb`
# target) makes a Debian package of the same files.
include(GNUInstallDirs)

set(QUENDARA_INSTALL_GAMESDIR games)
set(QUENDARA_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/games/quendara)
set(QUENDARA_INSTALL_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/quendara)
# The application's id: the desktop entry's and the metainfo's name.
set(QUENDARA_APP_ID com.tarvelstudio.Quendara)

file(RELATIVE_PATH data_from_program /prefix/${QUENDARA_INSTALL_GAMESDIR} /prefix/${QUENDARA_INSTALL_DATADIR})
set_source_files_properties(src/tolm/platform/FileSystem.cpp PROPERTIES
    COMPILE_DEFINITIONS QUENDARA_DATA_FROM_PROGRAM="${data_from_program}")

# Installing and packaging take what the build made; they build nothing themselves, so that packaging
# the tested build never compiles the tests again.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

install(TARGETS quendara RUNTIME DESTINATION ${QUENDARA_INSTALL_GAMESDIR})
# The map names a crash report's addresses; the crash catcher finds it in the data folder, the game's
# working folder.
install(FILES ${PROJECT_BINARY_DIR}/main.pak ${PROJECT_BINARY_DIR}/config.xml ${PROJECT_BINARY_DIR}/vhwb.dat
              ${PROJECT_BINARY_DIR}/quendara.map
        DESTINATION ${QUENDARA_INSTALL_DATADIR})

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

install(FILES ${PACKAGING_STAGE}/quendara.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/${QUENDARA_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/${QUENDARA_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 22 24 32 48 64 128 256)
    install(FILES ${PROJECT_BINARY_DIR}/data/icons/${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME quendara.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/debian/copyright ${PACKAGING_STAGE}/changelog.gz
        DESTINATION ${QUENDARA_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quendara)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Tarvel Studio <games@tarvelstudio.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "casual chain-puzzle game with a town to build")
set(CPACK_PACKAGE_DESCRIPTION_FILE ${PROJECT_SOURCE_DIR}/packaging/description.txt)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded by name at run time, where dpkg-shlibdeps cannot see them: the OpenGL loader SDL opens, the
# unwinder of the crash report; and the fonts the system-font texts are drawn in.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, libunwind8, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

add_custom_target(deb
    COMMAND ${CMAKE_CPACK_COMMAND} --config ${PROJECT_BINARY_DIR}/CPackConfig.cmake -B ${PROJECT_BINARY_DIR}/package
    COMMENT "Packing the game into a Debian package in ${PROJECT_BINARY_DIR}/package"
    VERBATIM)
add_dependencies(deb quendara quendara_data quendara_packaging)
