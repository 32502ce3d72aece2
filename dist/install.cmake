# What `cmake --install` puts where (GNU directories) and the Debian package
# that `cpack -G DEB` makes of it. Included at the end of the top CMakeLists.txt.

# The icon, drawn from the sample tiles at every size a desktop asks for (the
# small ones pixel for pixel, tools/make_icons.cpp).
set(GRIDLOOM_ICON_SIZES 16 24 32 48 64 128 256)
target_link_libraries(make_icons PRIVATE gridloom_convert)
set(icon_files)
foreach(size ${GRIDLOOM_ICON_SIZES})
  list(APPEND icon_files ${CMAKE_BINARY_DIR}/icons/gridloom-${size}.png)
endforeach()
add_custom_command(OUTPUT ${icon_files}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons
  COMMAND make_icons ${CMAKE_SOURCE_DIR}/data ${CMAKE_BINARY_DIR}/icons
  DEPENDS make_icons ${CMAKE_SOURCE_DIR}/data/sample.tl ${CMAKE_SOURCE_DIR}/data/default.pl
  COMMENT "Drawing the icon from the sample tiles")
add_custom_target(icons ALL DEPENDS ${icon_files})

# The man pages carry the version of project(); installed compressed, as
# Debian keeps them (gzip -n: no name or time inside, the same bytes each build).
set(man_files)
foreach(page gridloom.1 gridloom-convert.1)
  configure_file(dist/${page}.in ${CMAKE_BINARY_DIR}/man/${page} @ONLY)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/${page}.gz
    COMMAND gzip -9nc ${CMAKE_BINARY_DIR}/man/${page} > ${CMAKE_BINARY_DIR}/man/${page}.gz
    DEPENDS ${CMAKE_BINARY_DIR}/man/${page})
  list(APPEND man_files ${CMAKE_BINARY_DIR}/man/${page}.gz)
endforeach()
add_custom_target(man_pages ALL DEPENDS ${man_files})

# The install builds what it installs and is missing (after `./run`, which
# builds the two programs only: the icons and the man pages), before it copies
# anything; a build that fails ends the install with nothing copied.
install(CODE "
  set(missing)
  foreach(f \"$<TARGET_FILE:gridloom>\" \"$<TARGET_FILE:gridloom-convert>\" ${icon_files} ${man_files})
    if(NOT EXISTS \"\${f}\")
      list(APPEND missing \"\${f}\")
    endif()
  endforeach()
  if(missing)
    message(STATUS \"Building what the install needs: the programs, the icons and the man pages\")
    execute_process(COMMAND \"${CMAKE_COMMAND}\" --build \"${CMAKE_BINARY_DIR}\"
                      --target gridloom gridloom-convert icons man_pages
                    RESULT_VARIABLE built OUTPUT_VARIABLE log ERROR_VARIABLE log)
    if(NOT built EQUAL 0)
      message(FATAL_ERROR \"\${log}\\nThe build of what the install needs failed: nothing was installed.\")
    endif()
  endif()")
install(TARGETS gridloom gridloom-convert RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES data/default.pl data/sample.tl data/sample.mp
        DESTINATION ${CMAKE_INSTALL_DATADIR}/gridloom)
install(FILES dist/gridloom.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES dist/gridloom-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME gridloom.xml)
foreach(size ${GRIDLOOM_ICON_SIZES})
  install(FILES ${CMAKE_BINARY_DIR}/icons/gridloom-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME gridloom.png)
endforeach()
install(FILES ${man_files} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The Debian package: gridloom_<version>_<arch>.deb, its dependencies the library
# packages dpkg-shlibdeps finds for the two programs. The desktop's menu, MIME
# and icon caches are brought up to date by those packages' own dpkg triggers,
# so the package needs no scripts and leaves nothing behind when purged.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME gridloom)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tile map editor for 2D games")
set(CPACK_PACKAGE_DESCRIPTION
    "Draw 256-colour tiles, paint them onto maps of up to 192 x 192 cells in ten planes,\nattach game data to each cell. gridloom-convert exports maps to Tiled TMX/TMJ,\nCSV and PNG, and cuts PNG sheets into tile sets.")
set(CPACK_PACKAGE_CONTACT "Gridloom developers <gridloom@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)

if(GRIDLOOM_TESTS)
  # The installed program in a temporary prefix, under Xvfb (tests/install).
  add_test(NAME install.prefix
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/install_test.sh ${CMAKE_BINARY_DIR}
      ${CMAKE_SOURCE_DIR})
  set_tests_properties(install.prefix PROPERTIES TIMEOUT 180 RESOURCE_LOCK build_install_files)
  # The install after `./run`: with the icons and man pages not built yet, it
  # builds them; with a build that fails, it copies nothing.
  add_test(NAME install.after_run
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/install_after_run_test.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(install.after_run PROPERTIES TIMEOUT 180 RESOURCE_LOCK build_install_files)
  # The desktop's types of the editor's files, *.pl shared with Perl.
  add_test(NAME install.mime
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/mime_test.sh ${CMAKE_SOURCE_DIR})
  set_tests_properties(install.mime PROPERTIES SKIP_RETURN_CODE 77)
  # The small icons drawn for their size.
  add_test(NAME install.icons
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/icons_test.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(install.icons PROPERTIES RESOURCE_LOCK build_install_files)
  # README and gridloom(1) name the keys no help page names.
  add_test(NAME docs.keys
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/docs_keys_test.sh ${CMAKE_BINARY_DIR}
      ${CMAKE_SOURCE_DIR})
endif()
if(GRIDLOOM_TESTS AND NOT GRIDLOOM_SANITIZE)
  # The Debian package installed on this machine and purged again: root on
  # Debian only, skipped elsewhere (and not made of the sanitizer build).
  add_test(NAME install.deb
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/deb_test.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(install.deb PROPERTIES TIMEOUT 600 SKIP_RETURN_CODE 77
                       RESOURCE_LOCK "dpkg;build_install_files")
endif()
