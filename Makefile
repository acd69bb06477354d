# Top-level entry points. `make run` builds the planner and runs it on a
# shipped example; `make test` builds the sanitizer build and runs all tests.
JOBS  ?= $(shell nproc)
BUILD ?= build
TEST_BUILD ?= build-test
EXAMPLE ?= examples/strips

.PHONY: all setup build run test clean

all: build

setup:
	@./scripts/setup.sh

build: setup
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DTAV_TESTS=OFF
	cmake --build $(BUILD) -j$(JOBS)

run: build
	-./$(BUILD)/tav -o $(EXAMPLE)/domain.pddl -f $(EXAMPLE)/problem.pddl -speed

test: setup
	cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug -DTAV_SANITIZE=ON -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g"
	cmake --build $(TEST_BUILD) -j$(JOBS)
	cd $(TEST_BUILD) && ctest --output-on-failure -j$(JOBS)

clean:
	rm -rf $(BUILD) $(TEST_BUILD)
