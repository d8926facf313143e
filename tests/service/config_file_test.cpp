#include "config_file.h"

#include "base64.h"
#include "child_process.h"
#include "protect.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <vector>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform::base64;
using namespace platform::protect;
using namespace tollmere;

namespace fs = std::filesystem;

class ConfigFileTest : public testing::Test {
protected:
    void SetUp() override {
        setenv("WARDENFELL_MACHINE_KEY_DIR", (dir_ / "keys").c_str(), 1);
        path_ = (dir_ / "tollmerecfg.ini").string();
    }

    void WriteRaw(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
    std::string ReadRaw() {
        std::ifstream in(path_, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    TempFolder folder_{"config-file"};
    fs::path dir_ = folder_.Folder();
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

TEST_F(ConfigFileTest, PlainValuesOfOlderServersAreReadAsWindows1252) {
    struct Case { std::string stored, read; };
    const Case cases[] = {
        {"Provider=SQLOLEDB;Initial Catalog=Caf\xE9;Password=\x80x", "Provider=SQLOLEDB;Initial Catalog=Caf\xC3\xA9;Password=\xE2\x82\xACx"},
        // UTF-8 text stays as it is.
        {"Initial Catalog=Caf\xC3\xA9", "Initial Catalog=Caf\xC3\xA9"},
    };
    for (const auto& c : cases) {
        WriteRaw("ZKConnStr=" + c.stored + "\r\nDSType=2\r\n");
        EXPECT_EQ(ReadConfigFile(path_)->connectionString, c.read) << c.stored;
    }
}

// The stored value is still read as plain text when the key cannot open it,
// but the reader learns why, naming the key file; reading creates no key.
TEST_F(ConfigFileTest, KeyStoreFaultsAreNamedAndNoKeyIsMade) {
    const fs::path key = dir_ / "keys" / "protection.key";
    struct Case { const char* name; std::function<void()> spoil; std::string cause; };
    const Case cases[] = {
        {"readable by others", [&] { fs::permissions(key, fs::perms(0644)); }, "its mode must be 0600"},
        {"missing", [&] { fs::remove(key); }, "does not exist"},
        {"another machine's", [&] { std::ofstream(key, std::ios::binary) << std::string(32, 'M'); },
         "protected with another key"},
    };
    for (const Case& c : cases) {
        fs::remove_all(dir_ / "keys");
        WriteConfigFile(path_, "Provider=SQLOLEDB;Data Source=srv", 2);
        std::string stored = ReadRaw().substr(10, ReadRaw().find("\r\n") - 10);
        c.spoil();
        bool keyThere = fs::exists(key);
        auto config = ReadConfigFile(path_);
        ASSERT_TRUE(config) << c.name;
        EXPECT_EQ(config->connectionString, stored) << c.name;
        EXPECT_NE(config->protectionProblem.find("stored in '" + path_ + "' cannot be unprotected"),
                  std::string::npos) << config->protectionProblem;
        EXPECT_NE(config->protectionProblem.find("key file " + key.string()), std::string::npos)
            << config->protectionProblem;
        EXPECT_NE(config->protectionProblem.find(c.cause), std::string::npos) << config->protectionProblem;
        EXPECT_EQ(fs::exists(key), keyThere) << c.name;
    }
    // A plain value, even one that is valid Base64, has nothing to report.
    WriteRaw("ZKConnStr=abcd\r\nDSType=1\r\n");
    EXPECT_EQ(ReadConfigFile(path_)->protectionProblem, "");
}

// Another process that holds a file locked, as a writer at work holds its
// temporary file, until the object goes and kills it, as a writer may die.
class LockingProcess {
public:
    explicit LockingProcess(const std::string& file) {
        int ready[2];
        if (pipe(ready) != 0) throw std::runtime_error("pipe");
        process_ = std::make_unique<ChildProcess>([&]() -> int {
            int fd = open(file.c_str(), O_RDWR | O_CREAT, 0600);
            char byte = fd >= 0 && flock(fd, LOCK_EX) == 0 ? 'L' : 'E';
            (void)!write(ready[1], &byte, 1);
            for (;;) pause();
        });
        close(ready[1]);
        char byte = 0;
        EXPECT_EQ(read(ready[0], &byte, 1), 1);
        EXPECT_EQ(byte, 'L') << "the child could not lock " << file;
        close(ready[0]);
    }

private:
    std::unique_ptr<ChildProcess> process_;  // killed with the object
};

// A writer killed between creating its temporary file and renaming it leaves
// the file behind, unlocked; the next write removes such files, whatever
// process id their name carries (in a container every writer is process 1),
// and only those.
TEST_F(ConfigFileTest, TheNextWriteRemovesTemporaryFilesThatNoWriterHolds) {
    pid_t gone = fork();
    if (gone == 0) _exit(0);
    ASSERT_GT(gone, 0);
    waitpid(gone, nullptr, 0);
    const std::string pid = std::to_string(getpid());
    const struct {
        std::string name;
        bool locked;  // by a live writer in another process
        bool kept;
    } files[] = {
        {path_ + ".tmp-" + pid + "-x9Y8z7", false, false},                    // this process id, but nobody's
        {path_ + ".tmp-" + std::to_string(gone) + "-a1B2c3", false, false},  // its writer is gone
        {path_ + ".tmp-" + std::to_string(gone) + "-d4E5f6", true, true},    // a writer at work
        {path_ + ".tmp-" + pid + "-g7H8i9", true, true},
        {path_ + ".backup", false, true},  // the operator's own
        {path_ + ".tmp-notapid-abcdef", false, true},
    };
    WriteRaw("ZKConnStr=x\r\nDSType=1\r\n");
    std::vector<std::unique_ptr<LockingProcess>> writers;
    for (const auto& f : files) {
        std::ofstream(f.name) << "ZKConnStr=half";
        if (f.locked) writers.push_back(std::make_unique<LockingProcess>(f.name));
    }

    WriteConfigFile(path_, "y", 2);
    for (const auto& f : files) EXPECT_EQ(fs::exists(f.name), f.kept) << f.name;
    EXPECT_EQ(ReadConfigFile(path_)->connectionString, "y");

    // Once their writers are gone, their files go too.
    writers.clear();
    WriteConfigFile(path_, "z", 2);
    for (const auto& f : files) EXPECT_EQ(fs::exists(f.name), f.kept && !f.locked) << f.name;
}
