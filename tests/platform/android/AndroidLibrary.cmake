# The Android platform parts in a real Java VM: the core linked with them as
# one shared library (what the application's Java code loads), Java
# stand-ins of the platform layer compiled with javac, and two test binaries:
# one with every stand-in on the class path, one without BabelCompanion
# (a class found once stays found for the life of the VM, hence a process of
# its own).

set(android_java ${CMAKE_CURRENT_SOURCE_DIR}/platform/android/java)
file(GLOB_RECURSE android_standins CONFIGURE_DEPENDS ${android_java}/*.java)
set(android_standins_without_companion ${android_standins})
list(FILTER android_standins_without_companion EXCLUDE REGEX "/BabelCompanion\\.java$")

set(android_classes ${CMAKE_CURRENT_BINARY_DIR}/android/classes)
set(android_classes_without_companion ${CMAKE_CURRENT_BINARY_DIR}/android/classes-without-companion)
foreach(variant IN ITEMS "" "_without_companion")
  set(out ${android_classes${variant}})
  add_custom_command(OUTPUT ${out}.stamp
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${out}
    COMMAND ${Java_JAVAC_EXECUTABLE} -encoding UTF-8 -Xlint:all -Werror -d ${out} ${android_standins${variant}}
    COMMAND ${CMAKE_COMMAND} -E touch ${out}.stamp
    DEPENDS ${android_standins${variant}}
    COMMENT "javac: the platform layer's stand-ins${variant}"
    VERBATIM)
endforeach()
add_custom_target(android_standins DEPENDS ${android_classes}.stamp ${android_classes_without_companion}.stamp)

# Every object of the core and of the Android platform parts, so that the
# tests reach them in the library that Java loaded (one copy of each
# singleton, the VM kept by this library's JNI_OnLoad).
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/android/library.cpp
  "// The library's code is that of its static parts.\n")
add_library(ebrin_android SHARED ${CMAKE_CURRENT_BINARY_DIR}/android/library.cpp)
target_link_libraries(ebrin_android PRIVATE
  "$<LINK_LIBRARY:WHOLE_ARCHIVE,ebrin_core,ebrin_platform_android>")
target_link_options(ebrin_android PRIVATE -Wl,--no-undefined)

foreach(variant IN ITEMS "" "_without_companion")
  set(name android_bridge${variant}_tests)
  if(variant)
    set(sources DIRS platform/android/without_companion)
  else()
    set(sources DIRS platform/android engine/jni EXCLUDE "/without_companion/")
  endif()
  ebrin_test(${name} ${sources}
    DEPS ebrin_android JNI::JNI JNI::JVM
    ENV ASAN_OPTIONS=detect_leaks=0:handle_segv=0)
  # Headers only: the code is in the library.
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/src)
  target_compile_definitions(${name} PRIVATE
    EBRIN_JAVA_CLASSES="${android_classes${variant}}"
    EBRIN_ANDROID_LIBRARY="$<TARGET_FILE:ebrin_android>"
    EBRIN_BUILD_SENDER_ID="${EBRIN_SENDER_ID}"
    EBRIN_BUILD_PROJECT_ID="${EBRIN_PROJECT_ID}")
  add_dependencies(${name} android_standins)
endforeach()
