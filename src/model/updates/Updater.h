#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QProcessEnvironment>
#include <QSettings>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;

namespace nbr {

// A small software-update checker: reads an appcast feed (RSS 2.0 whose items carry a version and
// a download page), compares the newest version with the running one and, when it is newer,
// offers the download page. It never downloads or runs code itself.
class Updater : public QObject
{
    Q_OBJECT
public:
    struct Result {
        enum class Kind { upToDate, available, failed, notConfigured };
        Kind kind = Kind::notConfigured;
        QString version; // the newest version in the feed
        QUrl downloadPage; // where the user gets it
        QString message; // the text shown to the user
    };

    // An empty feed means updates are not configured.
    Updater(QNetworkAccessManager *network, QString currentVersion, QUrl feed, QSettings *settings,
        QObject *parent = nullptr);

    // The feed of this run: NBR_FEED_URL when set, else the build's configured address.
    static QUrl feedFromEnvironment(
        const QUrl &configured, const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

    QUrl feedURL() const { return m_feed; }
    bool canCheck() const { return !m_checking; }
    bool automaticChecks() const;
    void setAutomaticChecks(bool on);
    QString currentVersion() const { return m_currentVersion; }

    QCoro::Task<Result> check();

    // Segment by segment: numbers by value (1.10 is newer than 1.9) and before text at the same
    // position (1.0 before 1.0a, 10 before 1a); missing segments count as 0. A total order.
    static int compareVersions(const QString &a, const QString &b);
    // The newest item of an appcast: its version and page. Throws nbr::Error for a malformed feed.
    static std::pair<QString, QUrl> newestItem(const QByteArray &feed);

Q_SIGNALS:
    void canCheckChanged(bool canCheck);

private:
    void setChecking(bool checking);
    QCoro::Task<Result> checkFeed();

    QPointer<QNetworkAccessManager> m_network;
    QString m_currentVersion;
    QUrl m_feed;
    QSettings *m_settings;
    bool m_checking = false;
};

} // namespace nbr
