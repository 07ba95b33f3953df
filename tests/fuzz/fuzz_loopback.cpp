// What a browser (or anything else on this machine) sends to the sign-in listener.
#include "FuzzCheck.h"
#include "auth/LoopbackServer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString state = QStringLiteral("6F1D0C3A-STATE");
    const auto judgement = nbr::LoopbackServer::judge(nbr::fuzz::bytes(data, size), state);
    const QByteArray &answer = judgement.answer;
    FUZZ_CHECK(answer.startsWith("HTTP/1.1 200 OK\r\n") || answer.startsWith("HTTP/1.1 400 Bad Request\r\n")
        || answer.startsWith("HTTP/1.1 404 Not Found\r\n"));
    // The declared length is the page's length, and nothing of the request is echoed back.
    const auto split = answer.indexOf("\r\n\r\n");
    FUZZ_CHECK(split > 0);
    const QByteArray length = "Content-Length: " + QByteArray::number(answer.size() - split - 4) + "\r\n";
    FUZZ_CHECK(answer.contains(length));
    FUZZ_CHECK(answer.size() < 400);
    // Only the awaited redirect settles the sign-in, and only with the right state.
    if (judgement.outcome) {
        FUZZ_CHECK(answer.startsWith("HTTP/1.1 200 OK"));
        FUZZ_CHECK(judgement.outcome->value(QStringLiteral("state")) == state);
        FUZZ_CHECK(judgement.outcome->contains(QStringLiteral("code"))
            || judgement.outcome->contains(QStringLiteral("error")));
    } else {
        FUZZ_CHECK(!answer.startsWith("HTTP/1.1 200 OK"));
    }
    return 0;
}
