# Checks every #include of the source folders against the layers they may
# use, so a shortcut across layers fails the build's tests instead of
# growing unnoticed. Run as: cmake -DROOT=<tree> -P CheckLayers.cmake
#
# Dependencies point downwards: base <- ovra (port <- link <- sensor) <-
# connection (which also sees recording, to hand a downloaded log over);
# recording <- calc <- export <- view; windows on top. The simulator sees base
# only, so it can never share the workstation's link code. The non-visual
# layers include no Qt header at all. An include without a folder is the
# file's own folder and always allowed.

if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<source tree> -P CheckLayers.cmake")
endif()

# folder: the layers (include prefixes) its files may name; the longest
# matching folder wins. "@own" stands for the file's own window area.
set(rules
  "src/base=base"
  "src/ovra/port=base ovra/port"
  "src/ovra/link=base ovra/port ovra/link"
  "src/ovra/sensor=base ovra/port ovra/link ovra/sensor"
  "src/recording=base recording"
  "src/connection=base ovra recording connection"
  "src/calc=base recording calc"
  "src/export=base recording calc export"
  "src/view=base recording calc export view"
  "src/kp=base ovra connection kp"
  "src/ui/common=base ui/common"
  "src/ui/main=base ovra connection recording calc export view kp ui"
  "src/ui=base ovra connection recording calc export view kp ui/common ui/recording @own"
  "cli=base ovra connection recording calc export view kp"
  "sim=base"
  "app=base ovra connection recording calc export view kp ui")
set(qt_free src/base src/ovra src/connection src/recording src/calc src/export)

function(rule_for file out_allowed out_folder)
  set(best "")
  set(best_allowed "")
  foreach(rule ${rules})
    string(REPLACE "=" ";" parts "${rule}")
    list(GET parts 0 folder)
    list(GET parts 1 allowed)
    string(LENGTH "${folder}" len)
    string(LENGTH "${best}" best_len)
    if(file MATCHES "^${folder}/" AND len GREATER best_len)
      set(best "${folder}")
      set(best_allowed "${allowed}")
    endif()
  endforeach()
  if(file MATCHES "^src/ui/([a-z]+)/")
    string(REPLACE "@own" "ui/${CMAKE_MATCH_1}" best_allowed "${best_allowed}")
  endif()
  string(REPLACE " " ";" best_allowed "${best_allowed}")
  list(REMOVE_DUPLICATES best_allowed)
  set(${out_allowed} "${best_allowed}" PARENT_SCOPE)
  set(${out_folder} "${best}" PARENT_SCOPE)
endfunction()

# out: whether text starts with one of the folder prefixes.
function(under_any text prefixes out)
  set(hit FALSE)
  foreach(p ${prefixes})
    if(text MATCHES "^${p}/")
      set(hit TRUE)
    endif()
  endforeach()
  set(${out} ${hit} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files RELATIVE "${ROOT}" "${ROOT}/src/*.h" "${ROOT}/src/*.cpp" "${ROOT}/cli/*.h"
     "${ROOT}/cli/*.cpp" "${ROOT}/sim/*.h" "${ROOT}/sim/*.cpp" "${ROOT}/app/*.h" "${ROOT}/app/*.cpp")
set(faults 0)
foreach(file ${files})
  rule_for("${file}" allowed folder)
  if(NOT folder)
    continue()
  endif()
  under_any("${file}" "${qt_free}" no_qt)
  file(STRINGS "${ROOT}/${file}" lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line ${lines})
    if(line MATCHES "include[ \t]*\"([^\"]+)\"")
      set(inc "${CMAKE_MATCH_1}")
      if(NOT inc MATCHES "/")
        continue()
      endif()
      under_any("${inc}" "${allowed}" ok)
      if(NOT ok)
        string(REPLACE ";" " " list_text "${allowed}")
        message("${file}: includes \"${inc}\", but ${folder} may include only: ${list_text}")
        math(EXPR faults "${faults} + 1")
      endif()
    elseif(no_qt AND line MATCHES "include[ \t]*<(Q[A-Za-z]*)")
      message("${file}: includes <${CMAKE_MATCH_1}>, but ${folder} is free of Qt")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()
endforeach()

list(LENGTH files count)
if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) cross the layers")
endif()
message("${count} files keep to their layers")
