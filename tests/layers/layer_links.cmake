# Every function or object that one layer's library uses and another layer's
# library defines comes from a layer it may call. The views of the build
# stop an include of a layer above; this stops a call to it declared by
# hand, which would compile and, in the whole program, link.
#   cmake -DNM=<nm> -DTABLE=<file> -P layer_links.cmake
# A row of the table: a layer's name, its library, the layers it may call
# (comma-separated), split by "|".
cmake_minimum_required(VERSION 3.25)
if(NOT NM OR NOT TABLE)
  message(FATAL_ERROR "usage: cmake -DNM=<nm> -DTABLE=<file> -P layer_links.cmake")
endif()

# The symbols a library defines for good (not the weak copies of inline
# functions and templates that every user of them keeps), and those it uses
# without defining. Mangled names hold no ";" or space, so they make a list.
function(symbols_of library kind out)
  execute_process(COMMAND ${NM} --extern-only ${kind} ${library}
                  OUTPUT_VARIABLE text RESULT_VARIABLE rc ERROR_VARIABLE error)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${NM} ${library}: ${error}")
  endif()
  if(kind STREQUAL "--defined-only")
    string(REGEX MATCHALL " [BDGRST] [^ \n]+" found "${text}")
  else()
    string(REGEX MATCHALL " U [^ \n]+" found "${text}")
  endif()
  list(TRANSFORM found REPLACE "^ [A-Z] " "")
  list(REMOVE_DUPLICATES found)
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

file(STRINGS ${TABLE} rows)
set(names "")
foreach(row IN LISTS rows)
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 name)
  list(GET fields 1 library)
  list(LENGTH fields count)
  set(may "")
  if(count GREATER 2)
    list(GET fields 2 may)
    string(REPLACE "," ";" may "${may}")
  endif()
  list(APPEND names ${name})
  set(library_${name} ${library})
  set(may_${name} ${may})
  symbols_of(${library} --defined-only defined)
  # Who defines a symbol, looked up by its name.
  foreach(symbol IN LISTS defined)
    set_property(GLOBAL APPEND PROPERTY "defined:${symbol}" ${name})
  endforeach()
endforeach()
if(NOT names)
  message(FATAL_ERROR "${TABLE} names no layer")
endif()

# The message names what is called as the source does, where it can.
find_program(CXXFILT c++filt)
set(wrong "")
foreach(name IN LISTS names)
  symbols_of(${library_${name}} --undefined-only used)
  foreach(symbol IN LISTS used)
    get_property(definers GLOBAL PROPERTY "defined:${symbol}")
    # Outside every layer (the C++ library, Qt, the C library), or its own.
    if(NOT definers OR name IN_LIST definers)
      continue()
    endif()
    set(allowed FALSE)
    foreach(definer IN LISTS definers)
      if(definer IN_LIST may_${name})
        set(allowed TRUE)
      endif()
    endforeach()
    if(NOT allowed)
      list(JOIN definers ", " by)
      if(CXXFILT)
        execute_process(COMMAND ${CXXFILT} ${symbol} OUTPUT_VARIABLE symbol
                        OUTPUT_STRIP_TRAILING_WHITESPACE)
      endif()
      list(APPEND wrong "${name} calls ${symbol}, defined by ${by}, which it may not call")
    endif()
  endforeach()
endforeach()

if(wrong)
  foreach(line IN LISTS wrong)
    message("${line}")
  endforeach()
  message(FATAL_ERROR "a layer calls a layer it may not (docs/architecture.md, The layers)")
endif()
list(LENGTH names count)
message(STATUS "each of ${count} layers calls only layers it may call")
