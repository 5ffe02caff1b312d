# cpack -G DEB in the build tree: quillmere_VERSION_ARCH.deb with everything `cmake --install`
# puts under /usr, the manual pages, the AppStream metainfo and Debian's copyright and changelog.
# The package's dependencies come from the binaries (dpkg-shlibdeps).
set(quillmere_package_dir ${CMAKE_BINARY_DIR}/package)

# Manual pages and the changelog are installed compressed, as Debian wants them.
set(quillmere_package_gz)
foreach(source Quillmere.1 quillmere-cli.1 changelog)
    configure_file(${CMAKE_SOURCE_DIR}/tools/install/${source} ${quillmere_package_dir}/${source}
                   @ONLY)
    add_custom_command(OUTPUT ${quillmere_package_dir}/${source}.gz
        COMMAND gzip -9nfk ${source}
        WORKING_DIRECTORY ${quillmere_package_dir}
        DEPENDS ${quillmere_package_dir}/${source}
        VERBATIM)
    list(APPEND quillmere_package_gz ${quillmere_package_dir}/${source}.gz)
endforeach()
add_custom_target(quillmere_package_files ALL DEPENDS ${quillmere_package_gz})

configure_file(${CMAKE_SOURCE_DIR}/tools/install/io.github.quillmere.Quillmere.metainfo.xml
               ${quillmere_package_dir}/io.github.quillmere.Quillmere.metainfo.xml @ONLY)
install(FILES ${quillmere_package_dir}/io.github.quillmere.Quillmere.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${quillmere_package_dir}/Quillmere.1.gz ${quillmere_package_dir}/quillmere-cli.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/tools/install/copyright ${quillmere_package_dir}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quillmere)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillmere)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Quillmere developers")
set(CPACK_PACKAGE_CONTACT "The Quillmere developers <quillmere@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reader for long forum threads, followed and read offline")
set(CPACK_PACKAGE_DESCRIPTION [=[
Quillmere follows the long discussion threads of web forums. Its fetch
server downloads every page of a followed thread into a file of its own
and refreshes the thread every five minutes; the reader shows it screen
by screen with filters, unread counts, search and exports to TXT, HTML,
EPUB and pictures. Besides the forum's own threads it reads threads of
Discuz! X, XenForo 2, phpBB 3 and Discourse forums. quillmere-cli reads
the same home from a terminal.]=])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://quillmere.github.io/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DIRECTORY ${quillmere_package_dir})
include(CPack)
