// Stores one secret in the session's Secret Service through the app's own keychain code, so a
// test can leave behind what an earlier run of the app would have: nbr-keychain-tool <service>
// <account>, the value on standard input.
#include "AwaitTask.h"
#include "auth/Keychain.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const auto arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: nbr-keychain-tool <service> <account> < value\n");
        return 2;
    }
    QTextStream input(stdin);
    const QString value = input.readAll().trimmed();
    try {
        nbr::test::awaitTask(nbr::Keychain(arguments[1]).set(value, arguments[2]));
    } catch (const nbr::Error &error) {
        std::fprintf(stderr, "nbr-keychain-tool: %s\n", qPrintable(error.description()));
        return 1;
    }
    return 0;
}
