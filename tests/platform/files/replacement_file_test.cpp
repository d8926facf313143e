/*
 * Exercises TReplacementFile, a temporary file created from a pattern ending in XXXXXX beside the
 * file it will replace. Each test runs in its own folder, which SetUp empties and TearDown
 * removes. Most tests count the folder's entries after the object goes out of scope, to show
 * whether a temporary name was left behind. The cases cover creation mode, putting the file in
 * place by rename or link, inheriting permissions, abandoning the name, and the errno values that
 * failures return.
 */
#include "replacement_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform::files;

namespace fs = std::filesystem;

namespace {

class ReplacementFile : public testing::Test {
protected:
    void SetUp() override {
        // Removing first clears anything left in a folder of the same name, so each test starts
        // with an empty folder.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string Target() const { return (folder_ / "settings.ini").string(); }
    std::string Pattern() const { return Target() + ".XXXXXX"; }

    static void Put(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
    static std::string Contents(const std::string& path) {
        std::ostringstream text;
        text << std::ifstream(path).rdbuf();
        return text.str();
    }
    static mode_t ModeOf(const std::string& path) {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
        // The mask keeps the permission and setuid, setgid and sticky bits and drops the file-type
        // bits, so a regular file created private reads 0600.
        return info.st_mode & 07777;
    }
    // Names in the folder other than the target: a temporary file left behind shows here.
    size_t FileCount() const {
        // Counts every entry, the target included: with a target present, 1 means no temporary
        // file remains.
        return size_t(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()));
    }

    // The process id in the name keeps test processes that run at the same time out of each
    // other's folders.
    const fs::path folder_ =
        fs::path(testing::TempDir()) / ("replacement_file_test_" + std::to_string(::getpid()));
};

}  // namespace

TEST_F(ReplacementFile, StartsPrivateAndClosedOnExecBesideItsTarget) {
    TReplacementFile file(Pattern());
    ASSERT_GE(file.Fd(), 0);
    EXPECT_EQ(fs::path(file.Path()).parent_path(), folder_);
    EXPECT_EQ(ModeOf(file.Path()), 0600u);
    EXPECT_TRUE(::fcntl(file.Fd(), F_GETFD) & FD_CLOEXEC);
}

TEST_F(ReplacementFile, RenamedOverItsTargetItIsTheTargetAndStays) {
    Put(Target(), "old contents");
    {
        TReplacementFile file(Pattern());
        ASSERT_EQ(file.WriteDurably(std::string_view("new contents")), 0);
        ASSERT_EQ(file.RenameOver(Target()), 0);
    }
    EXPECT_EQ(Contents(Target()), "new contents");
    EXPECT_EQ(FileCount(), 1u);
}

TEST_F(ReplacementFile, NotPutInPlaceItIsRemovedAndTheTargetIsUntouched) {
    Put(Target(), "old contents");
    {
        TReplacementFile file(Pattern());
        ASSERT_EQ(file.WriteDurably(std::string_view("half")), 0);
    }
    // Leaving scope without a rename removes the temporary file, so only the target remains, with
    // its old contents.
    EXPECT_EQ(Contents(Target()), "old contents");
    EXPECT_EQ(FileCount(), 1u);
}

TEST_F(ReplacementFile, TakesTheTargetsPermissionsOrTheNewModeWhenThereIsNoTarget) {
    // An existing target's mode wins even over a stricter newMode: a 0604 target with newMode 0600
    // gives 0604; without a target, newMode is used as given.
    struct Case { bool targetExists; mode_t targetMode; mode_t newMode; mode_t expected; } cases[] = {
        {true, 0640, 0644, 0640},
        {true, 0604, 0600, 0604},
        {false, 0, 0644, 0644},
        {false, 0, 0600, 0600},
    };
    for (const Case& c : cases) {
        // Removing the target each time keeps the previous case's file from counting as an
        // existing target.
        fs::remove(Target());
        if (c.targetExists) {
            Put(Target(), "x");
            ASSERT_EQ(::chmod(Target().c_str(), c.targetMode), 0);
        }
        TReplacementFile file(Pattern());
        ASSERT_EQ(file.TakeModeOf(Target(), c.newMode), 0);
        EXPECT_EQ(ModeOf(file.Path()), c.expected) << std::oct << c.targetMode << " " << c.newMode;
    }
}

TEST_F(ReplacementFile, LinkingNeverReplacesAnExistingTargetAndTheTemporaryNameGoes) {
    struct Case { bool targetExists; int expected; const char* contentsAfter; } cases[] = {
        {false, 0, "fresh"},
        {true, EEXIST, "first"},
    };
    for (const Case& c : cases) {
        fs::remove(Target());
        if (c.targetExists) Put(Target(), "first");
        {
            TReplacementFile file(Pattern());
            ASSERT_EQ(file.WriteDurably(std::string_view("fresh")), 0);
            ASSERT_EQ(file.Close(), 0);
            // Linking fails with EEXIST rather than replacing "first", and in both cases the
            // temporary name is gone once the object leaves scope.
            EXPECT_EQ(file.LinkAs(Target()), c.expected);
        }
        EXPECT_EQ(Contents(Target()), c.contentsAfter);
        EXPECT_EQ(FileCount(), 1u);
    }
}

TEST_F(ReplacementFile, AnAbandonedFileLeavesItsNameToWhoeverHoldsItNow) {
    std::string name;
    {
        TReplacementFile file(Pattern());
        name = file.Path();
        // Unlinking and re-creating the name stands for another writer that now owns it; after
        // Abandon the object drops its descriptor and leaves that file alone.
        ASSERT_EQ(::unlink(name.c_str()), 0);  // another writer's clean-up
        Put(name, "someone else's");
        file.Abandon();
        EXPECT_EQ(file.Fd(), -1);
    }
    EXPECT_EQ(Contents(name), "someone else's");
}

TEST_F(ReplacementFile, FailuresAnswerTheirErrno) {
    TReplacementFile missing((folder_ / "no-such-folder" / "file.XXXXXX").string());
    EXPECT_EQ(missing.Fd(), -1);
    EXPECT_EQ(missing.Error(), ENOENT);

    TReplacementFile file(Pattern());
    // No target exists here, so the single entry is the temporary file itself, which the failed
    // rename leaves in place.
    EXPECT_EQ(file.RenameOver((folder_ / "no-such-folder" / "file").string()), ENOENT);
    EXPECT_EQ(FileCount(), 1u) << "the temporary file stays until its owner goes";

    EXPECT_EQ(SyncFolder(folder_.string()), 0);
    EXPECT_EQ(SyncFolder((folder_ / "no-such-folder").string()), ENOENT);
}
