# The browser build of pellow: pellow.js + pellow.wasm + pellow.data (the preloaded assets and
# shaders) at the top of the build folder, beside the shell page that scripts/web-package.sh adds.
add_executable(pellow ${CMAKE_CURRENT_SOURCE_DIR}/WebMain.cpp ${CMAKE_CURRENT_SOURCE_DIR}/HeapCounter.cpp)
target_link_libraries(pellow PRIVATE pellow_app pellow_platform_web)
set_target_properties(pellow PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
# Phone browsers refuse large memories: start small, grow on demand, never past 512 MB.
target_link_options(pellow PRIVATE
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=64MB
  -sMAXIMUM_MEMORY=512MB
  -sEXIT_RUNTIME=0
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/shaders@/shaders"
  "SHELL:--exclude-file *.md"
  # The game loads the font atlas the build baked; the face it came from stays at home.
  "SHELL:--exclude-file *.ttf")
# The code is compiled at -O3; the link's own pass over the whole module (wasm-opt) runs at -O2, which
# takes half as long as -O3 and gives the same size within half a percent.
target_link_options(pellow PRIVATE -O2)
set_property(TARGET pellow APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/web/pellow_library.js)
# The shaders are packed at link time: a changed shader or include file repacks them.
file(GLOB_RECURSE pellow_web_shaders CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/shaders/*.shader
     ${PROJECT_SOURCE_DIR}/shaders/*.glsl)
set_property(TARGET pellow APPEND PROPERTY LINK_DEPENDS ${pellow_web_shaders})
