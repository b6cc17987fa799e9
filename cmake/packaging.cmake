# The Debian package: `cpack -G DEB` in the build folder makes talvero_VERSION_ARCH.deb from what
# `cmake --install` puts in place (cmake/install.cmake). Its dependencies are the packages of the
# shared libraries the programs link, as dpkg-shlibdeps finds them (Qt's platform and SVG
# plugins come with the libraries they belong to, libqt6gui6 and libqt6svg6, on Debian 12), and
# SDL's, which the keypad loads itself.
# scripts/check-package.sh installs it, runs it, checks it with lintian and removes it.
set(CPACK_PACKAGE_NAME talvero)
set(CPACK_PACKAGE_VENDOR Ostrevan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keypad for pan/tilt/zoom cameras")
# The synopsis is the summary above; this is the text under it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Talvero is a small, always-on-top keypad that drives pan/tilt/zoom cameras:
CCTV domes that speak Pelco-D or Pelco-P, and broadcast, church and
conference cameras that speak VISCA, over a serial line, UDP, VISCA over IP
or TCP, from the mouse, the keyboard, a gamepad or its HTTP and WebSocket
API. talvero-cli builds, sends, reads and decodes frames; talvero-camera
makes virtual cameras to try it all without hardware; talvero-site owns a
site's cameras without a window, for desks that drive them over MQTT.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER
    "Talvero maintainers <maintainers@users.noreply.c-seed-fe34f279.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, not linked, so dpkg-shlibdeps does not see them: SDL when the gamepads
# start, and libsecret, through which QtKeychain reaches the desktop's secret store for the
# cameras' passwords.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-2.0-0 (>= 2.0.12), libsecret-1-0")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# As Debian's own packages: stripped programs, and every file and folder root's, readable by all.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_GENERATOR DEB)
include(CPack)
