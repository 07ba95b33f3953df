// Stores one secret in the session's Secret Service through the app's own keychain code, so a
// test can leave behind what an earlier run of the app would have: nbr-keychain-tool <service>
// <account>, the value on standard input. With --read it prints what the item holds instead
// (base64, or "-" when there is none), so a test can tell that a run left it as it was.
#include "AwaitTask.h"
#include "auth/Keychain.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    auto arguments = QCoreApplication::arguments();
    const bool read = arguments.value(1) == QStringLiteral("--read");
    if (read)
        arguments.removeAt(1);
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: nbr-keychain-tool [--read] <service> <account> [< value]\n");
        return 2;
    }
    const nbr::Keychain keychain(arguments[1]);
    try {
        if (read) {
            const auto value = nbr::test::awaitTask(keychain.read(arguments[2]));
            std::printf("%s\n", value ? value->toUtf8().toBase64().constData() : "-");
            return 0;
        }
        QTextStream input(stdin);
        const QString value = input.readAll().trimmed();
        nbr::test::awaitTask(keychain.set(value, arguments[2]));
    } catch (const nbr::Error &error) {
        std::fprintf(stderr, "nbr-keychain-tool: %s\n", qPrintable(error.description()));
        return 1;
    }
    return 0;
}
