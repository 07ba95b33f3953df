// Runs a program and reports the most memory it ever had resident, as the kernel counted it for
// that one process: nbr-peak-rss <report file> <program> [arguments…]. The report file gets the
// program's process ID while it runs (so a test can stop it), then its peak resident size in KiB.
// Exits as the program did.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fstream>

namespace {
pid_t child = 0;

void forward(int signal)
{
    if (child > 0)
        kill(child, signal);
}
} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: nbr-peak-rss <report file> <program> [arguments...]\n");
        return 2;
    }
    child = fork();
    if (child < 0)
        return 111;
    if (child == 0) {
        execvp(argv[2], argv + 2);
        std::perror("nbr-peak-rss: exec");
        _exit(127);
    }
    std::signal(SIGTERM, forward);
    std::signal(SIGINT, forward);
    std::ofstream(argv[1]) << "pid " << child << '\n';
    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) < 0) {
        if (errno != EINTR)
            return 111;
    }
    std::ofstream(argv[1]) << "peak " << usage.ru_maxrss << '\n';
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}
