// A server that answers every HTTP request on 127.0.0.1 with a status line and a body that never
// ends, written as fast as the peer takes it, from a thread of its own per connection: faster than
// a test's event loop can stream, and whatever that loop is doing. Prints "port <n>" once
// listening, then "sent <MiB>" after every 64 MiB, until it is killed.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {
std::atomic<long long> sent{0};

void flood(int connection)
{
    // The request head, read and thrown away: every request gets the same answer.
    char head[8192];
    std::string request;
    while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t got = read(connection, head, sizeof head);
        if (got <= 0) {
            close(connection);
            return;
        }
        request.append(head, size_t(got));
    }
    const char status[]
        = "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=UTF-8\r\nConnection: close\r\n\r\n";
    const std::vector<char> filler(1 << 20, ' ');
    if (write(connection, status, sizeof status - 1) > 0) {
        while (true) {
            const ssize_t wrote = write(connection, filler.data(), filler.size());
            if (wrote <= 0)
                break;
            const long long before = sent.fetch_add(wrote);
            if ((before + wrote) / (64 << 20) != before / (64 << 20)) {
                std::printf("sent %lld\n", (before + wrote) >> 20);
                std::fflush(stdout);
            }
        }
    }
    close(connection);
}
} // namespace

int main()
{
    std::signal(SIGPIPE, SIG_IGN);
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr *>(&address), length) != 0 || listen(listener, 64) != 0
        || getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        std::perror("nbr-flood-server");
        return 1;
    }
    std::printf("port %d\n", ntohs(address.sin_port));
    std::fflush(stdout);
    while (true) {
        const int connection = accept(listener, nullptr, nullptr);
        if (connection >= 0)
            std::thread(flood, connection).detach();
    }
}
