# The test support, each built once as a small library for every test, fuzz
# target and benchmark that links it: the host double, temporary folders,
# and the runner of real tools.
add_library(host_memory STATIC ${PROJECT_SOURCE_DIR}/tests/host_memory.cc)
target_include_directories(host_memory PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(host_memory PUBLIC frame)
if(NOT FUZZ AND NOT WIN32)
  add_library(temp_dir STATIC ${PROJECT_SOURCE_DIR}/tests/temp_dir.cc)
  target_include_directories(temp_dir PUBLIC ${PROJECT_SOURCE_DIR})
  add_library(subprocess STATIC ${PROJECT_SOURCE_DIR}/tests/subprocess.cc ${PROJECT_SOURCE_DIR}/tests/fifo_peer.cc)
  target_link_libraries(subprocess PUBLIC temp_dir GTest::gtest)
endif()
