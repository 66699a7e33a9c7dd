# Plants one fault at a time into a copy of the names files and checks that
# plova-textgen refuses each with its message, and accepts the clean copy.
# cmake -DTEXTGEN=<plova-textgen> -DTEXTS=<texts dir> -DWORK=<scratch dir> -P NamesFileFaults.cmake
file(REMOVE_RECURSE ${WORK})
file(COPY ${TEXTS}/ DESTINATION ${WORK})
file(READ ${TEXTS}/main.ids clean)

function(run expect_ok line expected)
  file(WRITE ${WORK}/main.ids "${clean}${line}")
  execute_process(COMMAND ${TEXTGEN} ${WORK} ${WORK}/TextData.cpp ${WORK}/TextIds.h
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(expect_ok AND NOT rc EQUAL 0)
    message(FATAL_ERROR "refused \"${line}\": ${err}")
  elseif(NOT expect_ok AND (rc EQUAL 0 OR NOT err MATCHES "${expected}"))
    message(FATAL_ERROR "\"${line}\": rc ${rc}, \"${err}\", expected \"${expected}\"")
  endif()
endfunction()

run(TRUE "" "")
run(FALSE "887\tBeyondTheTable\n" "no text with id \"887\"")
run(FALSE "x7\tNoNumber\n" "no text with id \"x7\"")
run(FALSE "0\tOnAFreeSlot\n" "id 0 is a free slot")
run(FALSE "13\tConnectionErrorAsk\n" "name ConnectionErrorAsk repeats line")
run(FALSE "774\tSecondName\n" "id 774 is already named on line")
run(FALSE "13\tlowerCase\n" "is not a name")
run(TRUE "0\tSomeBlockFirst\n" "")
file(REMOVE_RECURSE ${WORK})
