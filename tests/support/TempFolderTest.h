#pragma once
// A test with a fresh folder of its own for the files it writes and reads back.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qm::test {

class TempFolderTest : public testing::Test {
protected:
    QString path(const QString& name) const { return dir_.filePath(name); }

    // Writes `content` as the file `name` of the folder; its path.
    QString writeFile(const QString& name, const QByteArray& content) const
    {
        const QString p = path(name);
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << p.toStdString();
        EXPECT_EQ(f.write(content), content.size()) << p.toStdString();
        return p;
    }

    static QByteArray readFile(const QString& p)
    {
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << p.toStdString();
        return f.readAll();
    }

    QTemporaryDir dir_;
};

} // namespace qm::test
