# The packaged catalog and app configuration are templates: the content host
# and the two outside page addresses are build settings, so a deployment points
# them at its own servers without touching the files. The defaults are pages of
# the demo content server, so `make run` works without internet.
#
# Included from the top CMakeLists.txt after cmake/Settings.cmake.

set(POMTIK_PARTNER_URL "${POMTIK_CONTENT_HOST}/pages/partner.html" CACHE STRING
    "Partner's site, opened by the settings dialog's partner button")
set(POMTIK_LISTING_URL "${POMTIK_CONTENT_HOST}/pages/listing.html" CACHE STRING
    "The app's page in the Android market, opened by the settings dialog's rate button")

# A function keeps the trimmed host local: the catalog joins "/videos" to it,
# so a host written with a trailing slash must not produce "//videos".
function(pomtik_configure_packaged_json)
  string(REGEX REPLACE "/+$" "" POMTIK_CONTENT_HOST "${POMTIK_CONTENT_HOST}")
  foreach(url IN ITEMS POMTIK_CONTENT_HOST POMTIK_PARTNER_URL POMTIK_LISTING_URL)
    if(NOT "${${url}}" MATCHES "^https?://[^\"\\\\ ]+$")
      message(FATAL_ERROR "${url} must be an http or https address without quotes or spaces: '${${url}}'")
    endif()
  endforeach()
  set(external ${CMAKE_SOURCE_DIR}/assets/ExternalAssets)
  set(out ${CMAKE_BINARY_DIR}/assets/ExternalAssets)
  configure_file(${external}/ondrix_inapps_android.json.in ${out}/ondrix_inapps_android.json @ONLY)
  configure_file(${external}/ondrix_config.json.in ${out}/ondrix_config.json @ONLY)
endfunction()
pomtik_configure_packaged_json()
