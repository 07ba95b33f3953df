/*
 * Drives the real window, settings and project sheet with keystrokes and clicks, over a model
 * whose requests are answered by one scripted handler. The steps build on each other: the sheet
 * offers the account that sign-in stored, discovery needs the project the sheet added, and the
 * card loads once the discovered service is selected. The fixture is shared throughout, holding
 * the clock, the fake server and the requests it recorded, which are checked at the end. Steps
 * that wait for replies use the retrying checks, which keep the event loop running.
 */
#include "MainWindow.h"
#include "ModelFixture.h"
#include "loading/PanelLoad.h"
#include "net/Rfc3339.h"
#include "sidebar/SidebarFilter.h"
#include "views/dashboard/PanelCard.h"
#include "views/dialogs/AddProjectSheet.h"
#include "views/dialogs/SettingsView.h"
#include "views/sidebar/SidebarView.h"
#include "views/window/ContentView.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

using namespace nbr;
using namespace nbr::test;

// From an empty workspace to a chart of a real project's data: sign in through the settings
// window, add the project in the sheet, let discovery find its service, and read a card.
class TestEndToEnd : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void emptyWorkspaceToAChart()
    {
        ModelFixture f;
        f.now = QDateTime::currentDateTimeUtc();
        const QString email = QStringLiteral("sre@example.com");
        // Sign-in and Cloud Monitoring, answered by one fake Google.
        f.google.setHandler([&f, email](const RecordedRequest &request) -> FakeResponse {
            // The order of the tests matters: time series come first, then the consent page, and
            // whatever is left gets the token reply at the bottom.
            if (request.path.startsWith("/v3/projects/shop-prod/timeSeries")) {
                if (request.isProbe()) {
                    // Only the probe for Cloud Run finds a series; the others get an empty reply,
                    // so "checkout" is the one resource discovery can turn up.
                    if (!request.queryValue("filter").contains(u"run.googleapis.com"))
                        return FakeResponse::json({});
                    const QJsonObject series{
                        {"resource", QJsonObject{{"labels", QJsonObject{{"service_name", "checkout"}}}}}};
                    return FakeResponse::json({{"timeSeries", QJsonArray{series}}});
                }
                // The point is dated 300 seconds before the fixture's clock, read at the time of
                // the answer. Its 42.5 is the value the card has to show at the end.
                const QJsonObject point{
                    {"interval", QJsonObject{{"endTime", Rfc3339::formatSeconds(f.now.addSecs(-300))}}},
                    {"value", QJsonObject{{"doubleValue", 42.5}}}};
                return FakeResponse::json({{"timeSeries", QJsonArray{QJsonObject{{"points", QJsonArray{point}}}}}});
            }
            // Stands in for the consent page: it sends the browser straight back with a code. The
            // state is returned unchanged, since an OAuth client uses it to match the reply to its
            // own request.
            if (request.path == "/o/oauth2/v2/auth") {
                const QUrlQuery query(QString::fromLatin1(request.query));
                // The address arrives percent-encoded inside another query, so it has to be fully
                // decoded before it is a URL again.
                QUrl back(query.queryItemValue("redirect_uri", QUrl::FullyDecoded));
                back.setQuery(QStringLiteral("code=c1&state=") + query.queryItemValue("state"));
                return FakeResponse::redirect(back);
            }
            // An ID token is three parts joined by dots, and only the middle one has content here:
            // the claims as base64url without padding. The email in it is the name the account is
            // expected to get.
            const auto payload = QJsonDocument(QJsonObject{{"email", email}}).toJson(QJsonDocument::Compact);
            const QString idToken = "h."
                + QString::fromLatin1(payload.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals))
                + ".s";
            return FakeResponse::json({{"access_token", "ya29.e2e"}, {"expires_in", 3600}, {"refresh_token", "1//e2e"},
                {"id_token", idToken}});
        });

        auto model = f.makeModel();
        auto *window = new MainWindow(model.get());
        window->show();
        QCOMPARE(window->content()->detail(), ContentView::Detail::welcome);

        // Settings: enter the client, sign in.
        window->showSettings();
        SettingsView *settings = nullptr;
        // Keeps the first settings window among the top-level widgets and passes over the rest.
        for (auto *widget : QApplication::topLevelWidgets())
            settings = settings ? settings : qobject_cast<SettingsView *>(widget);
        QVERIFY(settings);
        QTest::keyClicks(settings->clientIDField(), QStringLiteral("e2e.apps"));
        QTest::keyClicks(settings->clientSecretField(), QStringLiteral("e2e-secret"));
        settings->signInButton()->click();
        // Sign-in takes several round trips, so the account is waited for, first in the model and
        // then as a row in the window.
        QTRY_COMPARE(model->accounts()->accounts(), QStringList{email});
        QTRY_COMPARE(settings->findChildren<QWidget *>(QStringLiteral("accountRow")).size(), 1);
        settings->close();

        // The sheet: a project ID and the new account.
        window->showAddProjectSheet();
        auto *sheet = window->findChild<AddProjectSheet *>();
        QVERIFY(sheet && sheet->showsProjectForm());
        QCOMPARE(sheet->accountPicker()->currentText(), email);
        QTest::keyClicks(sheet->projectIDField(), QStringLiteral("Shop-Prod"));
        sheet->addButton()->click();
        // The ID was typed with capitals and must be stored in lower case. No waiting here: the
        // project has to be in the workspace as soon as the click returns.
        QCOMPARE(
            model->projects()->workspace().projects.constFirst(), ProjectEntry(QStringLiteral("shop-prod"), email));

        // Discovery through the fake Cloud Monitoring, then the user picks the service.
        auto *sidebar = window->content()->sidebar();
        QModelIndex row;
        // The row is fetched anew on each try, because the list is still empty until discovery has
        // answered; the last try leaves the valid index for the next line.
        QTRY_VERIFY((row = sidebar->shownRows()->firstResource()).isValid());
        sidebar->tree()->setCurrentIndex(row);
        QCOMPARE(model->projects()->selection(), QStringLiteral("shop-prod/cloudRun/checkout"));
        QCOMPARE(window->content()->detail(), ContentView::Detail::resource);

        auto *card = window->findChild<PanelCard *>(QStringLiteral("panelCard.run.requests"));
        QVERIFY(card);
        // Not loading is also true before the first load begins, so a started load is required as
        // well.
        QTRY_VERIFY(card->load()->loadsStarted() > 0 && !card->load()->isLoading());
        QCOMPARE(card->findChild<QLabel *>(QStringLiteral("value"))->text(), QStringLiteral("42.5/s"));
        // Every read carried the account's token and no billing project (billing "automatic" tried it first).
        bool sawBilledRead = false;
        for (const auto &request : f.google.requests()) {
            // Sign-in requests are left out: they are made before there is a token to carry.
            if (request.path.startsWith("/v3/")) {
                QCOMPARE(request.header("Authorization"), QByteArray("Bearer ya29.e2e"));
                // One read billed to the project is enough; the others may go without the header.
                sawBilledRead = sawBilledRead || request.header("X-Goog-User-Project") == "shop-prod";
            }
        }
        QVERIFY(sawBilledRead);
        window->close();
    }
};

QTEST_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
