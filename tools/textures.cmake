# Textures: texgen paints every ball, plate, popup sprite, present, UI icon and cross-promotion
# icon that the catalogues and the scene name, into ${TAPPORI_DATA_DIR}/Textures.
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)

add_library(tappori_texgen STATIC
  ${CMAKE_CURRENT_LIST_DIR}/TexCanvas.cpp ${CMAKE_CURRENT_LIST_DIR}/TexBalls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TexPlates.cpp ${CMAKE_CURRENT_LIST_DIR}/TexPlatesSweet.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TexIcons.cpp)
target_include_directories(tappori_texgen PUBLIC ${CMAKE_SOURCE_DIR})
# Debian's libstb.so already holds the stb implementations.
target_link_libraries(tappori_texgen PUBLIC PkgConfig::STB)
target_compile_options(tappori_texgen PRIVATE -O2)

add_executable(texgen ${CMAKE_CURRENT_LIST_DIR}/texgen.cpp)
target_link_libraries(texgen PRIVATE tappori_texgen nlohmann_json::nlohmann_json Threads::Threads)
target_compile_options(texgen PRIVATE -O2)

set(textures_inputs ${CMAKE_SOURCE_DIR}/data/Json/structure.store.json ${CMAKE_SOURCE_DIR}/data/scene.json
  ${CMAKE_SOURCE_DIR}/data/Json/structure.applications.json)
# Every packaged JSON file is checked: a texture it names must be one that was painted.
file(GLOB textures_checked CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*.json ${CMAKE_SOURCE_DIR}/data/Json/*.json)
set(textures_stamp ${CMAKE_CURRENT_BINARY_DIR}/textures.stamp)
add_custom_command(OUTPUT ${textures_stamp}
  COMMAND texgen ${textures_inputs} ${TAPPORI_DATA_DIR}/Textures ${textures_stamp} ${textures_checked}
  DEPENDS texgen ${textures_inputs} ${textures_checked} ${CMAKE_CURRENT_LIST_FILE}
  COMMENT "Painting the catalogue textures"
  VERBATIM)
add_custom_target(tappori_textures DEPENDS ${textures_stamp})
add_dependencies(tappori_assets tappori_textures)
