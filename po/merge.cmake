# Merges the template into each catalogue, keeping the translations already there.
separate_arguments(list UNIX_COMMAND "${CATALOGUES}")
foreach(po ${list})
  execute_process(COMMAND ${MSGMERGE} --quiet --update --backup=none --no-wrap ${po} ${POT}
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
