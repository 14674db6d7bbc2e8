# The web build (emscripten): the libraries built by scripts/web-deps.sh, under the target names
# the desktop build finds them by, and the two web programs:
#   vyk.js            vyk run / vyk check in Node (the headless runtime, on the real file system)
#   vyk-web.js/.wasm  the game in a page: WebGL 2, touch, Web Audio, saves in IndexedDB
# Nothing is downloaded: emscripten's ports are not used.
# Where scripts/web-deps.sh put them: $VYK_WEB_CACHE, else $XDG_CACHE_HOME/vyk-web, else
# ~/.cache/vyk-web, in a folder for this emscripten (the script's recipe number is in its name).
if(DEFINED ENV{VYK_WEB_CACHE} AND NOT "$ENV{VYK_WEB_CACHE}" STREQUAL "")
  set(_cache "$ENV{VYK_WEB_CACHE}")
elseif(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
  set(_cache "$ENV{XDG_CACHE_HOME}/vyk-web")
else()
  set(_cache "$ENV{HOME}/.cache/vyk-web")
endif()
set(VYK_WEB_DEPS "${_cache}/emscripten-${EMSCRIPTEN_VERSION}-r1" CACHE PATH
    "The folder scripts/web-deps.sh printed")
if(NOT EXISTS "${VYK_WEB_DEPS}/deps.cmake")
  message(FATAL_ERROR "The web build needs its libraries in ${VYK_WEB_DEPS}: run "
                      "scripts/web-deps.sh (or pass the folder it prints as -DVYK_WEB_DEPS=...)")
endif()
include("${VYK_WEB_DEPS}/deps.cmake")

# emcc's optimiser needs acorn from Debian's node modules.
set(CMAKE_CXX_COMPILER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)

# The game throws and catches (a bad scene, a store that refuses).
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# Its C++ library has coroutines in std::experimental only; cmake/web-include/coroutine brings
# them under the standard's names.
include_directories(SYSTEM ${CMAKE_SOURCE_DIR}/cmake/web-include)
add_compile_options(-Wno-deprecated-experimental-coroutine)
# clang (only here) reports fields the game keeps for later.
add_compile_options(-Wno-unused-private-field)

add_library(SQLite::SQLite3 INTERFACE IMPORTED)
target_include_directories(SQLite::SQLite3 SYSTEM INTERFACE "${VYK_WEB_SQLITE3_DIR}/include")
target_link_libraries(SQLite::SQLite3 INTERFACE "${VYK_WEB_SQLITE3_DIR}/lib/libsqlite3.a")

add_library(PkgConfig::BULLET INTERFACE IMPORTED)
target_include_directories(PkgConfig::BULLET SYSTEM INTERFACE "${VYK_WEB_BULLET_DIR}/include/bullet")
target_link_libraries(PkgConfig::BULLET INTERFACE "${VYK_WEB_BULLET_DIR}/lib/libBulletDynamics.a"
                      "${VYK_WEB_BULLET_DIR}/lib/libBulletCollision.a"
                      "${VYK_WEB_BULLET_DIR}/lib/libLinearMath.a")

set(VYK_RECAST_LIBRARY "${VYK_WEB_RECASTNAVIGATION_DIR}/lib/libRecast.a")
set(VYK_DETOUR_LIBRARY "${VYK_WEB_RECASTNAVIGATION_DIR}/lib/libDetour.a")
add_library(vyk_web_recast INTERFACE)
target_include_directories(vyk_web_recast SYSTEM INTERFACE "${VYK_WEB_RECASTNAVIGATION_DIR}/include")

add_library(Freetype::Freetype INTERFACE IMPORTED)
target_include_directories(Freetype::Freetype SYSTEM INTERFACE
                           "${VYK_WEB_FREETYPE_DIR}/include/freetype2")
target_link_libraries(Freetype::Freetype INTERFACE "${VYK_WEB_FREETYPE_DIR}/lib/libfreetype.a")

# nlohmann-json is header-only: the host's copy, on its own so that nothing else of /usr/include
# is seen.
set(_json_root ${CMAKE_BINARY_DIR}/include/json-root)
file(MAKE_DIRECTORY ${_json_root})
find_path(VYK_JSON_DIR nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
file(CREATE_LINK ${VYK_JSON_DIR}/nlohmann ${_json_root}/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${_json_root})

add_library(Threads::Threads INTERFACE IMPORTED)

# The font the window draws its text with, packed into the page's data at the place the desktop
# looks for it.
set(VYK_WEB_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf CACHE FILEPATH
    "The font packed into the web build")

function(vyk_web_targets)
  target_link_libraries(vyk_runtime PUBLIC vyk_web_recast)
  # vyk in Node: the headless runtime, on the real file system, for the scenario scripts and the
  # side-by-side measurements.
  target_link_options(vyk PRIVATE -sNODERAWFS=1 -sENVIRONMENT=node -sWASM_ASYNC_COMPILATION=0 -sALLOW_MEMORY_GROWTH=1
                      -sEXIT_RUNTIME=1)
  set_target_properties(vyk PROPERTIES SUFFIX ".js")

  file(GLOB _window CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/window/*.cpp)
  # The desktop's own: screenshots to PNG files (the SDL window and its loop, app/window/play/,
  # are outside the glob).
  list(REMOVE_ITEM _window ${CMAKE_SOURCE_DIR}/app/window/png.cpp)
  file(GLOB _web CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/window/web/*.cpp)
  add_executable(vyk_web ${_window} ${_web})
  # The site: what a server serves, and all of it (build/web/site).
  set(_site ${CMAKE_BINARY_DIR}/site)
  set_target_properties(vyk_web PROPERTIES OUTPUT_NAME "vyk-web" SUFFIX ".js"
                        RUNTIME_OUTPUT_DIRECTORY ${_site})
  target_compile_definitions(vyk_web PRIVATE VYK_HAS_WINDOW=1)
  target_link_libraries(vyk_web PRIVATE vyk_game vyk_app vyk_runtime Freetype::Freetype)
  target_link_options(vyk_web PRIVATE
    -sENVIRONMENT=web -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=67108864 -sEXIT_RUNTIME=0
    "-sEXPORTED_FUNCTIONS=[_main,_malloc,_free]"
    "-sEXPORTED_RUNTIME_METHODS=[ccall,cwrap,FS,UTF8ToString,stringToUTF8,lengthBytesUTF8]"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/scenes@/scenes"
    "SHELL:--preload-file ${VYK_WEB_FONT}@/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
  # The page and its script are the project's own files, copied next to what emcc writes.
  file(GLOB _page CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/window/web/page/*)
  foreach(f ${_page})
    get_filename_component(_name ${f} NAME)
    add_custom_command(TARGET vyk_web POST_BUILD
                       COMMAND ${CMAKE_COMMAND} -E copy_if_different ${f}
                               ${_site}/${_name})
  endforeach()
  set_property(TARGET vyk_web APPEND PROPERTY LINK_DEPENDS ${_page})
endfunction()
