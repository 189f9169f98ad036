# The dialogs: protocol tables, results against a real image handling, screenshots.
target_sources(vyx-widgets-tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DialogFactoryTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DialogProtocolTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DialogPayloadsTest.cpp)
target_include_directories(vyx-widgets-tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../../src)
