#pragma once

#include <QTimeZone>

namespace nbr {

struct CommandLine;

// A run without a window: a picture (--snapshot), an export (--export) or a list (--list), as a
// report job starts it. It depends only on its options and the saved projects it reads: it
// never writes the workspace, the settings, the keychain or the kept session; its time range is
// fixed when it starts; each request waits up to its deadline and is sent again when Google asks
// for patience, within the run's budget. Its exit status says what it read (see --help).
namespace HeadlessRun {

// Creates the application object and runs `line`'s mode to its end; answers the exit status.
// `machineZone` is the system's own zone, taken before --tz moved the process's clock: the demo's
// made-up days follow it.
int run(int &argc, char **argv, const CommandLine &line, const QTimeZone &machineZone);

} // namespace HeadlessRun
} // namespace nbr
