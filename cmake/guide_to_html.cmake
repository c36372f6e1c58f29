# Run at build time (cmake -P): turns one Markdown guide into a page any browser shows, with the
# pictures beside it. Set by the caller: TOLMAR_CMARK (cmark-gfm), TOLMAR_GUIDE_SOURCE,
# TOLMAR_GUIDE_OUTPUT, TOLMAR_GUIDE_LANGUAGE (pl, en).
execute_process(COMMAND "${TOLMAR_CMARK}" --extension table --validate-utf8 --to html "${TOLMAR_GUIDE_SOURCE}"
                OUTPUT_VARIABLE body RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmark-gfm could not read ${TOLMAR_GUIDE_SOURCE}")
endif()

# The guides link each other as Markdown; the pages link the pages.
string(REPLACE "href=\"guide-en.md" "href=\"guide-en.html" body "${body}")
string(REPLACE "href=\"przewodnik.md" "href=\"przewodnik.html" body "${body}")

# cmark-gfm gives headings no anchor, but the tables of contents link them the way Markdown
# viewers name them: the heading's text in lower case, punctuation dropped, blanks as hyphens.
set(with_ids "")
set(rest "${body}")
while(rest MATCHES "<h([2-4])>")
  set(level ${CMAKE_MATCH_1})
  string(FIND "${rest}" "<h${level}>" start)
  string(FIND "${rest}" "</h${level}>" end)
  math(EXPR text_start "${start} + 4")
  math(EXPR text_length "${end} - ${text_start}")
  string(SUBSTRING "${rest}" 0 ${start} before)
  string(SUBSTRING "${rest}" ${text_start} ${text_length} text)
  math(EXPR after_start "${end} + 5")
  string(SUBSTRING "${rest}" ${after_start} -1 rest)

  string(REGEX REPLACE "<[^>]*>" "" anchor "${text}")
  string(REPLACE "&amp;" "" anchor "${anchor}")
  string(REPLACE "&quot;" "" anchor "${anchor}")
  string(TOLOWER "${anchor}" anchor)
  foreach(pair "Ą;ą" "Ć;ć" "Ę;ę" "Ł;ł" "Ń;ń" "Ó;ó" "Ś;ś" "Ź;ź" "Ż;ż")
    list(GET pair 0 upper)
    list(GET pair 1 lower)
    string(REPLACE "${upper}" "${lower}" anchor "${anchor}")
  endforeach()
  foreach(mark "„" "”" "“" "‘" "’" "«" "»" "—" "–" "…" "→" "÷" "×")
    string(REPLACE "${mark}" "" anchor "${anchor}")
  endforeach()
  string(REGEX REPLACE "[]!\"#$%&'()*+,./:;<=>?@[\\^`{|}~]" "" anchor "${anchor}")
  string(REPLACE " " "-" anchor "${anchor}")
  string(APPEND with_ids "${before}<h${level} id=\"${anchor}\">${text}</h${level}>")
endwhile()
string(APPEND with_ids "${rest}")

string(REGEX MATCH "<h1>([^<]*)</h1>" title_match "${with_ids}")
set(title "${CMAKE_MATCH_1}")
file(WRITE "${TOLMAR_GUIDE_OUTPUT}" "<!DOCTYPE html>
<html lang=\"${TOLMAR_GUIDE_LANGUAGE}\">
<head>
<meta charset=\"utf-8\">
<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">
<title>${title}</title>
<style>
body { font-family: \"Segoe UI\", \"Liberation Sans\", Arial, sans-serif; line-height: 1.45;
       max-width: 62em; margin: 1em auto; padding: 0 1em; color: #1b1b1b; }
table { border-collapse: collapse; margin: 1em 0; }
th, td { border: 1px solid #b8b8b8; padding: 0.3em 0.6em; vertical-align: top; text-align: left; }
th { background: #eeeeee; }
img { max-width: 100%; height: auto; }
pre { background: #f4f4f4; padding: 0.6em; overflow-x: auto; white-space: pre-wrap; overflow-wrap: anywhere; }
code { font-family: Consolas, \"Liberation Mono\", monospace; overflow-wrap: anywhere; }
blockquote { border-left: 4px solid #c8c8c8; margin-left: 0; padding-left: 1em; }
</style>
</head>
<body>
${with_ids}</body>
</html>
")
