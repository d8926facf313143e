#include "config_file.h"

#include "base64.h"
#include "protect.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

class ConfigFileTest : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("config-file-" + std::to_string(getpid()) + "-" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        setenv("WARDENFELL_MACHINE_KEY_DIR", (dir_ / "keys").c_str(), 1);
        path_ = (dir_ / "tollmerecfg.ini").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    void WriteRaw(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
    std::string ReadRaw() {
        std::ifstream in(path_, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path dir_;
    std::string path_;
};

TEST_F(ConfigFileTest, MissingFileMeansNotConfigured) {
    EXPECT_EQ(ReadConfigFile(path_), std::nullopt);
}

TEST_F(ConfigFileTest, WritesTwoLinesAndReadsThemBack) {
    const std::string conn = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/srv/a=b.mdb;";
    WriteConfigFile(path_, conn, 1);

    std::string text = ReadRaw();
    ASSERT_EQ(text.rfind("ZKConnStr=", 0), 0u) << text;
    size_t firstEnd = text.find("\r\n");
    EXPECT_EQ(text.substr(firstEnd), "\r\nDSType=1\r\n");
    std::string stored = text.substr(10, firstEnd - 10);
    // Protected, never plain: the stored value is Base64 of a blob this machine opens.
    EXPECT_EQ(stored.find("Provider"), std::string::npos);
    auto blob = Base64Decode(stored);
    ASSERT_TRUE(blob);
    EXPECT_EQ(UnprotectData(*blob, DataScope::LocalMachine), conn);

    auto config = ReadConfigFile(path_);
    ASSERT_TRUE(config);
    EXPECT_EQ(config->connectionString, conn);
    EXPECT_EQ(config->dataSourceType, 1);
    // Nothing but the file itself is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);  // file + keys
}

TEST_F(ConfigFileTest, ReadsHandWrittenFiles) {
    struct Case { std::string text; std::string conn; int type; };
    const Case cases[] = {
        // Names in any case; a plain connection string is used whole, "=" and ";" included.
        {"zkconnstr=Provider=SQLOLEDB.1;Data Source=db;User ID=sa\r\nDSTYPE=2\r\n",
         "Provider=SQLOLEDB.1;Data Source=db;User ID=sa", 2},
        {"ZKConnStr=a=b\nDSType=1\n", "a=b", 1},
        {"ZKConnStr=a=b\rDSType=1\r", "a=b", 1},
        // The first matching line wins; other lines are ignored.
        {"comment\r\nDSType=2\r\nZKConnStr=first\r\nZKConnStr=second\r\nDSType=1", "first", 2},
        // Valid Base64 that is no blob of ours is still the plain value.
        {"ZKConnStr=abcd\r\nDSType=1\r\n", "abcd", 1},
        {"ZKConnStr=x\r\n", "x", 0},
        {"ZKConnStr=x\r\nDSType=two\r\n", "x", 0},
        {"ZKConnStr=x\r\nDSType= 2\r\n", "x", 2},
        {"ZKConnStr=x\r\nDSType=2 \r\n", "x", 0},
        {"ZKConnStr=x\r\nDSType=99999999999\r\n", "x", 0},
        {"DSType=3\r\n", "", 3},
    };
    for (const auto& c : cases) {
        WriteRaw(c.text);
        auto config = ReadConfigFile(path_);
        ASSERT_TRUE(config) << c.text;
        EXPECT_EQ(config->connectionString, c.conn) << c.text;
        EXPECT_EQ(config->dataSourceType, c.type) << c.text;
    }
}

TEST_F(ConfigFileTest, NewFileIsWorldReadableAndARewriteKeepsTheOldMode) {
    WriteConfigFile(path_, "x", 1);
    EXPECT_EQ(fs::status(path_).permissions(), fs::perms(0644));
    fs::permissions(path_, fs::perms(0640));
    WriteConfigFile(path_, "y", 2);
    EXPECT_EQ(fs::status(path_).permissions(), fs::perms(0640));
}

TEST_F(ConfigFileTest, RewriteReplacesTheWholeFile) {
    WriteRaw("ZKConnStr=plain;Data Source=x\r\nDSType=1\r\nExtra=kept?\r\n");
    WriteConfigFile(path_, "Provider=SQLOLEDB;Data Source=srv", 2);
    std::string text = ReadRaw();
    EXPECT_EQ(text.find("Extra"), std::string::npos);
    EXPECT_EQ(text.find("plain"), std::string::npos);
    EXPECT_EQ(ReadConfigFile(path_)->connectionString, "Provider=SQLOLEDB;Data Source=srv");
}

TEST_F(ConfigFileTest, UnwritableFolderFailsWithThePath) {
    std::string inMissingFolder = (dir_ / "no-such-folder" / "tollmerecfg.ini").string();
    try {
        WriteConfigFile(inMissingFolder, "x", 1);
        FAIL() << "expected an error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(inMissingFolder), std::string::npos) << e.what();
    }
}
