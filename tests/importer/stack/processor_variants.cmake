# Looks in LIBRARY (with NM) for the AVX2 variants of the pixel loops (the
# median filter, the grey values) and fails unless each is there exactly
# when EXPECT_VARIANTS is on.
execute_process(COMMAND ${NM} ${LIBRARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} could not list ${LIBRARY}")
endif()
foreach(function median_filter_3x3 grey_pixels)
  string(REGEX MATCH "${function}[^\n]*\\.avx2" variant "${symbols}")
  if(EXPECT_VARIANTS AND NOT variant)
    message(FATAL_ERROR "${function} has no AVX2 variant")
  elseif(NOT EXPECT_VARIANTS AND variant)
    message(FATAL_ERROR "a sanitized build holds a processor variant: ${variant}")
  endif()
endforeach()
