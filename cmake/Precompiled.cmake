# Precompiled headers: the standard library's and wxWidgets' headers that most files include are
# parsed once per kind of target instead of in every file (measured in the sanitizer build: a
# fifth to a quarter of a file's compile time, see docs/conventions.md, "Building"). GCC takes a
# precompiled header only with the flags it was made with, and libraries (-fPIC) and programs
# (-fPIE) differ: each kind has its own, made once and reused by all targets of the kind. Files
# with flags of their own simply parse the headers.
# Only in unoptimised builds (`make test`'s): with optimisation GCC reports the standard headers'
# inlining warnings (-Warray-bounds in std::string) through a precompiled header, which it hides
# when it reads them as system headers.
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(pch_default ON)
else()
  set(pch_default OFF)
endif()
option(VOSTREL_PCH "Precompile the common standard library and wxWidgets headers" ${pch_default})

set(VOSTREL_PCH_BASE_HEADERS
    <algorithm> <atomic> <cstdint> <cstdio> <cstdlib> <cstring> <filesystem> <functional> <map> <memory>
    <mutex> <optional> <set> <string> <utility> <vector>
    <wx/datetime.h> <wx/filename.h> <wx/log.h> <wx/string.h> <wx/utils.h> <wx/xml/xml.h>)
# Only windowing code may use wx core: its headers go only into the windowing kinds.
set(VOSTREL_PCH_WINDOWS_HEADERS ${VOSTREL_PCH_BASE_HEADERS} <wx/wx.h>)
set(VOSTREL_PCH_TEST_HEADERS ${VOSTREL_PCH_BASE_HEADERS} <gtest/gtest.h>)
set(VOSTREL_PCH_TEST_WINDOWS_HEADERS ${VOSTREL_PCH_WINDOWS_HEADERS} <gtest/gtest.h>)

# vostrel_precompile(target KIND): KIND is BASE or WINDOWS (static libraries), TEST or
# TEST_WINDOWS (test programs). GCC refuses a precompiled header made with a macro that the file
# using it lacks, so each kind's header is made by a target of its own that carries only what all
# targets of the kind have (the libraries' usage requirements), and the targets reuse it.
function(vostrel_precompile target kind)
  if(NOT VOSTREL_PCH)
    return()
  endif()
  set(maker vostrel_pch_${kind})
  string(TOLOWER ${maker} maker)
  if(NOT TARGET ${maker})
    set(source ${PROJECT_BINARY_DIR}/${maker}.cpp)
    file(WRITE ${source} "// Only makes the precompiled header of its kind.\n")
    add_library(${maker} OBJECT ${source})
    if(kind MATCHES "^TEST")
      # Compiled as the test programs are.
      set_target_properties(${maker} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
      target_compile_options(${maker} PRIVATE -fPIE)
      target_link_libraries(${maker} PRIVATE vostrel_test_support)
    elseif(kind STREQUAL "WINDOWS")
      target_link_libraries(${maker} PRIVATE vostrel_wx)
    else()
      target_link_libraries(${maker} PRIVATE vostrel_wx_base)
    endif()
    target_precompile_headers(${maker} PRIVATE ${VOSTREL_PCH_${kind}_HEADERS})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${maker})
endfunction()
