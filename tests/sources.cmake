# The suite's files, for the Linux build's suite and the Windows build's
# (tests/windows), which leaves out those that start the program as a child.
set(KELVORA_TEST_SOURCES
  test_building.cpp test_call_table.cpp test_car_motion.cpp test_command_line.cpp test_controls.cpp test_dispatcher.cpp
  test_elevator_soak.cpp test_figures.cpp test_game_end.cpp test_game_loop.cpp test_game_soak.cpp
  test_game_time.cpp test_graphics.cpp test_guard.cpp test_guard_riding.cpp test_input_script.cpp
  test_instructions.cpp test_pacer.cpp test_real_time_host.cpp test_palette_rows.cpp test_paused_mark.cpp test_player.cpp test_process.cpp test_process_endings.cpp
  test_same_game.cpp test_scaler.cpp test_services.cpp test_session.cpp test_settings_file.cpp test_stroke_font.cpp test_text.cpp
  test_title.cpp test_display_check.cpp test_video_formats.cpp test_web_key_map.cpp test_screen_changes.cpp)
if(KELVORA_WINDOW)
  # the window's own keyboard translation and the files it reads and writes
  list(APPEND KELVORA_TEST_SOURCES test_key_map.cpp test_start_files.cpp)
endif()
if(KELVORA_VIDEO)
  list(APPEND KELVORA_TEST_SOURCES test_video_file.cpp)  # decoded again with FFmpeg's libraries
endif()
