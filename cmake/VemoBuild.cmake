# Compiler settings shared by every target, and the helpers that the folders use.

set(VEMO_WARNINGS -Wall -Wextra -Werror -Wno-unused-parameter -Wno-missing-field-initializers)

if(VEMO_FIRMWARE)
  # No operating system below us: no red zone, no stack probes or protector, no unwinding.
  set(VEMO_FIRMWARE_FLAGS
      -O2 -mno-red-zone -mno-stack-arg-probe -fno-stack-protector -fno-asynchronous-unwind-tables
      -fno-unwind-tables -ffunction-sections -fdata-sections -fno-builtin-malloc -D_CRTIMP=
      -D__USE_MINGW_ANSI_STDIO=0 -DLZMA_API_STATIC)
  set(VEMO_CXX_ONLY_FLAGS -fno-exceptions -fno-rtti -fno-threadsafe-statics)
  add_compile_options(${VEMO_FIRMWARE_FLAGS} "$<$<COMPILE_LANGUAGE:CXX>:${VEMO_CXX_ONLY_FLAGS}>")
else()
  option(VEMO_FUZZ "Build the fuzz targets (with clang)" OFF)
  set(VEMO_SANITIZE -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  if(VEMO_FUZZ)
    list(APPEND VEMO_SANITIZE -fsanitize=fuzzer-no-link)
  endif()
  add_compile_options(-O1 -g ${VEMO_SANITIZE} "$<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions;-fno-rtti>")
  add_link_options(${VEMO_SANITIZE})
endif()

# vemo_library(NAME SOURCES ... DEPS ...): one product folder as a static library.
function(vemo_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_compile_options(${name} PRIVATE ${VEMO_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# vemo_efi_image(NAME SUBSYSTEM 10|11 ENTRY symbol LIBRARIES ... [RESOURCE file.rc]): a PE32+ image.
# Subsystem 10 is an EFI application, 11 a boot-service driver.
function(vemo_efi_image name)
  cmake_parse_arguments(ARG "" "SUBSYSTEM;RESOURCE" "LIBRARIES;SOURCES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${ARG_RESOURCE})
  set_target_properties(${name} PROPERTIES SUFFIX ".efi" RUNTIME_OUTPUT_DIRECTORY ${VEMO_OUTPUT_DIR})
  target_compile_options(${name} PRIVATE ${VEMO_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_options(${name} PRIVATE -nostdlib -static -Wl,--subsystem,${ARG_SUBSYSTEM} -Wl,-e,efi_main
                      -Wl,--dynamicbase -Wl,--disable-auto-import -Wl,--gc-sections -Wl,--image-base,0x10000000)
  target_link_libraries(${name} PRIVATE -Wl,--start-group ${ARG_LIBRARIES} vemo_runtime_firmware stdc++ mingwex gcc
                        -Wl,--end-group)
  # An import would make the loader fail at run time; refuse such an image at build time.
  add_custom_command(TARGET ${name} POST_BUILD
                     COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/check_image.py $<TARGET_FILE:${name}>
                             --subsystem ${ARG_SUBSYSTEM}
                     VERBATIM)
endfunction()

find_package(Python3 REQUIRED COMPONENTS Interpreter)

# Where the images, the firmware volume and the sample capsules land.
set(VEMO_OUTPUT_DIR ${PROJECT_BINARY_DIR}/firmware CACHE PATH "Firmware output folder")
