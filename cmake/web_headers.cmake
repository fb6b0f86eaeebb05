# Boost.Math's and nlohmann-json's headers for the WebAssembly build of the planner page
# (both header libraries of the host's Debian packages). Emscripten's toolchain
# looks for packages inside its own system root only, and handing em++ the whole of
# /usr/include would put the host's C library headers before its own; so a folder in the
# build tree that holds nothing but links to the host's boost/ and nlohmann/ stands in,
# and find_package(Boost) in solve/ and find_package(nlohmann_json) in plan/ are
# redirected to it, with the versions the headers state.
set(GXEPLAN_BOOST_INCLUDE /usr/include CACHE PATH "The folder that holds the host's boost/")
if(NOT EXISTS ${GXEPLAN_BOOST_INCLUDE}/boost/math/distributions/normal.hpp)
  message(FATAL_ERROR "Boost.Math not found under ${GXEPLAN_BOOST_INCLUDE} (libboost-math-dev)")
endif()
set(gxeplan_boost_dir ${PROJECT_BINARY_DIR}/boost-include)
file(MAKE_DIRECTORY ${gxeplan_boost_dir})
file(CREATE_LINK ${GXEPLAN_BOOST_INCLUDE}/boost ${gxeplan_boost_dir}/boost SYMBOLIC)

file(STRINGS ${GXEPLAN_BOOST_INCLUDE}/boost/version.hpp gxeplan_boost_line
     REGEX "^#define BOOST_VERSION [0-9]+$")
string(REGEX REPLACE ".* ([0-9]+)$" "\\1" gxeplan_boost_number "${gxeplan_boost_line}")
math(EXPR gxeplan_boost_major "${gxeplan_boost_number} / 100000")
math(EXPR gxeplan_boost_minor "${gxeplan_boost_number} / 100 % 1000")
math(EXPR gxeplan_boost_patch "${gxeplan_boost_number} % 100")

file(WRITE ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/boost-config.cmake "\
if(NOT TARGET Boost::headers)
  add_library(Boost::headers INTERFACE IMPORTED)
  set_target_properties(Boost::headers PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES ${gxeplan_boost_dir})
endif()
")
file(WRITE ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/boost-config-version.cmake "\
set(PACKAGE_VERSION ${gxeplan_boost_major}.${gxeplan_boost_minor}.${gxeplan_boost_patch})
if(PACKAGE_FIND_VERSION VERSION_GREATER PACKAGE_VERSION)
  set(PACKAGE_VERSION_COMPATIBLE FALSE)
else()
  set(PACKAGE_VERSION_COMPATIBLE TRUE)
endif()
")

set(GXEPLAN_NLOHMANN_INCLUDE /usr/include CACHE PATH "The folder that holds the host's nlohmann/")
if(NOT EXISTS ${GXEPLAN_NLOHMANN_INCLUDE}/nlohmann/json.hpp)
  message(FATAL_ERROR "nlohmann-json not found under ${GXEPLAN_NLOHMANN_INCLUDE} (nlohmann-json3-dev)")
endif()
file(CREATE_LINK ${GXEPLAN_NLOHMANN_INCLUDE}/nlohmann ${gxeplan_boost_dir}/nlohmann SYMBOLIC)
file(WRITE ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/nlohmann_json-config.cmake "\
if(NOT TARGET nlohmann_json::nlohmann_json)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES ${gxeplan_boost_dir})
endif()
")
