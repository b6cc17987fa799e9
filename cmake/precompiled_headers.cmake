# Precompiled headers: Qt's and the standard library's headers are half of what a file costs to
# compile here, and every file parses much the same ones. They are precompiled once per group of
# targets that link the same Qt modules, and every target of the project that links Qt reuses its
# group's, so a new target needs nothing.
#
# The core's group holds no GUI header, so the core still cannot see one. A header a file uses but
# does not include is not caught by a build with these; clang-tidy parses every file without them
# (scripts/check-tidy.sh), and fails on it.
option(TALVERO_PRECOMPILE "Precompile Qt's and the standard library's headers" ON)

# The headers precompiled for a target that links each Qt module (the standard library's with
# Core); a group's are those of its modules.
set(TALVERO_PCH_Core
    <algorithm> <array> <chrono> <cstdint> <functional> <map> <memory> <optional> <span>
    <utility> <vector>
    <QByteArray> <QCoreApplication> <QDir> <QElapsedTimer> <QFile> <QFileInfo> <QObject>
    <QSettings> <QString> <QStringList> <QTemporaryDir> <QTextStream> <QTimer>)
set(TALVERO_PCH_Network <QHostAddress> <QUdpSocket>)
set(TALVERO_PCH_SerialPort <QSerialPort>)
set(TALVERO_PCH_Gui <QPainter> <QWindow>)
set(TALVERO_PCH_Widgets
    <QApplication> <QCheckBox> <QComboBox> <QLabel> <QLineEdit> <QMessageBox> <QPushButton>
    <QWidget>)
set(TALVERO_PCH_Test <QSignalSpy> <QTest>)

# The Qt modules `target` links, directly or through the libraries it links, sorted: Core, Gui...
function(talvero_qt_modules target result)
    set(seen "")
    set(queue ${target})
    set(modules "")
    while(queue)
        list(POP_FRONT queue current)
        if(current IN_LIST seen OR NOT TARGET ${current})
            continue()
        endif()
        list(APPEND seen ${current})
        if(current MATCHES "^Qt6::(.+)$")
            list(APPEND modules ${CMAKE_MATCH_1})
        endif()
        get_target_property(imported ${current} IMPORTED)
        get_target_property(type ${current} TYPE)
        set(links "")
        if(NOT imported AND NOT type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(links ${current} LINK_LIBRARIES)
        endif()
        get_target_property(interface_links ${current} INTERFACE_LINK_LIBRARIES)
        foreach(link IN LISTS links interface_links)
            # Targets linked from another folder are recorded as "::@(folder)" with their name.
            string(REGEX REPLACE "^::@\\([^)]*\\);?" "" link "${link}")
            if(link AND NOT link MATCHES "NOTFOUND$" AND NOT link MATCHES "^\\$<")
                list(APPEND queue ${link})
            endif()
        endforeach()
    endwhile()
    list(SORT modules)
    set(${result} ${modules} PARENT_SCOPE)
endfunction()

# Every target under `folder` (and its subfolders) that links Qt, appended to `result` as
# "group|target": targets of one group compile with the same Qt module macros (QT_WIDGETS_LIB...),
# and, with Qt Test, in the same folder, whose paths Qt Test's macros carry. A precompiled header
# serves only files compiled with the macros it was made with.
function(talvero_precompile_candidates folder result)
    set(found ${${result}})
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY)$")
            continue()
        endif()
        talvero_qt_modules(${target} modules)
        if(NOT "Core" IN_LIST modules)
            continue()
        endif()
        string(JOIN "_" group ${modules})
        if("Test" IN_LIST modules)
            string(MD5 folder_id "${folder}")
            string(SUBSTRING ${folder_id} 0 8 folder_id)
            string(APPEND group "_${folder_id}")
        endif()
        list(APPEND found "${group}|${target}")
    endforeach()
    get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    foreach(subfolder IN LISTS subfolders)
        talvero_precompile_candidates(${subfolder} found)
    endforeach()
    set(${result} ${found} PARENT_SCOPE)
endfunction()

# Each group of two or more targets precompiles its headers once, in a target of its own
# definitions (one with macros of its own would pass them on), and the others reuse them.
function(talvero_precompile_targets folder)
    if(NOT TALVERO_PRECOMPILE)
        return()
    endif()
    set(candidates "")
    talvero_precompile_candidates(${folder} candidates)
    set(groups "")
    foreach(candidate IN LISTS candidates)
        string(REPLACE "|" ";" parts "${candidate}")
        list(GET parts 0 group)
        list(GET parts 1 target)
        list(APPEND groups ${group})
        list(APPEND members_${group} ${target})
    endforeach()
    list(REMOVE_DUPLICATES groups)
    foreach(group IN LISTS groups)
        set(owner "")
        foreach(target IN LISTS members_${group})
            get_target_property(definitions ${target} COMPILE_DEFINITIONS)
            if(NOT definitions)
                set(owner ${target})
                break()
            endif()
        endforeach()
        list(LENGTH members_${group} count)
        if(NOT owner OR count LESS 2)
            continue()
        endif()
        talvero_qt_modules(${owner} modules)
        set(headers "")
        foreach(module IN LISTS modules)
            list(APPEND headers ${TALVERO_PCH_${module}})
        endforeach()
        target_precompile_headers(${owner} PRIVATE ${headers})
        foreach(target IN LISTS members_${group})
            if(NOT target STREQUAL owner)
                target_precompile_headers(${target} REUSE_FROM ${owner})
            endif()
            # A program's classes are in its own files, which include their moc output, so its
            # mocs_compilation.cpp is empty: loading the precompiled headers for it cost half a
            # second a program.
            get_target_property(type ${target} TYPE)
            get_target_property(binary_dir ${target} BINARY_DIR)
            if(type STREQUAL "EXECUTABLE")
                set_source_files_properties(
                    ${binary_dir}/${target}_autogen/mocs_compilation.cpp TARGET_DIRECTORY ${target}
                    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
            endif()
        endforeach()
    endforeach()
endfunction()
