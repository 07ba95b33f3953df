#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace nbr::Console {

// First thing in main: a standard stream the caller closed (`>&-`) is pointed at /dev/null, so
// that no file or socket opened later takes its number and receives what was meant for it. A
// closed standard output is remembered: writing data to it then fails, as it should.
void guardStandardStreams();
// Drops Qt's note that XDG_RUNTIME_DIR is unset (Qt then uses a folder of its own): under cron
// it would be printed on every run while telling nothing to act on.
void installNoiseFilter();

// Writes all of `data` to standard output and flushes it. On failure, the reason as the system
// gives it ("No space left on device").
std::optional<QString> writeOut(const QByteArray &data);
// Writes `data` to `path` whole or not at all: a temporary file beside it, renamed over it only
// once everything is written. On failure nothing is left behind and the reason is answered.
std::optional<QString> writeFile(const QString &path, const QByteArray &data);

// What went wrong: "nimbrel: <line>" on standard error, always.
void error(const QString &line);
// What a run did ("nimbrel: snapshot: …"), on standard error, unless quiet.
void info(const QString &line);
void setQuiet(bool quiet);

} // namespace nbr::Console
