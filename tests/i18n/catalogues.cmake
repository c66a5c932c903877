# Every catalogue passes msgfmt --check, has no untranslated or fuzzy entry, and holds every
# text the sources mark for translation.
find_program(MSGATTRIB msgattrib)
find_program(MSGCMP msgcmp)
file(GLOB po_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/po/*.po)
foreach(po ${po_files})
  get_filename_component(lang ${po} NAME_WE)
  add_test(NAME Catalogues.${lang}IsCompleteAndChecks
    COMMAND ${CMAKE_COMMAND} -DPO=${po} -DMSGFMT=${MSGFMT} -DMSGATTRIB=${MSGATTRIB}
            -DMSGCMP=${MSGCMP} -DXGETTEXT=${XGETTEXT} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
            -DWORK=${CMAKE_CURRENT_BINARY_DIR}/catalogue_${lang}
            "-DSOURCES=${DEDALE_MARKED_SOURCES}" "-DXGETTEXT_ARGS=${DEDALE_XGETTEXT_ARGS}"
            -P ${CMAKE_SOURCE_DIR}/cmake/check_catalogue.cmake)
endforeach()
