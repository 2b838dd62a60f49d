# GTest as a package of this build: the targets come from the googletest sources added by
# cmake/googletest.cmake, so every find_package(GTest) of the project finds them.
if(NOT TARGET GTest::gtest)
  set(GTest_FOUND FALSE)
  set(GTest_NOT_FOUND_MESSAGE "cmake/googletest.cmake was not included")
endif()
