# Sound effects: sfxsynth renders each effect as a WAV file into ${TAPPORI_DATA_DIR}/Sounds.
add_executable(sfxsynth ${CMAKE_CURRENT_LIST_DIR}/sfxsynth.cpp)
target_link_libraries(sfxsynth PRIVATE tappori_songsynth)
target_compile_options(sfxsynth PRIVATE -O2)

set(sounds_stamp ${CMAKE_CURRENT_BINARY_DIR}/sounds.stamp)
add_custom_command(OUTPUT ${sounds_stamp}
  COMMAND sfxsynth ${TAPPORI_DATA_DIR}/Sounds ${sounds_stamp}
  DEPENDS sfxsynth ${CMAKE_CURRENT_LIST_FILE}
  COMMENT "Rendering the sound effects"
  VERBATIM)
add_custom_target(tappori_sounds DEPENDS ${sounds_stamp})
add_dependencies(tappori_assets tappori_sounds)
