# What `cmake --install` puts where a Linux desktop looks for it: the programs with a man page
# each, the keypad's desktop entry, icon and AppStream metainfo, and the package's documents.
# The Debian package (cmake/packaging.cmake) is made from the same.

# The id the desktop and software centres know the keypad by: its desktop entry is
# com.ostrevan.Talvero.desktop and its metainfo com.ostrevan.Talvero.metainfo.xml.
set(TALVERO_APP_ID com.ostrevan.Talvero)
# Debian keeps a package's documents under its own name.
set(TALVERO_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/talvero)

# Installs a program and a man page made from its --help at build time, so that the two never
# differ. A program the package ships is one line of this (below).
#   talvero_install_program(TARGET "WHAT IT IS" [SYSTEMD_UNIT FILE])
function(talvero_install_program target summary)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "SYSTEMD_UNIT" "")
    install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${PROJECT_BINARY_DIR}/man/${target}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    if(arg_SYSTEMD_UNIT)
        install(FILES ${arg_SYSTEMD_UNIT} DESTINATION lib/systemd/system)
    endif()
    set_property(GLOBAL APPEND PROPERTY TALVERO_PROGRAMS ${target})
    set_property(GLOBAL PROPERTY TALVERO_SUMMARY_${target} "${summary}")
endfunction()

# Once every program is known, each page names the others.
function(talvero_add_man_pages)
    get_property(programs GLOBAL PROPERTY TALVERO_PROGRAMS)
    set(pages "")
    foreach(target IN LISTS programs)
        get_property(summary GLOBAL PROPERTY TALVERO_SUMMARY_${target})
        set(others ${programs})
        list(REMOVE_ITEM others ${target})
        set(page ${PROJECT_BINARY_DIR}/man/${target}.1)
        add_custom_command(
            OUTPUT ${page}.gz
            COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}> -DNAME=${target}
                    "-DSUMMARY=${summary}" "-DOTHERS=${others}" -DVERSION=${PROJECT_VERSION}
                    -DPAGE=${page} -P ${PROJECT_SOURCE_DIR}/cmake/man_page.cmake
            # -n: no name or time in the header, so that the same page gives the same bytes.
            COMMAND gzip -9nf ${page}
            DEPENDS ${target} ${PROJECT_SOURCE_DIR}/cmake/man_page.cmake
            COMMENT "Man page of ${target} from its --help"
            VERBATIM)
        list(APPEND pages ${page}.gz)
    endforeach()
    add_custom_target(man_pages ALL DEPENDS ${pages})
endfunction()
cmake_language(DEFER CALL talvero_add_man_pages)

talvero_install_program(talvero "keypad for pan/tilt/zoom cameras")
talvero_install_program(talvero-cli "build, send, read and decode camera frames")
talvero_install_program(talvero-camera "virtual pan/tilt/zoom cameras")
talvero_install_program(talvero-site "the headless owner of a site's cameras, driven by desks over MQTT")

install(FILES ${PROJECT_SOURCE_DIR}/resources/talvero.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications RENAME ${TALVERO_APP_ID}.desktop)
install(FILES ${PROJECT_SOURCE_DIR}/resources/${TALVERO_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/camera.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME talvero.svg)
install(FILES ${PROJECT_SOURCE_DIR}/resources/copyright DESTINATION ${TALVERO_DOC_DIR})
# Debian keeps a package's changelog compressed.
set(changelog ${PROJECT_BINARY_DIR}/changelog.gz)
add_custom_command(
    OUTPUT ${changelog}
    COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/resources/changelog > ${changelog}
    DEPENDS ${PROJECT_SOURCE_DIR}/resources/changelog)
add_custom_target(changelog ALL DEPENDS ${changelog})
install(FILES ${changelog} DESTINATION ${TALVERO_DOC_DIR})
