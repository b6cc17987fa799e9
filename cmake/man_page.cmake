# Writes a program's man page from what it prints for --help: the text the operator reads in a
# terminal is the page's description, word for word.
#   cmake -DPROGRAM=path -DNAME=talvero-cli -DSUMMARY="..." -DOTHERS="talvero;talvero-camera"
#         -DVERSION=0.1.0 -DPAGE=out.1 -P man_page.cmake
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR help STREQUAL "")
    message(FATAL_ERROR "${PROGRAM} --help gave status ${status} and no text")
endif()

# The text as roff shows it verbatim: backslashes and minus signs escaped (a hyphen would not
# paste into a shell as the options' minus), and a line that starts with a control character
# kept from being read as a request.
string(REPLACE "\\" "\\e" help "${help}")
string(REPLACE "-" "\\-" help "${help}")
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
string(REPLACE "-" "\\-" summary "${SUMMARY}")
string(TOUPPER "${NAME}" title)

set(others ${OTHERS})
list(TRANSFORM others APPEND "(1)")
string(JOIN ", " see_also ${others})
string(REPLACE "-" "\\-" see_also "${see_also}")
string(REPLACE "-" "\\-" name "${NAME}")

file(WRITE ${PAGE} ".TH \"${title}\" \"1\" \"\" \"Talvero ${VERSION}\" \"Talvero\"
.SH NAME
${name} \\- ${summary}
.SH DESCRIPTION
.nf
${help}.fi
.SH SEE ALSO
${see_also}
")
