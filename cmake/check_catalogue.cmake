# One catalogue checked: msgfmt --check, no untranslated or fuzzy entry, and no text marked in
# the sources that it lacks.
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${MSGFMT} --check --statistics -o ${WORK}/check.mo ${PO}
  RESULT_VARIABLE status ERROR_VARIABLE statistics)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "msgfmt --check refuses ${PO}:\n${statistics}")
endif()
foreach(kind untranslated only-fuzzy)
  execute_process(COMMAND ${MSGATTRIB} --${kind} --no-obsolete ${PO}
    OUTPUT_VARIABLE entries RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT entries STREQUAL "")
    message(FATAL_ERROR "${PO} has ${kind} entries:\n${entries}")
  endif()
endforeach()
execute_process(COMMAND ${XGETTEXT} ${XGETTEXT_ARGS} -o ${WORK}/marked.pot ${SOURCES}
  WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "xgettext failed:\n${errors}")
endif()
execute_process(COMMAND ${MSGCMP} ${PO} ${WORK}/marked.pot
  RESULT_VARIABLE status ERROR_VARIABLE missing)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PO} lacks texts the sources mark (make update-po):\n${missing}")
endif()
message(STATUS "${statistics}")
