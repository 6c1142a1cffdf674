# Build settings: who the app is to the machine and to servers, server hosts
# and outside page addresses. The host defaults point at the demo content
# server that `make run` starts on this machine.
set(POMTIK_DATA_FOLDER_NAME "pomtik" CACHE STRING
    "The app's folder in the user's data folder ($XDG_DATA_HOME or ~/.local/share)")
set(POMTIK_USER_AGENT "Pomtik" CACHE STRING "What the app's downloads call themselves to servers")
set(POMTIK_CONTENT_PORT "8765" CACHE STRING "Port of the demo content server")
set(POMTIK_CONTENT_HOST "http://127.0.0.1:${POMTIK_CONTENT_PORT}" CACHE STRING
    "Content server: video bundles under /videos, books under /pomtik/v4/historias/")
set(POMTIK_MAKER_HOST "${POMTIK_CONTENT_HOST}/site" CACHE STRING
    "The maker's site: home page, privacy policy and terms of use")
set(POMTIK_SUPPORT_HOST "${POMTIK_CONTENT_HOST}/site" CACHE STRING "The maker's support pages")
set(POMTIK_BOOKS_BASE_URL "${POMTIK_CONTENT_HOST}/pomtik/v4/historias/" CACHE STRING
    "Where book bundles come from: BASE_URL + bundle + \"/\" + bundle + \".zip\"")
