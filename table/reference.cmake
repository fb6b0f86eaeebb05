# The texts the build writes from the tables of parameters and tests (table/reference.h):
# the manual's entries, and the R package's functions and help (tools/r-package). A file of
# its own, so that the faces preset, which builds no planning tool (no CLI11, no Cairo),
# builds it for make r-package.
add_executable(gxeplan-reference ${CMAKE_CURRENT_LIST_DIR}/reference_main.cpp
                                 ${CMAKE_CURRENT_LIST_DIR}/reference.cpp)
target_link_libraries(gxeplan-reference PRIVATE gxeplan_solve gxeplan_flags)
set_target_properties(gxeplan-reference PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
