# The sources that the R package and the Python module compile beside their own glue: the
# libraries of plan/ and the floors under it, plot/'s layout among them (R's plot() draws
# it), as their CMakeLists.txt list them, written once here (face-sources.txt in the
# build folder, a path from the repository's root a line) for tools/r-package and
# python/setup.py to read.
set(gxeplan_face_libraries
  gxeplan_engine gxeplan_number_fields gxeplan_shown_text gxeplan_sim gxeplan_solve
  gxeplan_plot_model gxeplan_plan)
set(gxeplan_face_sources "")
foreach(library ${gxeplan_face_libraries})
  get_target_property(sources ${library} SOURCES)
  get_target_property(folder ${library} SOURCE_DIR)
  foreach(source ${sources})
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${folder} OUTPUT_VARIABLE path)
    cmake_path(RELATIVE_PATH path BASE_DIRECTORY ${PROJECT_SOURCE_DIR})
    string(APPEND gxeplan_face_sources "${path}\n")
  endforeach()
endforeach()
file(WRITE ${PROJECT_BINARY_DIR}/face-sources.txt "${gxeplan_face_sources}")
