# OpenGL entry points, generated at configure time and never committed.
# --reproducible keeps glad from reaching for the network.
set(GLAD_OUT ${CMAKE_BINARY_DIR}/glad)
if(NOT EXISTS ${GLAD_OUT}/src/gl.c)
  execute_process(
    COMMAND glad --reproducible --api gl:core=4.6 --out-path ${GLAD_OUT} c --mx
    RESULT_VARIABLE glad_result
    OUTPUT_QUIET ERROR_QUIET)
  if(NOT glad_result EQUAL 0)
    message(FATAL_ERROR "glad could not generate the OpenGL loader")
  endif()
endif()

add_library(glad STATIC ${GLAD_OUT}/src/gl.c)
target_include_directories(glad SYSTEM PUBLIC ${GLAD_OUT}/include)
target_link_libraries(glad PUBLIC ${CMAKE_DL_LIBS})
