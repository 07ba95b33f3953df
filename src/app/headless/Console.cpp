#include "headless/Console.h"

#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace nbr::Console {

namespace {
bool outputClosed = false;
bool quietRun = false;
QtMessageHandler previousHandler = nullptr;

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool isOpen(int fd)
{
    return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

void dropNoise(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.startsWith(u"QStandardPaths: XDG_RUNTIME_DIR not set"))
        return;
    if (previousHandler)
        previousHandler(type, context, message);
}
} // namespace

void guardStandardStreams()
{
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (isOpen(fd))
            continue;
        if (fd == STDOUT_FILENO)
            outputClosed = true;
        const int null = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
}

void installNoiseFilter()
{
    previousHandler = qInstallMessageHandler(dropNoise);
}

std::optional<QString> writeOut(const QByteArray &data)
{
    if (outputClosed)
        return systemReason(EBADF) + QStringLiteral(" (standard output is closed)");
    errno = 0;
    const size_t written = std::fwrite(data.constData(), 1, size_t(data.size()), stdout);
    if (written != size_t(data.size()) || std::fflush(stdout) != 0 || std::ferror(stdout))
        return systemReason(errno != 0 ? errno : EIO);
    return std::nullopt;
}

std::optional<QString> writeFile(const QString &path, const QByteArray &data)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(data) != data.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

void error(const QString &line)
{
    std::fprintf(stderr, "nimbrel: %s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

void info(const QString &line)
{
    if (quietRun)
        return;
    std::fprintf(stderr, "nimbrel: %s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

void setQuiet(bool quiet)
{
    quietRun = quiet;
}

} // namespace nbr::Console
