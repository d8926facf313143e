/*
 * Checks TVersionInfo, which reads string values from the version block of a program file. Sample
 * programs are named by the SAMPLE_ENGLISH, SAMPLE_GERMAN, SAMPLE_NONE and SAMPLE_DAMAGED macros.
 * Each failure must raise EVersionInfoError carrying an errno code, the system's text for it, a
 * reason and the quoted file name. Each read opens the file again, so changing the file or the
 * name between reads takes effect.
 */
#include <gtest/gtest.h>

#include "version_info.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace platform::versioninfo;

namespace fs = std::filesystem;

namespace {

class VersionInfoTest : public ::testing::Test {
protected:
    // The process id in the folder name keeps concurrent runs from sharing or removing each
    // other's files; TearDown deletes the folder after each test.
    fs::path folder = fs::path(::testing::TempDir()) / ("versioninfo-" + std::to_string(getpid()));
    void SetUp() override { fs::create_directories(folder); }
    void TearDown() override { fs::remove_all(folder); }
    QString Path(const char* name) const { return QString::fromStdString((folder / name).string()); }
};

TEST_F(VersionInfoTest, ReadsEveryValueOfTheBlock) {
    TVersionInfo info;
    info.SetFileName(SAMPLE_ENGLISH);
    EXPECT_EQ(info.FileVersion(), "2.5.3.40");
    EXPECT_EQ(info.CompanyName(), "Sample Company");
    EXPECT_EQ(info.FileDescription(), "A sample with \"quotes\" and a back\\slash");
    EXPECT_EQ(info.ProductName(), "Sample");
    // The static form reads one value without keeping a TVersionInfo.
    EXPECT_EQ(TVersionInfo::GetVersionInfo(SAMPLE_ENGLISH, "FileVersion"), "2.5.3.40");
}

// One failing read: the file and key to ask for, the errno code expected from Code(), and a piece
// of text the message must contain.
struct FailureCase {
    const char* name;
    QString file;
    QString key;
    int code;
    const char* reason;  // part of the message
};

TEST_F(VersionInfoTest, FailuresCarryTheSystemErrorAndTheReason) {
    std::ofstream(folder / "notes.txt") << "not a program\n";
    fs::create_directory(folder / "sub");
    // The reader looks in string block 040904E4. When that block is absent, the message lists the
    // blocks the file does have. An empty file name gives ENOENT with its own reason rather than
    // an open failure.
    const std::vector<FailureCase> cases = {
        {"no version block", SAMPLE_NONE, "FileVersion", ENODATA, "has no version information"},
        {"another language", SAMPLE_GERMAN, "FileVersion", ENOKEY,
         "has no string block 040904E4, only 040704E4"},
        {"missing value", SAMPLE_ENGLISH, "LegalCopyright", ENOKEY,
         "string block 040904E4 has no value LegalCopyright"},
        {"damaged block", SAMPLE_DAMAGED, "FileVersion", EBADMSG, "is damaged"},
        {"missing file", Path("absent"), "FileVersion", ENOENT, "cannot be opened"},
        {"empty name", "", "FileVersion", ENOENT, "no file is named"},
        {"folder", Path("sub"), "FileVersion", EISDIR, "is a folder"},
        {"not a program file", Path("notes.txt"), "FileVersion", ENOEXEC, "no program file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case must throw; a returned value counts as a failure.
        try {
            TVersionInfo::GetVersionInfo(c.file, c.key);
            ADD_FAILURE() << "no error";
        } catch (const EVersionInfoError& e) {
            EXPECT_EQ(e.Code(), c.code);
            std::string message = e.what();
            EXPECT_NE(message.find(c.reason), std::string::npos) << message;
            EXPECT_NE(message.find(e.SysText()), std::string::npos) << message;
            EXPECT_NE(message.find("\"" + c.file.toStdString() + "\""), std::string::npos) << message;
        }
    }
}

TEST_F(VersionInfoTest, EveryReadOpensTheFileAgain) {
    QString file = Path("program");
    // The file is copied and then overwritten with a sample that has no version block. The read
    // now throws, which shows that no earlier value was cached.
    fs::copy_file(SAMPLE_ENGLISH, file.toStdString());
    TVersionInfo info;
    info.SetFileName(file);
    EXPECT_EQ(info.FileVersion(), "2.5.3.40");
    fs::copy_file(SAMPLE_NONE, file.toStdString(), fs::copy_options::overwrite_existing);
    EXPECT_THROW(info.FileVersion(), EVersionInfoError);
    info.SetFileName(SAMPLE_ENGLISH);
    EXPECT_EQ(info.FileVersion(), "2.5.3.40");
}

}  // namespace
