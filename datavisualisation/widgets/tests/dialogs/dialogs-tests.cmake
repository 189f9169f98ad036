# The dialogs: protocol tables, results against a real image handling, screenshots.
target_sources(widgets-tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DialogFactoryTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DialogProtocolTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DialogPayloadsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DialogsOnFilesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DialogsOnWidgetTest.cpp)
target_include_directories(widgets-tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../../src)
# The dialog screenshots again on an X server, kept in <output>/dialog-screenshots/xcb.
add_test(NAME DialogScreenshotsUnderXvfb
  COMMAND xvfb-run -a $<TARGET_FILE:widgets-tests> --gtest_filter=DialogsOnFiles.ScreenshotOfEachDialog)
set_tests_properties(DialogScreenshotsUnderXvfb PROPERTIES
  LABELS screen TIMEOUT 120 ENVIRONMENT "VYX_OUTPUT_DIR=${VYX_OUTPUT_DIR};QT_QPA_PLATFORM=xcb")
# Under ThreadSanitizer the program on an X display reports Qt's own threads (its D-Bus connection,
# its X event queue), which are not instrumented; the same screenshots are taken offscreen there.
if(VYX_SANITIZE STREQUAL "thread")
  set_tests_properties(DialogScreenshotsUnderXvfb PROPERTIES DISABLED TRUE)
endif()
