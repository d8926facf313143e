#include "ini_file.h"

#include <QFile>
#include <gtest/gtest.h>

#include "temp_folder.h"

using namespace platform::inifile;

namespace {

class IniFileTest : public ::testing::Test {
protected:
    TempFolder folder{"ini-file"};
    QString path = QString::fromStdString(folder.Path("tips.ini"));

    void Write(const QByteArray& text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
};

}  // namespace

TEST_F(IniFileTest, ListsTheKeysOfASectionInFileOrder) {
    Write("[Other]\nA=other\n"
          "; a comment line\n"
          "[ Tips ]\r\n"
          "Zeta = last letter first\r\n"
          "Alpha=\"quoted, with blanks \"\r\n"
          "Bare line\r\n"
          "Empty=\r\n"
          "Ünï=text in UTF-8\r\n");
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadSection("tips"), (QStringList{"Zeta", "Alpha", "Bare line", "Empty", "Ünï"}));
    EXPECT_EQ(ini.ReadString("TIPS", "zeta"), "last letter first");
    EXPECT_EQ(ini.ReadString("Tips", "Alpha"), "quoted, with blanks ");
    EXPECT_EQ(ini.ReadString("Tips", "Bare line", "default"), "");
    EXPECT_EQ(ini.ReadString("Tips", "Ünï"), "text in UTF-8");
    EXPECT_EQ(ini.ReadString("Other", "A"), "other");
}

TEST_F(IniFileTest, MissingSectionKeyOrFileReadsAsEmpty) {
    Write("before any section=ignored\n[Tips]\nA=1\n");
    TIniFile ini(path);
    EXPECT_TRUE(ini.ReadSection("None").isEmpty());
    EXPECT_EQ(ini.ReadString("Tips", "B", "default"), "default");
    EXPECT_EQ(ini.ReadString("", "before any section", "default"), "default");
    TIniFile missing(QString::fromStdString(folder.Path("missing.ini")));
    EXPECT_TRUE(missing.ReadSection("Tips").isEmpty());
}
