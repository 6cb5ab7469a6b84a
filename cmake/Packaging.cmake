# The Debian package: `cpack -G DEB` in a build directory. Everything that is
# installed goes into the one package, so a second program's install rules
# need nothing here. Library dependencies come from dpkg-shlibdeps; the
# encoder is run, never linked, so it is named by hand.
set(CPACK_PACKAGE_NAME clipwright)
set(CPACK_PACKAGE_VENDOR "Tolvane")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Video and sound converter for Apple's players, driving FFmpeg")
set(CPACK_PACKAGE_DESCRIPTION
    "Tolvane Clipwright turns video files into files that Apple's players play
(MP4 and M4V with H.264 and AAC, MP4 and MOV with MPEG-4 and AAC) and extracts
sound tracks to MP3, AAC, WAV or AIFF. It runs the FFmpeg encoder for every
ticked file of its list, shows the progress and keeps an error log. The
interface speaks English and Polish.")
set(CPACK_PACKAGE_HOMEPAGE_URL ${PROJECT_HOMEPAGE_URL})
set(CPACK_PACKAGE_CONTACT "Tolvane <clipwright@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The shared libraries (Qt, SQLite) are found by dpkg-shlibdeps; named here as
# well, the record of finished conversions keeps its library whatever that finds.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "ffmpeg, libsqlite3-0")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-user-dirs")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

set(CPACK_GENERATOR DEB)
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "BRIEF-READ-FIRST\\\\.md")
include(CPack)
