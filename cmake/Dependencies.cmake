# Every third-party library, found once and exposed as a dep:: target.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

function(ebrin_pkg name)
  pkg_check_modules(${name} REQUIRED IMPORTED_TARGET ${ARGN})
  add_library(dep::${name} ALIAS PkgConfig::${name})
endfunction()

ebrin_pkg(sdl2 sdl2)
ebrin_pkg(sdl2_image SDL2_image)
ebrin_pkg(sdl2_ttf SDL2_ttf)
ebrin_pkg(sdl2_mixer SDL2_mixer)
ebrin_pkg(fontconfig fontconfig)
ebrin_pkg(unibreak libunibreak)
ebrin_pkg(lua lua5.2)
ebrin_pkg(tinyxml2 tinyxml2)
ebrin_pkg(curl libcurl)
ebrin_pkg(sqlite3 sqlite3)
ebrin_pkg(pq libpq)
ebrin_pkg(ffmpeg libavformat libavcodec libswresample libavutil)
ebrin_pkg(openssl libcrypto)
# Debian's cpp-httplib is a compiled library; its pkg-config file carries the
# definitions it was built with, and they must match ours. Only the tests,
# the benchmarks and the fuzz targets use it, as the other end of our HTTP
# client and server, so a build without them (Android's) needs none.
if(EBRIN_TESTS OR EBRIN_BENCHMARKS OR EBRIN_FUZZ)
  ebrin_pkg(httplib cpp-httplib)
endif()

# The Android platform parts speak JNI: the NDK's jni.h on Android; elsewhere
# the JDK's, with libjvm for the tests that run them in a real VM.
if(ANDROID)
  find_package(JNI REQUIRED)
else()
  find_package(JNI COMPONENTS JVM)
  if(EBRIN_TESTS AND NOT JNI_FOUND)
    message(FATAL_ERROR "The Android bridge tests need a JDK (default-jdk-headless): ./setup.sh deps")
  endif()
  if(EBRIN_TESTS)
    find_package(Java 11 REQUIRED COMPONENTS Development)
  endif()
endif()

find_package(nlohmann_json 3 REQUIRED)
find_package(CLI11 REQUIRED)
if(EBRIN_TESTS)
  find_package(GTest REQUIRED)
  # The HTTP client's tests compress answers themselves.
  find_package(ZLIB REQUIRED)
endif()
if(EBRIN_BENCHMARKS)
  find_package(benchmark REQUIRED)
endif()
