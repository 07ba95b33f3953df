#include "Updater.h"

#include "Endpoints.h"
#include "Error.h"
#include "HttpReply.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace nbr {

namespace {
const QString automaticKey = QStringLiteral("updates/automaticChecks");

struct DeleteLater {
    void operator()(QObject *object) const
    {
        if (object)
            object->deleteLater();
    }
};
} // namespace

Updater::Updater(
    QNetworkAccessManager *network, QString currentVersion, QUrl configuredFeed, QSettings *settings, QObject *parent)
    : QObject(parent)
    , m_network(network)
    , m_currentVersion(std::move(currentVersion))
    , m_configuredFeed(std::move(configuredFeed))
    , m_settings(settings)
{
}

QUrl Updater::feedURL() const
{
    const auto override = qEnvironmentVariable("NBR_FEED_URL");
    return override.isEmpty() ? m_configuredFeed : QUrl(override);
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

int Updater::compareVersions(const QString &a, const QString &b)
{
    static const QRegularExpression separators(QStringLiteral("[.\\-+ ]"));
    const auto left = a.split(separators, Qt::SkipEmptyParts);
    const auto right = b.split(separators, Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        const auto x = left.value(i, QStringLiteral("0"));
        const auto y = right.value(i, QStringLiteral("0"));
        bool xNumber = false, yNumber = false;
        const auto xValue = x.toLongLong(&xNumber);
        const auto yValue = y.toLongLong(&yNumber);
        const int order = xNumber && yNumber ? (xValue < yValue ? -1 : xValue > yValue) : x.compare(y);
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
    QPointer<Updater> self(this);
    Result result;
    const QUrl feed = feedURL();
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
    co_await qCoro(reply.get()).waitForFinished(std::chrono::milliseconds(-1));
    if (!self)
        co_return result;
    setChecking(false);
    if (reply->error() != QNetworkReply::NoError) {
        result.kind = Result::Kind::failed;
        result.message = QStringLiteral("Could not check for updates: ") + reply->errorString();
        co_return result;
    }
    try {
        const auto [version, page] = newestItem(reply->readAll());
        result.version = version;
        result.downloadPage = page;
        if (compareVersions(version, m_currentVersion) > 0) {
            result.kind = Result::Kind::available;
            result.message = QStringLiteral("Nimbrel ") + version + QStringLiteral(" is available. You have ")
                + m_currentVersion + u'.';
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
