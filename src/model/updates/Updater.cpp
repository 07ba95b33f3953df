#include "updates/Updater.h"

#include "ModelLogging.h"
#include "net/Endpoints.h"
#include "net/HttpReply.h"
#include "values/Error.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>

namespace nbr {

namespace {
const QString automaticKey = QStringLiteral("updates/automaticChecks");
} // namespace

Updater::Updater(
    QNetworkAccessManager *network, QString currentVersion, QUrl feed, QSettings *settings, QObject *parent)
    : QObject(parent)
    , m_network(network)
    , m_currentVersion(std::move(currentVersion))
    , m_feed(std::move(feed))
    , m_settings(settings)
{
}

QUrl Updater::feedFromEnvironment(const QUrl &configured, const QProcessEnvironment &environment)
{
    const auto override = environment.value(QStringLiteral("NBR_FEED_URL"));
    return override.isEmpty() ? configured : QUrl(override);
}

bool Updater::automaticChecks() const
{
    return m_settings->value(automaticKey, true).toBool();
}

void Updater::setAutomaticChecks(bool on)
{
    m_settings->setValue(automaticKey, on);
}

void Updater::setChecking(bool checking)
{
    if (checking == m_checking)
        return;
    m_checking = checking;
    Q_EMIT canCheckChanged(!checking);
}

namespace {
bool isNumber(const QString &segment)
{
    return !segment.isEmpty()
        && std::all_of(segment.cbegin(), segment.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Digits of any length compared as numbers: leading zeros aside, the longer is larger.
int compareNumbers(QStringView x, QStringView y)
{
    while (x.size() > 1 && x.front() == u'0')
        x = x.sliced(1);
    while (y.size() > 1 && y.front() == u'0')
        y = y.sliced(1);
    if (x.size() != y.size())
        return x.size() < y.size() ? -1 : 1;
    return x.compare(y);
}
} // namespace

int Updater::compareVersions(const QString &a, const QString &b)
{
    static const QRegularExpression separators(QStringLiteral("[.\\-+ ]"));
    const auto left = a.split(separators, Qt::SkipEmptyParts);
    const auto right = b.split(separators, Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        const auto x = left.value(i, QStringLiteral("0"));
        const auto y = right.value(i, QStringLiteral("0"));
        const bool xNumber = isNumber(x), yNumber = isNumber(y);
        // A total order: numbers by value, before any text at the same position; texts by code unit.
        int order = 0;
        if (xNumber && yNumber)
            order = compareNumbers(x, y);
        else if (xNumber != yNumber)
            order = xNumber ? -1 : 1;
        else
            order = x.compare(y);
        if (order != 0)
            return order < 0 ? -1 : 1;
    }
    return 0;
}

std::pair<QString, QUrl> Updater::newestItem(const QByteArray &feed)
{
    QXmlStreamReader xml(feed);
    QString newestVersion;
    QUrl newestPage;
    QString version;
    QUrl page;
    bool inItem = false;
    bool sawRSS = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto name = xml.name();
            if (name == u"rss")
                sawRSS = true;
            else if (name == u"item") {
                inItem = true;
                version.clear();
                page.clear();
            } else if (inItem && (name == u"version" || name == u"shortVersionString")) {
                const auto text = xml.readElementText();
                if (name == u"shortVersionString" || version.isEmpty())
                    version = text;
            } else if (inItem && name == u"link") {
                page = QUrl(xml.readElementText().trimmed());
            } else if (inItem && name == u"enclosure") {
                const auto attributes = xml.attributes();
                for (const auto &attribute : attributes) {
                    if (attribute.name() == u"shortVersionString"
                        || (version.isEmpty() && attribute.name() == u"version"))
                        version = attribute.value().toString();
                }
            }
        } else if (xml.isEndElement() && xml.name() == u"item") {
            inItem = false;
            if (!version.isEmpty() && (newestVersion.isEmpty() || compareVersions(version, newestVersion) > 0)) {
                newestVersion = version;
                newestPage = page;
            }
        }
    }
    if (xml.hasError() || !sawRSS)
        throw Error(QStringLiteral("The update feed could not be read."));
    if (newestVersion.isEmpty())
        throw Error(QStringLiteral("The update feed lists no version."));
    return {newestVersion, newestPage};
}

QCoro::Task<Updater::Result> Updater::check()
{
    const QString line = requestLine("GET", m_feed);
    Result result = co_await checkFeed();
    if (result.kind == Result::Kind::failed)
        qCWarning(lcUpdates).noquote() << line << "failed:" << result.message;
    else
        qCDebug(lcUpdates).noquote() << line << "newest:" << result.version << "running:" << m_currentVersion;
    co_return result;
}

QCoro::Task<Updater::Result> Updater::checkFeed()
{
    QPointer<Updater> self(this);
    Result result;
    const QUrl feed = m_feed;
    if (feed.isEmpty()) {
        result.message = QStringLiteral("Updates are not configured for this build.");
        co_return result;
    }
    if (!Endpoints::isAcceptable(feed) || !m_network) {
        result.kind = Result::Kind::failed;
        result.message = QStringLiteral("The update feed must be an https address.");
        co_return result;
    }
    setChecking(true);
    QNetworkRequest request(feed);
    request.setTransferTimeout(60'000);
    ReplyPtr reply(m_network->get(request));
    // A feed is a few kilobytes: one that never ends or trickles is given up like any request.
    const ReplyBody answer = co_await readWithin(reply.get(), {std::chrono::seconds(60), 8LL * 1024 * 1024});
    const ReplyEnd end = answer.end;
    if (!self)
        co_return result;
    setChecking(false);
    if (end != ReplyEnd::finished) {
        result.kind = Result::Kind::failed;
        result.message = end == ReplyEnd::tooLarge
            ? QStringLiteral("The update feed could not be read.")
            : QStringLiteral("Could not check for updates: the feed did not answer in time.");
        co_return result;
    }
    if (reply->error() != QNetworkReply::NoError) {
        result.kind = Result::Kind::failed;
        result.message = QStringLiteral("Could not check for updates: ") + reply->errorString();
        co_return result;
    }
    try {
        const auto [version, page] = newestItem(answer.bytes);
        result.version = version;
        // The feed decides what the browser opens: only a web page (https, or http on this
        // machine) is offered, never a file, a launcher or another scheme.
        const bool safePage = page.isValid() && Endpoints::isAcceptable(page);
        if (safePage)
            result.downloadPage = page;
        if (compareVersions(version, m_currentVersion) > 0) {
            result.kind = Result::Kind::available;
            result.message = QStringLiteral("Nimbrel ") + version + QStringLiteral(" is available. You have ")
                + m_currentVersion + u'.';
            if (!safePage)
                result.message += QStringLiteral(" The feed's download link is not an https address, so it is not "
                                                 "offered.");
        } else {
            result.kind = Result::Kind::upToDate;
            result.message = QStringLiteral("Nimbrel ") + m_currentVersion + QStringLiteral(" is the newest version.");
        }
    } catch (const Error &error) {
        result.kind = Result::Kind::failed;
        result.message = error.description();
    }
    co_return result;
}

} // namespace nbr
