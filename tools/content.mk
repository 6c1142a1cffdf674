# The demo content: episode videos, thumbnails, book bundles and the outside
# pages, made from the art kit and the texts into the build tree (see
# tools/pomtik_content/make_content.py), and the static server that serves
# them to the app. Included from the Makefile.
#
# Each episode, thumbnail and book is made on its own, so there are as many
# jobs as cores. The cache of what was made lives beside the build tree
# (CONTENT_CACHE, $(BUILD_DIR)-content-cache unless told), so `make clean`
# leaves it and the next run takes the content back from there.
CONTENT_JOBS  ?= $(JOBS)
CONTENT_CACHE ?=

.PHONY: content serve stop-server

# The configured catalog names the episodes to make, so configure comes first.
# The book narration is timed word by word by a tool of the build.
WORD_TIMER   = cmake --build $(BUILD_DIR) --target pomtik_word_times >/dev/null
MAKE_CONTENT = python3 tools/pomtik_content/make_content.py $(BUILD_DIR) --jobs $(CONTENT_JOBS) \
               $(if $(CONTENT_CACHE),--cache $(CONTENT_CACHE))

content: configure
	@$(WORD_TIMER)
	@$(MAKE_CONTENT)

serve: content
	@tools/serve_content.sh start $(BUILD_DIR)/content $(PORT)

stop-server:
	@tools/serve_content.sh stop $(BUILD_DIR)/content $(PORT)
