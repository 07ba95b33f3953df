// The one CSV writer every export uses: what it quotes is what scripts parse.
#include "values/Csv.h"

#include <QTest>

using namespace nbr;

class TestCsv : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void field_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("plain") << QStringLiteral("p95 latency (ms)") << QStringLiteral("p95 latency (ms)");
        QTest::newRow("spaces kept, unquoted") << QStringLiteral(" a b ") << QStringLiteral(" a b ");
        QTest::newRow("comma") << QStringLiteral("a,b") << QStringLiteral("\"a,b\"");
        QTest::newRow("quote doubled") << QStringLiteral("say \"hi\"") << QStringLiteral("\"say \"\"hi\"\"\"");
        QTest::newRow("line feed") << QStringLiteral("a\nb") << QStringLiteral("\"a\nb\"");
        QTest::newRow("carriage return") << QStringLiteral("a\rb") << QStringLiteral("\"a\rb\"");
        QTest::newRow("semicolon is no separator") << QStringLiteral("a;b") << QStringLiteral("a;b");
        QTest::newRow("non-ASCII") << QStringLiteral("café, “shop”") << QStringLiteral("\"café, “shop”\"");
    }

    void field()
    {
        QFETCH(QString, text);
        QFETCH(QString, written);
        QCOMPARE(Csv::field(text), written);
    }

    // Every cell is a field on its own, and the line ends in CRLF even when its cells are empty.
    void row()
    {
        QCOMPARE(Csv::row({QStringLiteral("a"), QStringLiteral("b,c"), QString(), QStringLiteral("\"")}),
            QStringLiteral("a,\"b,c\",,\"\"\"\"\r\n"));
        QCOMPARE(Csv::row({QString(), QString()}), QStringLiteral(",\r\n"));
        QCOMPARE(Csv::row({}), QStringLiteral("\r\n"));
    }

    void number_data()
    {
        QTest::addColumn<std::optional<double>>("value");
        QTest::addColumn<QString>("written");
        QTest::newRow("none") << std::optional<double>() << QString();
        QTest::newRow("zero") << std::optional(0.0) << QStringLiteral("0");
        QTest::newRow("fraction read back exactly") << std::optional(0.1) << QStringLiteral("0.1");
        QTest::newRow("negative") << std::optional(-2.5) << QStringLiteral("-2.5");
        QTest::newRow("large, no grouping") << std::optional(1234567.0) << QStringLiteral("1234567");
        QTest::newRow("tiny") << std::optional(1e-9) << QStringLiteral("1e-09");
    }

    // The shortest text that reads back as the same double, never with a locale's separators.
    void number()
    {
        QFETCH(std::optional<double>, value);
        QFETCH(QString, written);
        QCOMPARE(Csv::number(value), written);
        if (value)
            QCOMPARE(written.toDouble(), *value);
    }
};

QTEST_GUILESS_MAIN(TestCsv)
#include "tst_csv.moc"
