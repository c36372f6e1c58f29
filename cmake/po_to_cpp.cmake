# A .po file as a C++ table (inspection/catalogue_table.h) that the program compiles in, so that it
# speaks the catalogue's language without gettext: on Windows, and in the windows everywhere.
# cmake -DTOLMAR_PO=pl.po -DTOLMAR_PO_OUTPUT=pl_catalogue.cpp -DTOLMAR_PO_FUNCTION=PolishCatalogueTable -P po_to_cpp.cmake
#
# A .po string is a C string literal, escapes and all, so each is copied into the C++ source as it
# stands. What msgfmt leaves out is left out here too: the header, fuzzy entries and entries
# without a translation.
cmake_minimum_required(VERSION 3.20)

foreach(required TOLMAR_PO TOLMAR_PO_OUTPUT TOLMAR_PO_FUNCTION)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "po_to_cpp.cmake: ${required} is not set")
  endif()
endforeach()

file(READ "${TOLMAR_PO}" content)
# A list splits at ";" and holds "[" "]" apart: both stand for themselves in a text, so they
# travel as characters no .po file holds, and are put back on the way out.
string(ASCII 30 kSemicolon)
string(ASCII 28 kOpen)
string(ASCII 29 kClose)
string(REPLACE ";" "${kSemicolon}" content "${content}")
string(REPLACE "[" "${kOpen}" content "${content}")
string(REPLACE "]" "${kClose}" content "${content}")
string(REPLACE "\r" "" content "${content}")
string(REPLACE "\n" ";" lines "${content}")

set(entries "")
set(language "")
set(plurals "")
set(pluralExpression "")

# One entry read: msgid, msgid_plural and msgstr as lists of literals; field names what a
# continuation line adds to.
macro(begin_entry)
  set(id "")
  set(idPlural "")
  foreach(form RANGE 0 3)
    set(form${form} "")
  endforeach()
  set(field "")
  set(fuzzy FALSE)
  set(seen FALSE)
endmacro()

function(po_literal_is_empty literals result)
  string(REGEX REPLACE "\"\"[ ]*" "" rest "${literals}")
  string(STRIP "${rest}" rest)
  if(rest STREQUAL "")
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

macro(end_entry)
  if(seen)
    po_literal_is_empty("${id}" headerEntry)
    if(headerEntry)
      set(header "${form0}")
      string(REPLACE "${kSemicolon}" ";" header "${header}")
      if(header MATCHES "Language: *([A-Za-z_@]+)")
        set(language "${CMAKE_MATCH_1}")
      endif()
      if(header MATCHES "nplurals *= *([0-9]+) *; *plural *= *([^;\\\"]+);")
        set(plurals "${CMAKE_MATCH_1}")
        set(pluralExpression "${CMAKE_MATCH_2}")
      endif()
    elseif(NOT fuzzy)
      set(translated FALSE)
      set(forms "")
      foreach(form RANGE 0 3)
        po_literal_is_empty("${form${form}}" empty)
        if(NOT empty)
          set(translated TRUE)
        endif()
        if(form${form} STREQUAL "")
          set(form${form} "\"\"")
        endif()
        string(APPEND forms "${form${form}}, ")
      endforeach()
      if(idPlural STREQUAL "")
        set(idPlural "\"\"")
      endif()
      if(translated)
        string(APPEND entries "    {${id},\n     ${idPlural},\n     {${forms}}},\n")
      endif()
    endif()
  endif()
  begin_entry()
endmacro()

begin_entry()
set(lineNumber 0)
foreach(line IN LISTS lines)
  math(EXPR lineNumber "${lineNumber} + 1")
  string(STRIP "${line}" line)
  if(line MATCHES "^#,.*fuzzy")
    # Flags come before the entry they mark: the entry before it ends here.
    end_entry()
    set(fuzzy TRUE)
  elseif(line STREQUAL "" OR line MATCHES "^#")
  elseif(line MATCHES "^msgctxt ")
    message(FATAL_ERROR "${TOLMAR_PO}:${lineNumber}: msgctxt is not supported here")
  elseif(line MATCHES "^msgid (\".*\")$")
    # Taken before the entry before it ends: ending it matches expressions of its own.
    set(newId "${CMAKE_MATCH_1}")
    set(keepFuzzy ${fuzzy})
    end_entry()
    set(fuzzy ${keepFuzzy})
    set(seen TRUE)
    set(id "${newId}")
    set(field id)
  elseif(line MATCHES "^msgid_plural (\".*\")$")
    set(idPlural "${CMAKE_MATCH_1}")
    set(field idPlural)
  elseif(line MATCHES "^msgstr (\".*\")$")
    set(form0 "${CMAKE_MATCH_1}")
    set(field form0)
  elseif(line MATCHES "^msgstr${kOpen}([0-3])${kClose} (\".*\")$")
    set(form${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
    set(field form${CMAKE_MATCH_1})
  elseif(line MATCHES "^\".*\"$" AND NOT field STREQUAL "")
    string(APPEND ${field} " ${line}")
  else()
    message(FATAL_ERROR "${TOLMAR_PO}:${lineNumber}: not a line of a .po file this script reads: ${line}")
  endif()
endforeach()
end_entry()

if(language STREQUAL "" OR plurals STREQUAL "" OR pluralExpression STREQUAL "")
  message(FATAL_ERROR "${TOLMAR_PO}: the header needs Language: and Plural-Forms: nplurals=N; plural=EXPRESSION;")
endif()

get_filename_component(poName "${TOLMAR_PO}" NAME)
set(source "// Generated from ${poName} by cmake/po_to_cpp.cmake: edit the .po file, not this one.
#include \"inspection/catalogue_table.h\"

namespace tolmar::inspection {

namespace {

constexpr TCatalogueEntry kEntries[] = {
${entries}};

// The .po file's plural=, a C expression of n.
std::size_t PluralForm(std::uint64_t n) { return static_cast<std::size_t>(${pluralExpression}); }

}  // namespace

const TCatalogueTable& ${TOLMAR_PO_FUNCTION}() {
  static constexpr TCatalogueTable table{\"${language}\", ${plurals}, &PluralForm, kEntries};
  return table;
}

}  // namespace tolmar::inspection
")
string(REPLACE "${kSemicolon}" ";" source "${source}")
string(REPLACE "${kOpen}" "[" source "${source}")
string(REPLACE "${kClose}" "]" source "${source}")
file(WRITE "${TOLMAR_PO_OUTPUT}" "${source}")
