set(STRAVELLE_SANITIZERS "" CACHE STRING "The value of -fsanitize=, or empty for none")

if(NOT CMAKE_BUILD_TYPE)
    set(CMAKE_BUILD_TYPE Release CACHE STRING "" FORCE)
    set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "" FORCE)
endif()

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

add_compile_options(-Wall -Wextra -Werror -Wno-missing-field-initializers -Wno-psabi)
# With optimisation g++ 12 raises these inside the standard library's own string and vector code.
add_compile_options(-Wno-restrict -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread
                    -Wno-maybe-uninitialized -Wno-free-nonheap-object)
# Every machine must compute the same floats.
add_compile_options(-ffp-contract=off)
# __FILE__ names a source relative to the tree, so that a failure names the file of the clone that failed even when
# the object came from another clone's compile through the cache (which hashes this path relative to the tree too).
add_compile_options(-fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=)

if(STRAVELLE_SANITIZERS)
    add_compile_options(-fsanitize=${STRAVELLE_SANITIZERS} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_compile_definitions(_GLIBCXX_ASSERTIONS)
    add_link_options(-fsanitize=${STRAVELLE_SANITIZERS})
endif()

find_program(CCACHE ccache)
if(CCACHE)
    # Relative paths let clones and worktrees share one cache; the sloppiness admits precompiled headers. A header
    # changed while a file compiles must keep its result out of the cache, which the file times tell, so those stay
    # checked: shared with other trees, such a result would be another tree's stale object. The cache lives outside
    # the tree, so a fresh clone on the same machine compiles only what changed; 20 GB holds every preset's objects.
    set(CMAKE_CXX_COMPILER_LAUNCHER
        env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1 CCACHE_DEPEND=1 CCACHE_MAXSIZE=20G
        CCACHE_SLOPPINESS=pch_defines,time_macros ${CCACHE})
    add_compile_options(-fpch-preprocess)
endif()

find_program(MOLD mold)
if(MOLD AND NOT CMAKE_CROSSCOMPILING)
    add_link_options(-fuse-ld=mold)
endif()
