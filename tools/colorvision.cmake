# colorvision: a screenshot as seen with the three common colour-vision deficiencies, and the
# lightness of points in it (a check of the high-contrast look, not an asset).
add_executable(colorvision ${CMAKE_CURRENT_LIST_DIR}/colorvision.cpp)
target_link_libraries(colorvision PRIVATE engine PkgConfig::STB)
