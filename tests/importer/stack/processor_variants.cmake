# Looks in LIBRARY (with NM) for the median filter's AVX2 variant and fails
# unless it is there exactly when EXPECT_VARIANTS is on.
execute_process(COMMAND ${NM} ${LIBRARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} could not list ${LIBRARY}")
endif()
string(REGEX MATCH "median_filter_3x3[^\n]*\\.avx2" variant "${symbols}")
if(EXPECT_VARIANTS AND NOT variant)
  message(FATAL_ERROR "the median filter has no AVX2 variant")
elseif(NOT EXPECT_VARIANTS AND variant)
  message(FATAL_ERROR "a sanitized build holds a processor variant: ${variant}")
endif()
