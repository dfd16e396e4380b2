find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)

set(STRAVELLE_STANDARD_HEADERS
    <algorithm> <array> <cmath> <cstdint> <functional> <map> <memory> <mutex> <span> <string> <string_view>
    <unordered_map> <utility> <vector>)

# The .cpp files below `folder`, which is relative to the current source directory. A file added, removed or renamed
# changes the time of its folder, so the build configures again when one of the folders changes, rather than globbing
# them anew on every build (a fifth of a second when nothing changed).
function(stravelle_sources result folder)
    set(top ${CMAKE_CURRENT_SOURCE_DIR}/${folder})
    file(GLOB_RECURSE sources ${top}/*.cpp)
    file(GLOB_RECURSE entries LIST_DIRECTORIES true ${top}/*)
    set(folders ${top})
    foreach(entry IN LISTS entries)
        if(IS_DIRECTORY ${entry})
            list(APPEND folders ${entry})
        endif()
    endforeach()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${folders})
    set(${result} ${sources} PARENT_SCOPE)
endfunction()

# One layer: every source below FOLDER, standing on the layers in USES and, privately, on the pkg-config PACKAGES.
# OPTIONS are compiler options for this layer and all above it.
function(stravelle_layer name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" FOLDER "USES;PACKAGES;OPTIONS")
    stravelle_sources(sources ${arg_FOLDER})
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${arg_USES})
    target_compile_options(${name} PUBLIC ${arg_OPTIONS})
    target_precompile_headers(${name} PRIVATE ${STRAVELLE_STANDARD_HEADERS})
    if(arg_PACKAGES)
        pkg_check_modules(${name}_packages REQUIRED QUIET IMPORTED_TARGET ${arg_PACKAGES})
        target_link_libraries(${name} PRIVATE PkgConfig::${name}_packages)
    endif()
endfunction()
