# The two commands a newcomer types: `make run` and `make test`.
BUILD := build
CMAKE_FLAGS := -G Ninja -DCMAKE_BUILD_TYPE=Release

.PHONY: all setup configure build run test assets clean

all: build

setup:
	@scripts/setup

configure: setup
	@if [ ! -f $(BUILD)/build.ninja ]; then cmake -S . -B $(BUILD) $(CMAKE_FLAGS); fi

build: configure
	@cmake --build $(BUILD)

# The intro exits with 1 after a run and 0 when it could not start.
run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "make run: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set); start it from a desktop session."; \
	  exit 1; \
	fi
	@$(BUILD)/intro; status=$$?; [ $$status -eq 1 ] || { echo "make run: the intro could not start (exit status $$status)"; exit 1; }

test: build
	@cd $(BUILD) && ctest --output-on-failure -j2

# Regenerates the pictures and the song in assets/ from their generators.
assets: configure
	@cmake --build $(BUILD) --target assets

clean:
	rm -rf $(BUILD)
