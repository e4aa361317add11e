# The two commands of the README. Both install what is missing first (scripts/bootstrap.sh).
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all setup build game run test bench clean

all: build

setup:
	@./scripts/bootstrap.sh

build: setup
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j$(JOBS)

# Only the game and its assets (no tests, no benchmarks); the compiler's chatter goes to a log
# that is shown only when the build fails.
game: setup
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@echo "Building the game (log: $(BUILD)/build-game.log)"
	@cmake --build $(BUILD) -j$(JOBS) --target tappori tappori_assets >$(BUILD)/build-game.log 2>&1 || \
		{ tail -n 40 $(BUILD)/build-game.log; echo "The build failed; the whole log is $(BUILD)/build-game.log"; exit 1; }

# Windowed where there is a display, else a headless autoplay demo that prints each run.
run: game
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
		./$(BUILD)/tappori; \
	else \
		echo "No display: running the headless demo (5 autoplay runs)."; \
		./$(BUILD)/tappori --headless --fixed-step --autoplay --runs 5 --screenshot $(BUILD)/last-frame.png; \
	fi

test: build
	@cd $(BUILD) && ctest --output-on-failure -j$(JOBS) --timeout 300

bench: build
	@./bench/run.sh $(BUILD)

clean:
	@rm -rf $(BUILD)
