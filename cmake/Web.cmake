# The web build (Emscripten, WebGL2, no SDL). Emscripten's own headers and libraries come first; the
# header-only libraries are taken from the machine through a staging folder of links, because adding
# /usr/include itself would put glibc's headers in front of Emscripten's.
set(PELLOW_WEB_STAGING ${CMAKE_BINARY_DIR}/staging-include)
file(MAKE_DIRECTORY ${PELLOW_WEB_STAGING})
foreach(entry nlohmann glm stb tiny_gltf.h)
  if(NOT EXISTS ${PELLOW_WEB_STAGING}/${entry})
    if(NOT EXISTS /usr/include/${entry})
      message(FATAL_ERROR "web build: /usr/include/${entry} is missing; run scripts/install-deps.sh")
    endif()
    file(CREATE_LINK /usr/include/${entry} ${PELLOW_WEB_STAGING}/${entry} SYMBOLIC)
  endif()
endforeach()

add_library(glm::glm INTERFACE IMPORTED GLOBAL)
target_include_directories(glm::glm SYSTEM INTERFACE ${PELLOW_WEB_STAGING})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${PELLOW_WEB_STAGING})
# tiny_gltf.h includes <stb_image.h> without its folder.
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${PELLOW_WEB_STAGING}/stb)
# No -pthread by default: the page then needs no cross-origin isolation and the job scheduler runs
# with zero workers.
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)

set(PELLOW_DESKTOP OFF CACHE BOOL "" FORCE)
set(PELLOW_BUILD_BENCH OFF CACHE BOOL "" FORCE)
set(PELLOW_BUILD_TESTS OFF CACHE BOOL "" FORCE)
