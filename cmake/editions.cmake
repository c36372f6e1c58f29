# The editions as documents/editions.def lists them, for the build and the packages: the program
# list TOLMAR_EDITIONS in the table's order, and for each PROGRAM of it the variables
# TOLMAR_EDITION_<PROGRAM>_<FACT>, FACT one of the row's texts below. Included by the top
# CMakeLists.txt and by cmake -P scripts that need the same facts.
set(TOLMAR_EDITIONS_DEF ${CMAKE_CURRENT_LIST_DIR}/../documents/editions.def)
cmake_path(NORMAL_PATH TOLMAR_EDITIONS_DEF)
# The texts of a row after its two C++ symbols, in the row's order (documents/editions.def says
# what each is); the program name comes first.
set(TOLMAR_EDITION_FACTS STORED_CAPTION CAPTION_SUFFIX HEADING MENU_NAME MENU_COMMENT MANUAL_WHAT MANUAL_CHANGE
    MANUAL_RULES_STEP)

if(NOT CMAKE_SCRIPT_MODE_FILE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TOLMAR_EDITIONS_DEF})
endif()

# tolmar_store_edition_row(TEXTS): stores one row from its string literals, quotes and all.
function(tolmar_store_edition_row texts)
  list(LENGTH TOLMAR_EDITION_FACTS facts)
  math(EXPR expected "${facts} + 1")
  list(LENGTH texts count)
  if(NOT count EQUAL expected)
    message(FATAL_ERROR "documents/editions.def: a row has ${count} texts, not ${expected}: ${texts}")
  endif()
  list(POP_FRONT texts program)
  string(REGEX REPLACE "^\"(.*)\"$" "\\1" program "${program}")
  if(NOT program MATCHES "^[a-z][a-z-]*$")
    message(FATAL_ERROR "documents/editions.def: '${program}' is no program name")
  endif()
  foreach(fact IN LISTS TOLMAR_EDITION_FACTS)
    list(POP_FRONT texts text)
    string(REGEX REPLACE "^\"(.*)\"$" "\\1" text "${text}")
    set(TOLMAR_EDITION_${program}_${fact} "${text}" PARENT_SCOPE)
  endforeach()
  set(TOLMAR_EDITIONS ${TOLMAR_EDITIONS} ${program} PARENT_SCOPE)
endfunction()

# Lines that are comments or preprocessor lines are skipped; a row begins with TOLMAR_EDITION( and
# runs to the next one. Its string literals are its texts: the row's form keeps ; and " out of them.
set(TOLMAR_EDITIONS "")
file(STRINGS ${TOLMAR_EDITIONS_DEF} tolmar_def_lines ENCODING UTF-8)
set(tolmar_row "")
set(tolmar_in_row FALSE)
foreach(tolmar_line IN LISTS tolmar_def_lines)
  if(tolmar_line MATCHES "^[ \t]*(//|#)")
    continue()
  endif()
  if(tolmar_line MATCHES "^TOLMAR_EDITION\\(")
    if(tolmar_in_row)
      tolmar_store_edition_row("${tolmar_row}")
    endif()
    set(tolmar_row "")
    set(tolmar_in_row TRUE)
  elseif(NOT tolmar_in_row AND NOT tolmar_line MATCHES "^[ \t]*$")
    message(FATAL_ERROR "documents/editions.def: a line outside any row: ${tolmar_line}")
  endif()
  string(REGEX MATCHALL "\"[^\"]*\"" tolmar_texts "${tolmar_line}")
  list(APPEND tolmar_row ${tolmar_texts})
endforeach()
if(tolmar_in_row)
  tolmar_store_edition_row("${tolmar_row}")
endif()
unset(tolmar_def_lines)
unset(tolmar_row)
unset(tolmar_in_row)
unset(tolmar_texts)
