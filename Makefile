# Thin entry points; CMake does the real work.
#   make play   install what is missing, build, start the program (with the notices service)
#   make serve  build, run the notices service alone on 127.0.0.1:8080 with the demo notices
#   make test   install what is missing, build, run every test
#   make package  the Debian package, build-package/viduv_<version>_amd64.deb
# CI (CI=true) builds with warnings as errors.

ifeq ($(CI),true)
PRESET ?= ci
else
PRESET ?= default
endif
JOBS ?= $(shell nproc)
BUILD_DIR = $(if $(filter clang,$(PRESET)),build-clang,$(if $(filter asan,$(PRESET)),build-asan,$(if $(filter fuzz,$(PRESET)),build-fuzz,build)))

.PHONY: deps configure build test play serve asan-test fuzz bench package clean

deps:
	bash scripts/install-deps.sh

configure: deps
	cmake --preset $(PRESET)

build: configure
	cmake --build --preset $(PRESET) -j $(JOBS)

test: build
	ctest --preset $(PRESET) -j $(JOBS)

play: build
	bash scripts/play.sh $(BUILD_DIR)

serve: build
	bash scripts/play.sh $(BUILD_DIR) --serve-only

# The sanitizer build of the tests (ASan + UBSan, clang).
asan-test: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

# Builds the fuzz targets and runs each briefly (FUZZ_SECONDS each).
FUZZ_SECONDS ?= 30
fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS) --target fuzz_targets
	bash scripts/run-fuzzers.sh build-fuzz $(FUZZ_SECONDS)

# The comparison reader is installed before configuring, so its benchmark is built.
bench:
	bash scripts/install-bench-deps.sh
	$(MAKE) build
	bash scripts/run-benchmarks.sh $(BUILD_DIR)

# The Debian package (CPack, with the package preset: no tests, /usr), then
# a look inside it (dpkg-deb -c).
package: deps
	cmake --preset package
	cmake --build --preset package -j $(JOBS) --target package
	bash scripts/check-package.sh build-package

clean:
	rm -rf build build-clang build-asan build-fuzz build-package
