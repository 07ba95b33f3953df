# Builds the Debian package from the build tree and checks what it carries: the program, the
# launcher entry, the icons, the manual page, the metadata, the copyright and changelog, and
# dependencies worked out from the binary's libraries.
set(out ${BUILD_DIR}/package-check)
file(REMOVE_RECURSE ${out})
execute_process(COMMAND cpack --config ${BUILD_DIR}/CPackConfig.cmake -B ${out} RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cpack failed")
endif()
file(GLOB debs ${out}/nimbrel_*.deb)
list(LENGTH debs count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one nimbrel_<version>_<arch>.deb, found: ${debs}")
endif()
execute_process(COMMAND dpkg-deb -c ${debs} OUTPUT_VARIABLE contents)
foreach(path ./usr/bin/nimbrel ./usr/share/applications/dev.nimbrel.Nimbrel.desktop
             ./usr/share/icons/hicolor/scalable/apps/dev.nimbrel.Nimbrel.svg
             ./usr/share/icons/hicolor/48x48/apps/dev.nimbrel.Nimbrel.png
             ./usr/share/icons/hicolor/256x256/apps/dev.nimbrel.Nimbrel.png
             ./usr/share/man/man1/nimbrel.1.gz ./usr/share/metainfo/dev.nimbrel.Nimbrel.metainfo.xml
             ./usr/share/doc/nimbrel/copyright ./usr/share/doc/nimbrel/changelog.gz)
  string(FIND "${contents}" " ${path}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "not in the package: ${path}")
  endif()
endforeach()
execute_process(COMMAND dpkg-deb -f ${debs} Depends OUTPUT_VARIABLE depends)
foreach(library libqt6core6 libqt6widgets6 libqt6svg6 libqt6keychain1 libqcoro6core0 libssl3)
  string(FIND "${depends}" "${library}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "Depends lacks ${library}: ${depends}")
  endif()
endforeach()
# The manual lists the program's own options.
execute_process(COMMAND sh -c "dpkg-deb --fsys-tarfile '${debs}' | tar -xO ./usr/share/man/man1/nimbrel.1.gz | gzip -dc"
  OUTPUT_VARIABLE manual)
foreach(option snapshot export list output demo select preset range last tz credentials timeout quiet size version)
  string(FIND "${manual}" "\\-\\-${option}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the manual page lacks --${option}")
  endif()
endforeach()
# And what each exit status means.
foreach(status 0 1 2 3 4 5)
  string(FIND "${manual}" ".SH EXIT STATUS" section)
  string(FIND "${manual}" "\\fB${status}\\fR" at)
  if(section EQUAL -1 OR at LESS section)
    message(FATAL_ERROR "the manual page does not say what exit status ${status} means")
  endif()
endforeach()
file(REMOVE_RECURSE ${out})
