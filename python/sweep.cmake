# flowac-sweep, the package's scenario sweeps as a command: installed in bin/, it finds the
# package in ../lib/python3/dist-packages beside it (no PYTHONPATH); the build tree's copy
# (build/python/flowac-sweep) finds build/python's.
set(SWEEP_PACKAGE_DIR ../lib/python3/dist-packages)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/flowac-sweep.in ${CMAKE_CURRENT_BINARY_DIR}/install/flowac-sweep @ONLY)
install(PROGRAMS ${CMAKE_CURRENT_BINARY_DIR}/install/flowac-sweep DESTINATION bin)
set(SWEEP_PACKAGE_DIR .)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/flowac-sweep.in ${CMAKE_CURRENT_BINARY_DIR}/flowac-sweep @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(FLOWAC_TESTS)
  # The sweep against the programs (both builds), its manifest errors, stops and resume; the
  # Dask test starts a scheduler and two workers on 127.0.0.1 (skipped without python3-distributed).
  foreach(t sweep sweep_dask)
    add_test(NAME python_${t} COMMAND ${PYTHON_EXECUTABLE} -m pytest -q -p no:cacheprovider
             ${CMAKE_SOURCE_DIR}/tests/sweep/test_${t}.py)
    set_tests_properties(python_${t} PROPERTIES
      ENVIRONMENT "PYTHONPATH=${CMAKE_CURRENT_BINARY_DIR};FLOWAC_BIN=${CMAKE_BINARY_DIR};FLOWAC_SOURCE=${CMAKE_SOURCE_DIR}")
  endforeach()
endif()
if(FLOWAC_TESTS)
  # A short pass of the sweep's bench (the full one: bench/sweep.py, by hand).
  add_test(NAME bench_sweep_short COMMAND ${PYTHON_EXECUTABLE} ${CMAKE_SOURCE_DIR}/bench/sweep.py --bin ${CMAKE_BINARY_DIR}
           --count 4 --workers 2 --memory 0)
  set_tests_properties(bench_sweep_short PROPERTIES ENVIRONMENT "PYTHONPATH=${CMAKE_CURRENT_BINARY_DIR}")
endif()
