# The build settings live in one file, driver/BuildSettings.cmake; this turns them into a header.
include(${PROJECT_SOURCE_DIR}/driver/BuildSettings.cmake)
string(TIMESTAMP VEMO_BUILD_DATE_DEFAULT "%m/%d/%Y" UTC)
if(NOT VEMO_BUILD_DATE)
  set(VEMO_BUILD_DATE ${VEMO_BUILD_DATE_DEFAULT})
endif()
configure_file(${PROJECT_SOURCE_DIR}/driver/build_settings.h.in ${PROJECT_BINARY_DIR}/generated/build_settings.h @ONLY)
