# cmake -DLIBRARY=path -P CheckExports.cmake: fails unless the library's dynamic symbol table
# defines exactly the five entry points of an in-process server. Local entries of that table
# (nm's lower-case types other than the global u, v and w), which the version script made
# local, bind to nothing outside the library.
execute_process(COMMAND nm -D --defined-only "${LIBRARY}" OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${symbols}")
set(names)
foreach(line IN LISTS lines)
  if(NOT line MATCHES " [A-Zuvw] [^ ]+$")
    continue()
  endif()
  string(REGEX REPLACE "^.* " "" name "${line}")
  list(APPEND names "${name}")
endforeach()
list(SORT names)
set(expected DllCanUnloadNow DllGetClassObject DllMain DllRegisterServer DllUnregisterServer)
if(NOT names STREQUAL expected)
  message(FATAL_ERROR "exports of ${LIBRARY}: ${names}; expected ${expected}")
endif()
