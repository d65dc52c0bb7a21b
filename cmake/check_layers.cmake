# Which modules each module of src/ may include, lowest layer first. An include of
# another module's header that is not in its row is refused, naming file and line.
# Used at configure time (include + quarne_check_layers) and as a test (cmake -P).

cmake_policy(SET CMP0057 NEW)

set(QUARNE_LAYERS_station     station)
set(QUARNE_LAYERS_machine     machine)
set(QUARNE_LAYERS_boxes       boxes machine)
set(QUARNE_LAYERS_host        host machine)
set(QUARNE_LAYERS_acquisition acquisition station machine)
set(QUARNE_LAYERS_screen      screen station machine)
set(QUARNE_LAYERS_files       files station machine)
set(QUARNE_LAYERS_uplink      uplink station machine)
set(QUARNE_LAYERS_status_page status_page station machine)
set(QUARNE_LAYERS_mqtt        mqtt station machine)
set(QUARNE_LAYERS_control     control acquisition screen files uplink mqtt status_page station host boxes machine)

# Headers refused to a module although their module is in its row: control/ draws
# nothing itself, it calls screen/.
set(QUARNE_REFUSED_control    machine/graphics.h)

function(quarne_check_layers source_dir)
  file(GLOB_RECURSE files RELATIVE ${source_dir} ${source_dir}/*.h ${source_dir}/*.cpp)
  set(faults "")
  foreach(relative IN LISTS files)
    string(REGEX MATCH "^[^/]+" module "${relative}")
    if(NOT DEFINED QUARNE_LAYERS_${module})
      string(APPEND faults "  src/${relative}: module ${module} is not in cmake/check_layers.cmake\n")
      continue()
    endif()
    file(STRINGS ${source_dir}/${relative} lines)
    set(line_number 0)
    foreach(line IN LISTS lines)
      math(EXPR line_number "${line_number} + 1")
      if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^/\"]+)/([^\"]+)\"")
        set(target ${CMAKE_MATCH_1})
        if(NOT target IN_LIST QUARNE_LAYERS_${module})
          list(JOIN QUARNE_LAYERS_${module} " " allowed)
          string(APPEND faults
            "  src/${relative}:${line_number}: ${module}/ includes ${target}/${CMAKE_MATCH_2}; "
            "${module}/ may include only: ${allowed}\n")
          # The whole state is control's; a lower layer takes the records it needs.
          if("${target}/${CMAKE_MATCH_2}" STREQUAL "control/station_state.h")
            string(APPEND faults
              "    the whole StationState is control's: take the records of src/station/ it is made of\n")
          endif()
        elseif("${target}/${CMAKE_MATCH_2}" IN_LIST QUARNE_REFUSED_${module})
          string(APPEND faults
            "  src/${relative}:${line_number}: ${module}/ includes ${target}/${CMAKE_MATCH_2}, "
            "which cmake/check_layers.cmake refuses to ${module}/\n")
        endif()
      endif()
    endforeach()
  endforeach()
  if(faults)
    message(FATAL_ERROR "An include points against the layers:\n${faults}")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND QUARNE_SOURCE_DIR)
  quarne_check_layers(${QUARNE_SOURCE_DIR})
endif()
