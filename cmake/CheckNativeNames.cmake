# No lossy conversion of a system name: the program keeps its texts in Windows-1252; a path reaches the system only
# through detail::NativePath and a name from the system comes back only through detail::FromNativeName (or
# detail::FromQtName for a name Qt gives, detail::NativeNameForMessage for a message), all in toolbox/core/FileOps.cpp
# on top of toolbox/core/Cp1252.cpp: the one place that converts. Everywhere else in the product (the libraries and
# the tester; not the tests, their support and the simulators) a line that converts otherwise fails the build.
#
#   cmake -DSOURCE_DIR=<tree> [-DFOLDERS=<folder>;...] -P CheckNativeNames.cmake
#
# A statement spread over lines can hide from it: it keeps the easy forms from being written, it proves nothing.

cmake_minimum_required(VERSION 3.25)

if(NOT FOLDERS)
  set(FOLDERS toolbox kelbus gpib rqbus filecheck tester)
endif()

# The one place that converts.
set(CONVERSION_PLACE toolbox/core/Cp1252.h toolbox/core/Cp1252.cpp toolbox/core/FileOps.h toolbox/core/FileOps.cpp)

# Files that still convert a system name lossily, to be mended (each entry is a file relative to the tree). An entry
# whose file no longer does fails the check as well, so that the list only ever shrinks.
set(KNOWN_EXCEPTIONS)

# Each rule: a regular expression on one line, and what to use instead.
set(RULES
  "(toLatin1|fromLatin1|toLocal8Bit|fromLocal8Bit|encodeName|decodeName) *\\("
  "Qt's 8-bit conversion: texts are Windows-1252 (cp1252::ToQString / FromQString), names the system's (detail::NativeNameOf / FromQtName)"
  "FromUtf8 *\\("
  "cp1252::FromUtf8 puts \"?\" for what Windows-1252 cannot hold: detail::FromNativeName (exact or nothing) or detail::NativeNameForMessage"
  "FromQString *\\(.*(QStandardPaths|QCoreApplication|QDir|QFileInfo|QFile|selectedFiles|findExecutable|[Ff]ilePath|absolutePath|canonicalPath|homePath|tempPath|currentPath|qgetenv|qEnvironmentVariable)"
  "a name from the system through cp1252::FromQString, which puts \"?\": detail::FromQtName (exact or nothing)"
  "(QStandardPaths::[A-Za-z]+|applicationDirPath|applicationFilePath|QDir::homePath|QDir::tempPath|QDir::currentPath).*\\.(toStdString|toUtf8) *\\("
  "a system path's bytes taken from Qt's decoded text: the byte sources (detail::NativeConfigHome, NativeDataHome, NativeHomeFolder) or detail::NativeNameOf"
  "ForMessage *\\( *QString::from"
  "a system name decoded for a message: detail::NativeNameForMessage")

set(files "")
foreach(folder ${FOLDERS})
  file(GLOB_RECURSE found RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.h)
  list(APPEND files ${found})
endforeach()
list(SORT files)

set(findings 0)
set(report "")
set(excused "")
foreach(file ${files})
  if(file MATCHES "(^|/)tests/" OR file MATCHES "^tester/testsupport/" OR file IN_LIST CONVERSION_PLACE)
    continue()
  endif()
  file(READ ${SOURCE_DIR}/${file} content)
  # Most files hold none of the forms: only the lines of those that do are looked at.
  set(suspect FALSE)
  set(index 0)
  list(LENGTH RULES count)
  while(index LESS count)
    list(GET RULES ${index} pattern)
    math(EXPR index "${index} + 2")
    if(content MATCHES "${pattern}")
      set(suspect TRUE)
    endif()
  endwhile()
  if(NOT suspect)
    continue()
  endif()
  # One list element per line: the characters CMake's lists take specially are set aside first.
  string(REPLACE ";" "<semicolon>" content "${content}")
  string(REPLACE "[" "<bracket>" content "${content}")
  string(REPLACE "]" "<endbracket>" content "${content}")
  string(REPLACE "\n" ";" lines "${content}")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    set(index 0)
    while(index LESS count)
      list(GET RULES ${index} pattern)
      math(EXPR index "${index} + 1")
      list(GET RULES ${index} advice)
      math(EXPR index "${index} + 1")
      if(line MATCHES "${pattern}")
        if(file IN_LIST KNOWN_EXCEPTIONS)
          list(APPEND excused ${file})
        else()
          math(EXPR findings "${findings} + 1")
          string(STRIP "${line}" shown)
          string(REPLACE "<semicolon>" ";" shown "${shown}")
          string(REPLACE "<bracket>" "[" shown "${shown}")
          string(REPLACE "<endbracket>" "]" shown "${shown}")
          string(APPEND report "${file}:${number}: ${advice}\n    ${shown}\n")
        endif()
      endif()
    endwhile()
  endforeach()
endforeach()

foreach(file ${KNOWN_EXCEPTIONS})
  if(EXISTS ${SOURCE_DIR}/${file} AND NOT file IN_LIST excused)
    math(EXPR findings "${findings} + 1")
    string(APPEND report "${file}: converts nothing lossily any more: take it off KNOWN_EXCEPTIONS in cmake/CheckNativeNames.cmake\n")
  endif()
endforeach()

if(findings GREATER 0)
  message(FATAL_ERROR "Native names: found ${findings} lossy conversion(s) of system names outside "
                      "toolbox/core/FileOps.cpp:\n${report}")
endif()
