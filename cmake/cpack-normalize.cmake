# Run by CPack after it wrote the packages (CPACK_POST_BUILD_SCRIPTS): makes
# every archive again, so that its bytes depend on nothing but the files it
# holds and the time of the last commit. CPack itself would record the time
# of the build, the builder's user and group, and the order in which the
# file system lists the files. Every member gets
#   - the time SOURCE_DATE_EPOCH (when not set: the last commit's, from git
#     in the source tree),
#   - the mode rw-r--r--, or rwxr-xr-x for directories and programs,
#   - owner and group 0 (root), or none at all (ZIP),
# and the members go in the order of their names:
#   .deb     dpkg-deb -R, then dpkg-deb --root-owner-group --build (which
#            takes SOURCE_DATE_EPOCH for its own members); md5sums sorted;
#            the maintainer scripts that CPack adds to run ldconfig are left
#            out where the package has the ldconfig trigger, which does that
#   .zip     unzip, then zip -X (no extra fields: no uid, gid or Unix times;
#            the DOS times in UTC)
#   .tar.gz  tar -x, then GNU tar --sort=name, gzip -9n (no name, no time)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoch $ENV{SOURCE_DATE_EPOCH})
else()
  execute_process(COMMAND git -C "${CPACK_QVRLANGW_SOURCE_DIR}" log -1 --format=%ct
    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc ERROR_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cpack-normalize: no SOURCE_DATE_EPOCH and no git history in ${CPACK_QVRLANGW_SOURCE_DIR}: "
                        "set SOURCE_DATE_EPOCH to the time the packages should carry")
  endif()
endif()
if(NOT epoch MATCHES "^[0-9]+$")
  message(FATAL_ERROR "cpack-normalize: SOURCE_DATE_EPOCH '${epoch}' is not a number of seconds")
endif()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "cpack-normalize: failed (${rc}): ${command}")
  endif()
endfunction()

# Times and modes of everything under `dir`.
function(normalize_tree dir)
  run(find ${dir} -exec touch -h -d @${epoch} {} +)
  run(chmod -R u+rwX,go=rX ${dir})
endfunction()

# The entries under `dir`, directories included, sorted by their bytes.
function(sorted_entries dir out)
  file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE ${dir} ${dir}/*)
  list(SORT entries)
  set(${out} "${entries}" PARENT_SCOPE)
endfunction()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  set(work ${package}.normalize)
  file(REMOVE_RECURSE ${work})
  file(MAKE_DIRECTORY ${work})
  if(package MATCHES "\\.deb$")
    run(dpkg-deb -R ${package} ${work}/root)
    set(control ${work}/root/DEBIAN)
    if(EXISTS ${control}/triggers)
      file(READ ${control}/triggers triggers)
      if(triggers MATCHES "activate-noawait ldconfig")
        foreach(script postinst postrm)
          if(EXISTS ${control}/${script})
            file(READ ${control}/${script} text)
            string(REGEX REPLACE "#![^\n]*|set -e|if \\[ \"\\$1\" = \"[a-z]+\" \\]; then|ldconfig|fi|[ \t\n]" "" rest "${text}")
            if(rest STREQUAL "")
              file(REMOVE ${control}/${script})
            endif()
          endif()
        endforeach()
      endif()
    endif()
    if(EXISTS ${control}/md5sums)
      file(STRINGS ${control}/md5sums sums)
      list(SORT sums)
      list(JOIN sums "\n" sums)
      file(WRITE ${control}/md5sums "${sums}\n")
    endif()
    normalize_tree(${work}/root)
    run(${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${epoch}
      dpkg-deb --root-owner-group -Zxz --threads-max=1 --build ${work}/root ${work}/out.deb)
    file(RENAME ${work}/out.deb ${package})
  elseif(package MATCHES "\\.zip$")
    run(unzip -q ${package} -d ${work}/root)
    normalize_tree(${work}/root)
    sorted_entries(${work}/root entries)
    list(JOIN entries "\n" list)
    file(WRITE ${work}/list "${list}\n")
    run(${CMAKE_COMMAND} -E chdir ${work}/root ${CMAKE_COMMAND} -E env TZ=UTC
      zip -X -9 -q ${work}/out.zip -@ INPUT_FILE ${work}/list)
    file(RENAME ${work}/out.zip ${package})
  elseif(package MATCHES "\\.tar\\.gz$")
    file(MAKE_DIRECTORY ${work}/root)
    run(tar -xzf ${package} -C ${work}/root)
    normalize_tree(${work}/root)
    file(GLOB top RELATIVE ${work}/root ${work}/root/*)
    list(SORT top)
    execute_process(
      COMMAND tar --sort=name --format=gnu --owner=0 --group=0 --numeric-owner --mtime=@${epoch}
        -C ${work}/root -cf - ${top}
      COMMAND gzip -9n
      OUTPUT_FILE ${work}/out.tar.gz RESULTS_VARIABLE results)
    if(NOT results STREQUAL "0;0")
      message(FATAL_ERROR "cpack-normalize: tar | gzip of ${package} failed (${results})")
    endif()
    file(RENAME ${work}/out.tar.gz ${package})
  else()
    message(FATAL_ERROR "cpack-normalize: no rule for ${package}")
  endif()
  file(REMOVE_RECURSE ${work})
  message(STATUS "cpack-normalize: ${package}")
endforeach()
