#pragma once

#include "alerts/AlertRow.h"

#include <QString>
#include <QStringList>

namespace nbr {

class AlertsModel;

// The open alerts of every project, as text to print: what `nimbrel --alerts` writes, so a script
// can poll alerts without the window.
namespace AlertsExport {

enum class Format { text, csv, json };

struct Result {
    // The run's exit status (the problems say which project was not read, and why): 0 every
    // project's alerts were read; 1 one was not readable (no access, not offered, not signed in),
    // whatever else happened; 3 otherwise Google failed, asked to wait or did not answer in time.
    int exitCode = 0;
    QString output;
    QStringList problems;
};

// Reads every project of `alerts` once (unless it has just been read) and waits for the reads to
// end, at most `limitMSecs`, then renders the open alerts. The model is not started: nothing is
// read again by itself.
Result run(AlertsModel &alerts, Format format, int limitMSecs = 120'000);

// Text: one aligned line per alert under a heading (severity, policy, resource, project, open
// for, condition), or "No open alerts."; CSV: a header line and one line per alert, CRLF line
// ends, fields quoted where they must be; JSON: {"alerts": [...]} with instants in RFC 3339.
QString render(const QList<AlertRow> &rows, Format format, const QDateTime &now);

} // namespace AlertsExport
} // namespace nbr
