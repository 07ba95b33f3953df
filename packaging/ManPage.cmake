# Writes nimbrel.1 from the program's own --help, so the manual lists exactly the options the
# program has:  cmake -DAPP=<nimbrel> -DVERSION=<x.y.z> -DOUT=<nimbrel.1> -P ManPage.cmake
execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${APP} --help
  OUTPUT_VARIABLE help RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${APP} --help failed")
endif()
string(REPLACE "\\" "\\\\" help "${help}")
string(REPLACE "-" "\\-" help "${help}")
# Semicolons would split the list of lines; they come back below.
string(REPLACE ";" "@SEMICOLON@" help "${help}")
string(REPLACE "\n" ";" lines "${help}")
set(options "")
foreach(line IN LISTS lines)
  # "  --snapshot <file>   Render the main window …": the option, then its description (CMake's
  # regular expressions have no counted repetition: two spaces are written out).
  if(line MATCHES "^  +(\\\\-.*[^ ])   *([^ ].*)$")
    string(APPEND options ".TP\n\\fB${CMAKE_MATCH_1}\\fR\n${CMAKE_MATCH_2}\n")
  elseif(line MATCHES "^      +([^ ].*)$")
    string(APPEND options "${CMAKE_MATCH_1}\n")
  endif()
endforeach()
string(REPLACE "@SEMICOLON@" ";" options "${options}")
file(WRITE ${OUT} ".TH NIMBREL 1 \"\" \"Nimbrel ${VERSION}\" \"User Commands\"
.SH NAME
nimbrel \\- dashboards for Google Cloud projects
.SH SYNOPSIS
.B nimbrel
[\\fIoptions\\fR]
.SH DESCRIPTION
Nimbrel finds the Cloud Run services, Cloud SQL databases, load balancers, instance groups,
buckets and Google APIs of a Google Cloud project through Cloud Monitoring and shows chart
panels for each. A second interactive launch brings the running window forward.
With \\fB\\-\\-snapshot\\fR it renders the dashboard to a PNG file and exits: 0 when everything
asked for was shown, 1 otherwise, 2 for a wrong option.
.SH OPTIONS
${options}.SH FILES
.TP
\\fI$XDG_DATA_HOME/Nimbrel/workspace.json\\fR
The saved projects.
.TP
\\fI$XDG_CONFIG_HOME/Nimbrel/Nimbrel.conf\\fR
The sign-in client ID, the accounts and the window's place. Secrets live in the system keychain.
")
