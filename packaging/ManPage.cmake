# Writes nimbrel.1 from the program's own --help, so the manual lists exactly the options and exit
# statuses the program has:  cmake -DAPP=<nimbrel> -DVERSION=<x.y.z> -DOUT=<nimbrel.1> -P ManPage.cmake
cmake_policy(SET CMP0054 NEW)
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
set(notes "")
set(statuses "")
set(part options)
foreach(line IN LISTS lines)
  if(line STREQUAL "Exit status:")
    set(part statuses)
  elseif(part STREQUAL "statuses")
    # "  0  everything asked for was read", then its continuation lines.
    if(line MATCHES "^  ([0-9])  (.*)$")
      string(APPEND statuses ".TP\n\\fB${CMAKE_MATCH_1}\\fR\n${CMAKE_MATCH_2}\n")
    elseif(line MATCHES "^ +([^ ].*)$")
      string(APPEND statuses "${CMAKE_MATCH_1}\n")
    endif()
  # "  --snapshot <file>   Render the main window …": the option, then its description (CMake's
  # regular expressions have no counted repetition: two spaces are written out).
  elseif(line MATCHES "^  +(\\\\-.*[^ ])   *([^ ].*)$")
    string(APPEND options ".TP\n\\fB${CMAKE_MATCH_1}\\fR\n${CMAKE_MATCH_2}\n")
  elseif(line MATCHES "^      +([^ ].*)$")
    string(APPEND options "${CMAKE_MATCH_1}\n")
  elseif(options AND line MATCHES "^[^ ].*$")
    # The paragraph after the options.
    string(APPEND notes "${line}\n")
  endif()
endforeach()
string(REPLACE "@SEMICOLON@" ";" options "${options}")
string(REPLACE "@SEMICOLON@" ";" notes "${notes}")
string(REPLACE "@SEMICOLON@" ";" statuses "${statuses}")
file(WRITE ${OUT} ".TH NIMBREL 1 \"\" \"Nimbrel ${VERSION}\" \"User Commands\"
.SH NAME
nimbrel \\- dashboards for Google Cloud projects
.SH SYNOPSIS
.B nimbrel
[\\fIoptions\\fR]
.br
.B nimbrel \\-\\-export
\\fIcsv\\fR|\\fIjson\\fR \\fB\\-\\-select\\fR \\fIproject\\fR/\\fIkind\\fR/\\fIname\\fR [\\fIoptions\\fR]
.br
.B nimbrel \\-\\-snapshot
\\fIfile.png\\fR [\\fB\\-\\-select\\fR \\fIproject\\fR/\\fIkind\\fR/\\fIname\\fR] [\\fIoptions\\fR]
.br
.B nimbrel \\-\\-list
[\\fB\\-\\-json\\fR] [\\fIoptions\\fR]
.SH DESCRIPTION
Nimbrel finds the Cloud Run services, Cloud SQL databases, load balancers, instance groups,
buckets and Google APIs of a Google Cloud project through Cloud Monitoring and shows chart
panels for each. A second interactive launch brings the running window forward.
.PP
With \\fB\\-\\-snapshot\\fR, \\fB\\-\\-export\\fR or \\fB\\-\\-list\\fR it runs without a window, as a
report job does, and exits with a status that says what it read (see EXIT STATUS).
${notes}.SH OPTIONS
${options}.SH EXIT STATUS
${statuses}.SH ENVIRONMENT
.TP
\\fBGOOGLE_APPLICATION_CREDENTIALS\\fR
A credentials file (authorized-user or service-account key) that a run without a window reads
Google with when \\fB\\-\\-credentials\\fR names none. The window always uses the keychain.
.TP
\\fBNBR_MONITORING_URL\\fR, \\fBNBR_OAUTH_TOKEN_URL\\fR, \\fBNBR_OAUTH_AUTH_URL\\fR
Stand-ins for Google's hosts (https, or http to a loopback address).
.SH FILES
.TP
\\fI$XDG_DATA_HOME/Nimbrel/workspace.json\\fR
The saved projects.
.TP
\\fI$XDG_CONFIG_HOME/Nimbrel/Nimbrel.conf\\fR
The sign-in client ID, the accounts and the window's place. Secrets live in the system keychain.
.TP
\\fI$XDG_CACHE_HOME/Nimbrel/session.json\\fR
What the last session discovered and showed, so that the next launch, or a report, shows it at once.
")
