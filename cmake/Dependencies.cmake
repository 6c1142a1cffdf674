# Every library comes from Debian's packages (scripts/install-deps.sh).
find_package(PkgConfig REQUIRED)
find_package(SDL2 REQUIRED CONFIG)
find_package(SDL2_image REQUIRED CONFIG)
find_package(SDL2_ttf REQUIRED CONFIG)
find_package(SDL2_mixer REQUIRED CONFIG)
find_package(CURL REQUIRED)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
# Inflate and CRC for archive extraction; libzip keeps the directory.
pkg_check_modules(ISAL REQUIRED IMPORTED_TARGET libisal)
find_package(SQLite3 REQUIRED)
find_package(nlohmann_json REQUIRED CONFIG)
find_package(box2d REQUIRED CONFIG)
find_package(Threads REQUIRED)
# JPEG pictures decode with libjpeg-turbo straight into the renderer's format.
pkg_check_modules(TURBOJPEG REQUIRED IMPORTED_TARGET libturbojpeg)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libswresample libavutil)
# A family's reading: spoken text with word times to align it against,
# spectra for the alignment, and the recording kept as Ogg Vorbis.
pkg_check_modules(SPEECH REQUIRED IMPORTED_TARGET espeak-ng fftw3f vorbisenc vorbis ogg)
if(NOT DEFINED ENV{JAVA_HOME} AND EXISTS /usr/lib/jvm/java-17-openjdk-amd64)
  set(JAVA_HOME /usr/lib/jvm/java-17-openjdk-amd64)
endif()
find_package(JNI COMPONENTS JVM)
find_package(Java COMPONENTS Development)
find_package(GTest REQUIRED)
find_package(benchmark)
include(GoogleTest)
