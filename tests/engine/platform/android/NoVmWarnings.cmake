# Runs the JNI test binary whole, all tests in one VM under -Xcheck:jni, and fails on any warning
# line in what the process printed (beside the VM's own log, which each test checks itself).
execute_process(COMMAND ${BINARY} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
string(REGEX MATCHALL "[^\n]*WARNING[^\n]*" warnings "${out}${err}")
if(NOT rc EQUAL 0 OR warnings)
  message(FATAL_ERROR "exit status ${rc}; warnings: ${warnings}\n${out}\n${err}")
endif()
string(REGEX MATCH "PASSED  \\] [0-9]+ tests" passed "${out}")
message(STATUS "one VM, -Xcheck:jni, no warning: ${passed}")
