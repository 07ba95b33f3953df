#include "values/ProjectEntry.h"
#include "values/ProjectID.h"

#include <QTest>

using namespace nbr;

Q_DECLARE_METATYPE(std::optional<nbr::ReadBilling>)

class TestProjectEntry : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void basics()
    {
        const ProjectEntry demo(QStringLiteral("demo-shop-prod"));
        QVERIFY(demo.isDemo());
        QCOMPARE(demo.id(), QStringLiteral("demo-shop-prod"));
        QCOMPARE(demo.billing(), ReadBilling::automatic);
        QCOMPARE(demo.billingFellBackAt, std::nullopt);
        const ProjectEntry real(QStringLiteral("shop"), QStringLiteral("a@example.com"), ReadBilling::app);
        QVERIFY(!real.isDemo());
        QCOMPARE(real.billing(), ReadBilling::app);
        QCOMPARE(ProjectEntry::fallbackRetry, 86400.0);
    }

    void billing_data()
    {
        QTest::addColumn<std::optional<ReadBilling>>("readBilling");
        QTest::addColumn<int>("secondsSinceFallback"); // -1: never fell back
        QTest::addColumn<bool>("billsItself");
        QTest::addColumn<bool>("fallenBack");
        const std::optional<ReadBilling> none;
        QTest::newRow("none, never fell back") << none << -1 << true << false;
        QTest::newRow("none, exactly a day ago") << none << 86400 << true << false;
        QTest::newRow("none, a second short of a day") << none << 86399 << false << true;
        QTest::newRow("automatic, recent") << std::optional(ReadBilling::automatic) << 10 << false << true;
        QTest::newRow("automatic, long ago") << std::optional(ReadBilling::automatic) << 200000 << true << false;
        QTest::newRow("project, recent") << std::optional(ReadBilling::project) << 10 << true << false;
        QTest::newRow("project, never") << std::optional(ReadBilling::project) << -1 << true << false;
        QTest::newRow("app, never") << std::optional(ReadBilling::app) << -1 << false << false;
        QTest::newRow("app, recent") << std::optional(ReadBilling::app) << 10 << false << false;
    }

    void billing()
    {
        QFETCH(std::optional<ReadBilling>, readBilling);
        QFETCH(int, secondsSinceFallback);
        QFETCH(bool, billsItself);
        QFETCH(bool, fallenBack);
        const auto now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
        ProjectEntry entry(QStringLiteral("shop-prod"), QStringLiteral("a@example.com"), readBilling);
        if (secondsSinceFallback >= 0)
            entry.billingFellBackAt = now.addSecs(-secondsSinceFallback);
        QCOMPARE(entry.billsItself(now), billsItself);
        QCOMPARE(entry.isFallenBack(now), fallenBack);
    }

    void projectIDs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "demo-shop-prod" << true;
        QTest::newRow("domain scoped") << "teamdomain:my-project-1" << true;
        QTest::newRow("dotted domain") << "example.com:my-project" << true;
        QTest::newRow("shortest") << "abcdef" << true;
        QTest::newRow("longest, 30") << QString(u'a' + QString(29, u'b')) << true;
        QTest::newRow("31 characters") << QString(u'a' + QString(30, u'b')) << false;
        QTest::newRow("capitals") << "My-Project" << false;
        QTest::newRow("too short") << "abc12" << false;
        QTest::newRow("leading digit") << "1project" << false;
        QTest::newRow("trailing hyphen") << "my-project-" << false;
        QTest::newRow("surrounding spaces") << " my-project " << false;
        QTest::newRow("trailing newline") << "my-project\n" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("domain ends with hyphen") << "team-:my-project" << false;
        QTest::newRow("slash") << "my/project" << false;
    }

    void projectIDs()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(ProjectID::isValid(text), valid);
    }

    // What the sheet checks and what the model stores are the same text.
    void normalisedProjectIDs_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("valid");
        QTest::newRow("blanks, capitals and a line break") << "  My-Project-123\n"
                                                           << "my-project-123" << true;
        QTest::newRow("tab and carriage return") << "\tshop-prod\r\n"
                                                 << "shop-prod" << true;
        QTest::newRow("no-break spaces from a web page") << "\u00a0shop-prod\u00a0"
                                                         << "shop-prod" << true;
        QTest::newRow("domain scoped in capitals") << "Example.COM:My-Project"
                                                   << "example.com:my-project" << true;
        QTest::newRow("blank inside stays") << " my project "
                                            << "my project" << false;
        QTest::newRow("only blanks") << " \n "
                                     << "" << false;
        QTest::newRow("too short after trimming") << "  ABC12  "
                                                  << "abc12" << false;
    }

    void normalisedProjectIDs()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(bool, valid);
        QCOMPARE(ProjectID::normalised(typed), stored);
        QCOMPARE(ProjectID::isValid(ProjectID::normalised(typed)), valid);
    }
};

QTEST_GUILESS_MAIN(TestProjectEntry)
#include "tst_projectentry.moc"
