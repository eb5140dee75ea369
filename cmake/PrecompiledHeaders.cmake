# Precompiled headers: the Qt, standard and library headers most sources
# include, parsed once per library instead of once per source. Each set is
# compiled in the one target named here and reused by the targets that share
# its compile flags (the logic library's by the benchmarks, the test
# programs' by every test program). CONFIGURATOR_PCH turns them off.
option(CONFIGURATOR_PCH "Precompile the shared Qt and standard headers" ON)

set(CONFIGURATOR_PCH_LOGIC
  <algorithm> <array> <cmath> <cstring> <functional> <memory> <optional> <utility> <vector>
  <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QElapsedTimer> <QFile> <QFileInfo> <QHash>
  <QObject> <QPointer> <QRegularExpression> <QSet> <QString> <QStringList> <QTimer> <QVariant>
  <QVector> <pugixml.hpp>)
set(CONFIGURATOR_PCH_FORMS ${CONFIGURATOR_PCH_LOGIC}
  <QAction> <QApplication> <QCheckBox> <QComboBox> <QDialog> <QGridLayout> <QHBoxLayout>
  <QHeaderView> <QKeyEvent> <QLabel> <QLineEdit> <QMenu> <QMessageBox> <QPlainTextEdit>
  <QPushButton> <QScreen> <QStackedWidget> <QTableView> <QTreeWidget> <QVBoxLayout> <QWidget>)
# <QTest> stays out: it includes more of Qt for each module a program links
# (network, widgets), which would make one header unusable for the others.
set(CONFIGURATOR_PCH_TESTS <QTemporaryDir> <gtest/gtest.h> <gmock/gmock.h>)

# Writes beside the precompiled header of `target` the digest ccache hashes
# in its place: what the header holds, the compiler and its flags, and the
# versions of the libraries whose headers it parses.
function(configurator_pch_digest target)
  get_target_property(headers ${target} PRECOMPILE_HEADERS)
  get_target_property(dir ${target} BINARY_DIR)
  string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
  string(SHA256 digest "${headers}|${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION}|\
${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${config}}|${CONFIGURATOR_SANITIZE} ${CONFIGURATOR_FUZZ}|\
Qt ${Qt6_VERSION}|pugixml ${pugixml_VERSION}|GTest ${GTest_VERSION}")
  foreach(ext gch pch)
    file(WRITE ${dir}/CMakeFiles/${target}.dir/cmake_pch.hxx.${ext}.sum "${digest}\n")
  endforeach()
endfunction()

# Gives `target` its own precompiled header of `headers`.
function(configurator_precompile target)
  if(CONFIGURATOR_PCH)
    target_precompile_headers(${target} PRIVATE ${ARGN})
    configurator_pch_digest(${target})
  endif()
endfunction()

# Lets `target` use the precompiled header of `from`.
function(configurator_reuse_pch target from)
  if(CONFIGURATOR_PCH)
    target_precompile_headers(${target} REUSE_FROM ${from})
  endif()
endfunction()
