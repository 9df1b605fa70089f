# Precompiled headers: every object used to parse the same standard, Qt and
# GoogleTest headers again, much of its compile time. Targets compiled with
# the same flags share one header, built once by a small target of that
# kind; a target whose flags differ would be told so by -Winvalid-pch.
# On by default in the sanitized test build only: the run build keeps its
# own flags, and at -O2 g++ 12 reports false array-bounds faults inside the
# standard headers once they come precompiled.
option(KELVARA_PRECOMPILE_HEADERS "Precompile the common system headers" ${KELVARA_SANITIZE})

set(kelvara_pch_std
  <algorithm> <array> <atomic> <chrono> <cmath> <condition_variable> <cstddef> <cstdint> <cstring>
  <deque> <filesystem> <functional> <future> <map> <memory> <mutex> <optional> <set> <span>
  <string> <string_view> <thread> <tuple> <type_traits> <utility> <variant> <vector>)
set(kelvara_pch_qt
  <QApplication> <QColor> <QFont> <QHBoxLayout> <QIcon> <QImage> <QLabel> <QMouseEvent> <QObject>
  <QPainter> <QPainterPath> <QPalette> <QPointer> <QPushButton> <QRectF> <QScrollArea> <QSlider>
  <QToolButton> <QVBoxLayout> <QWidget>)

# kelvara_pch_kind(NAME HEADERS... [LIBS ...]): the target that builds the
# precompiled header NAME for targets compiled as if they linked LIBS.
function(kelvara_pch_kind name)
  cmake_parse_arguments(K "" "" "HEADERS;LIBS;DEFINITIONS" ${ARGN})
  set(stub ${CMAKE_BINARY_DIR}/pch/${name}.cpp)
  if(NOT EXISTS ${stub})
    file(WRITE ${stub} "")
  endif()
  add_library(${name} OBJECT ${stub})
  target_link_libraries(${name} PRIVATE ${K_LIBS})
  target_compile_definitions(${name} PRIVATE ${K_DEFINITIONS})
  target_precompile_headers(${name} PRIVATE ${K_HEADERS})
endfunction()

if(KELVARA_PRECOMPILE_HEADERS)
  # The Qt libraries all build on kelvara_app_ui, which turns Qt's keywords off.
  set(kelvara_qt_definitions $<TARGET_PROPERTY:kelvara_app_ui,INTERFACE_COMPILE_DEFINITIONS>)
  kelvara_pch_kind(kelvara_pch_plain HEADERS ${kelvara_pch_std} <nlohmann/json.hpp>)
  kelvara_pch_kind(kelvara_pch_qt HEADERS ${kelvara_pch_std} ${kelvara_pch_qt}
    LIBS Qt6::Widgets DEFINITIONS ${kelvara_qt_definitions})
  if(KELVARA_BUILD_TESTS)
    kelvara_pch_kind(kelvara_pch_plain_test HEADERS ${kelvara_pch_std} <nlohmann/json.hpp> <gtest/gtest.h>
      LIBS GTest::gtest)
    kelvara_pch_kind(kelvara_pch_qt_test HEADERS ${kelvara_pch_std} ${kelvara_pch_qt} <nlohmann/json.hpp>
      <gtest/gtest.h> LIBS Qt6::Widgets GTest::gtest DEFINITIONS ${kelvara_qt_definitions})
  endif()
endif()

# kelvara_pch_kind_of(OUT DEPS...): the kind of a library of these DEPS,
# which its dependants inherit: qt for a Qt Widgets library, none for another
# Qt one (its flags match no kind), else plain.
function(kelvara_pch_kind_of out)
  set(kind plain)
  foreach(dep ${ARGN})
    if(dep STREQUAL "Qt6::Widgets")
      set(kind qt)
    elseif(dep MATCHES "^Qt6::" AND kind STREQUAL "plain")
      set(kind none)
    elseif(TARGET ${dep})
      get_target_property(dep_kind ${dep} KELVARA_PCH_KIND)
      if(dep_kind STREQUAL "qt")
        set(kind qt)
      elseif(dep_kind STREQUAL "none" AND kind STREQUAL "plain")
        set(kind none)
      endif()
    endif()
  endforeach()
  set(${out} ${kind} PARENT_SCOPE)
endfunction()

# kelvara_precompile(TARGET KIND): TARGET uses the shared header of KIND
# (plain, qt, plain_test or qt_test; none for no header).
function(kelvara_precompile target kind)
  if(KELVARA_PRECOMPILE_HEADERS AND NOT kind STREQUAL "none")
    target_precompile_headers(${target} REUSE_FROM kelvara_pch_${kind})
  endif()
endfunction()
