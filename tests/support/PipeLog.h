#pragma once
// A log that a test writes while a reader reads it: the reader waits for more in read() until
// the test closes it, as no log on disk can make it wait.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm::test {

class PipeLog final {
public:
    explicit PipeLog(const QString& path) : path_(path)
    {
        QDir().mkpath(QFileInfo(path).path());
        EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC); // never waits for a reader
        EXPECT_GE(fd_, 0);
    }
    ~PipeLog()
    {
        close();
        ::unlink(QFile::encodeName(path_).constData());
    }
    PipeLog(const PipeLog&) = delete;
    PipeLog& operator=(const PipeLog&) = delete;

    void write(const QByteArray& bytes)
    {
        EXPECT_EQ(::write(fd_, bytes.constData(), size_t(bytes.size())), bytes.size());
    }
    // Ends the log: the reader sees its end.
    void close()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    QString path_;
    int fd_ = -1;
};

} // namespace qm::test
