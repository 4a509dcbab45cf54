// The translation unit that compiles the test programs' shared precompiled header
// (tests/CMakeLists.txt: racer_test_pch).
