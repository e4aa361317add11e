# Songs: songsynth renders every catalogue row at its tempo. The songs listed here ship inside the
# package (streaming assets); every other song goes to the local CDN folder and is downloaded.
set(TAPPORI_PACKAGED_SONGS song1.ogg song2.ogg song6.ogg)

add_library(tappori_songsynth STATIC ${CMAKE_CURRENT_LIST_DIR}/SongSynth.cpp)
target_include_directories(tappori_songsynth PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(tappori_songsynth PUBLIC PkgConfig::VORBIS nlohmann_json::nlohmann_json)
# Debug builds still render fast enough to stay out of the way.
target_compile_options(tappori_songsynth PRIVATE -O2)

add_executable(songsynth ${CMAKE_CURRENT_LIST_DIR}/songsynth.cpp)
target_link_libraries(songsynth PRIVATE tappori_songsynth Threads::Threads)
target_compile_options(songsynth PRIVATE -O2)

set(TAPPORI_CDN_DIR ${CMAKE_BINARY_DIR}/cdn)
set(songs_catalogue ${CMAKE_SOURCE_DIR}/data/Json/structure.songs.json)
set(songs_stamp ${CMAKE_CURRENT_BINARY_DIR}/songs.stamp)
string(JOIN "," songs_packaged_arg ${TAPPORI_PACKAGED_SONGS})
add_custom_command(OUTPUT ${songs_stamp}
  COMMAND songsynth ${songs_catalogue} ${TAPPORI_DATA_DIR}/StreamingAssets ${TAPPORI_CDN_DIR}/Songs
          ${songs_stamp} "${songs_packaged_arg}"
  DEPENDS songsynth ${songs_catalogue} ${CMAKE_CURRENT_LIST_FILE}
  COMMENT "Rendering the catalogue songs"
  VERBATIM)
add_custom_target(tappori_songs DEPENDS ${songs_stamp})
add_dependencies(tappori_assets tappori_songs)

# The asset tests read the generator's code and the packaged list; their target is made later, so
# the link waits for the end of the top directory (the values are bound now).
function(tappori_link_asset_tests packaged cdn data)
  if(TARGET test_engine_assets)
    target_link_libraries(test_engine_assets PRIVATE tappori_songsynth)
    target_compile_definitions(test_engine_assets PRIVATE TAPPORI_PACKAGED_SONGS="${packaged}"
      TAPPORI_CDN_DIR="${cdn}" TAPPORI_DATA_DIR="${data}")
  endif()
endfunction()
cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL tappori_link_asset_tests
  [[${songs_packaged_arg}]] [[${TAPPORI_CDN_DIR}]] [[${TAPPORI_DATA_DIR}]])")
