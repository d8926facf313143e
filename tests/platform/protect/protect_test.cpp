/*
 * Tests sealing text into blobs with ProtectData and opening them with UnprotectData, each scope
 * using its own key file. The fixture points both key locations into a fresh temporary folder
 * through environment variables, so every test starts with no key files, and later tests build on
 * the first seal creating a key. Covered are the blob's layout, the key files' permissions and
 * location, refusal of damaged blobs and bad key files without leaking text or key bytes, and
 * concurrent first use from threads and from processes.
 */
#include "protect.h"
#include "temp_folder.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <latch>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace platform::protect;

namespace fs = std::filesystem;

namespace {

// Contains the word "secret", which the failure tests look for in error messages to catch any echo
// of the plaintext.
const std::string kSecret = "Provider=SQLOLEDB;Password=secret-connection;Data Source=db";

// Points both key locations into a fresh temporary folder.
class ProtectTest : public ::testing::Test {
protected:
    // Clearing WARDENFELL_USER_REGISTRY_DIR makes the user key go under XDG_CONFIG_HOME unless a
    // test sets it.
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        setenv("WARDENFELL_MACHINE_KEY_DIR", (root / "machine").c_str(), 1);
        unsetenv("WARDENFELL_USER_REGISTRY_DIR");
    }
    // Removes the variables so no later test is pointed at a folder that is about to be deleted.
    void TearDown() override {
        unsetenv("WARDENFELL_USER_REGISTRY_DIR");
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("WARDENFELL_MACHINE_KEY_DIR");
    }

    fs::path UserKey() const { return root / "config" / "wardenfell" / "protection.key"; }
    fs::path MachineKey() const { return root / "machine" / "protection.key"; }

    // The explicit chmod gives the file its mode regardless of the umask; the ASSERT inside this
    // void helper ends only the helper, not the calling test.
    static void WriteFile(const fs::path& path, const std::string& content, mode_t mode) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
    }

    // Declared before `root`, so the folder exists when `root` is initialized from it; members are
    // initialized in declaration order.
    TempFolder folder{"protect-test"};
    fs::path root = folder.Folder();
};

// Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type
// bits, so 0600 compares directly.
mode_t ModeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

std::string Open(const std::vector<uint8_t>& blob, DataScope scope) {
    return UnprotectData(blob, scope);
}

}  // namespace

TEST_F(ProtectTest, RoundTripsInBothScopes) {
    // The third text is built with an explicit length of 4 so its NUL and 0xff bytes survive; the
    // last checks a large text.
    const std::string texts[] = {"", kSecret, std::string("a\0b\xff", 4), std::string(10000, 'x')};
    for (DataScope scope : {DataScope::CurrentUser, DataScope::LocalMachine}) {
        for (const std::string& text : texts) {
            std::vector<uint8_t> blob = ProtectData(text, scope);
            EXPECT_EQ(Open(blob, scope), text);
            // The plaintext must never appear in the blob. For empty text std::search returns
            // blob.begin(), not end, hence the comparison with !text.empty().
            EXPECT_EQ(std::search(blob.begin(), blob.end(), text.begin(), text.end()) ==
                          blob.end(),
                      !text.empty());
        }
        // A fresh nonce each time: the same text never seals the same way twice.
        EXPECT_NE(ProtectData(kSecret, scope), ProtectData(kSecret, scope));
    }
}

TEST_F(ProtectTest, BlobIsHeaderNonceAndSealedText) {
    // Writing the machine key first makes ProtectData use this known key rather than create one,
    // so the test can decrypt by hand.
    std::string key(32, 'k');
    WriteFile(MachineKey(), key, 0600);
    std::vector<uint8_t> blob = ProtectData("abc", DataScope::LocalMachine);
    const uint8_t header[] = {'W', 'F', 'P', 'D', 1};
    // 5 header bytes, a 24-byte XChaCha20 nonce, 3 bytes of ciphertext and a 16-byte Poly1305 tag:
    // 48 bytes for "abc".
    ASSERT_EQ(blob.size(), 5u + 24 + 3 + 16);
    EXPECT_TRUE(std::equal(header, header + 5, blob.begin()));
    uint8_t plain[3];
    unsigned long long plainSize = 0;
    // The header is passed as additional data and the nonce is read from offset 5, so success
    // proves the header is authenticated and the layout is exactly header, nonce, sealed text.
    ASSERT_EQ(crypto_aead_xchacha20poly1305_ietf_decrypt(
                  plain, &plainSize, nullptr, blob.data() + 29, blob.size() - 29, header, 5,
                  blob.data() + 5, reinterpret_cast<const uint8_t*>(key.data())),
              0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(plain), plainSize), "abc");
}

TEST_F(ProtectTest, KeyFilesArePrivateWhateverTheUmask) {
    // With umask 0 nothing masks the created files and folders, so any private mode must come from
    // the code itself; the old mask is restored at once.
    mode_t old = umask(0);
    ProtectData(kSecret, DataScope::CurrentUser);
    ProtectData(kSecret, DataScope::LocalMachine);
    umask(old);
    for (const fs::path& key : {UserKey(), MachineKey()}) {
        EXPECT_EQ(ModeOf(key), 0600u) << key;
        EXPECT_EQ(ModeOf(key.parent_path()), 0700u) << key;
        EXPECT_EQ(fs::file_size(key), 32u) << key;
    }
    EXPECT_EQ(ModeOf(root / "config"), 0700u);
}

// HOME is saved and pointed into the temporary folder so the fallback key lands there.
TEST_F(ProtectTest, UserKeyFallsBackToHomeConfigFolder) {
    const char* home = std::getenv("HOME");
    const std::string savedHome = home ? home : "";
    setenv("HOME", (root / "home").c_str(), 1);
    // XDG_CONFIG_HOME counts only when it is an absolute path.
    const char* settings[] = {nullptr, "", "relative/ignored"};
    std::vector<std::vector<uint8_t>> blobs;
    for (const char* xdg : settings) {
        if (xdg)
            setenv("XDG_CONFIG_HOME", xdg, 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        blobs.push_back(ProtectData(kSecret, DataScope::CurrentUser));
    }
    for (const auto& blob : blobs)
        EXPECT_EQ(Open(blob, DataScope::CurrentUser), kSecret);
    EXPECT_EQ(ModeOf(root / "home" / ".config" / "wardenfell" / "protection.key"), 0600u);
    // A relative XDG_CONFIG_HOME must not create a folder under the working directory.
    EXPECT_FALSE(fs::exists("relative"));
    if (home)
        setenv("HOME", savedHome.c_str(), 1);
}

// With WARDENFELL_USER_REGISTRY_DIR set, the user key goes beside the settings file, and neither
// the XDG path nor $HOME/.config is created.
TEST_F(ProtectTest, UserKeyLiesBesideTheSettingsFileWhereverItIsKept) {
    const char* home = std::getenv("HOME");
    const std::string savedHome = home ? home : "";
    setenv("HOME", (root / "home").c_str(), 1);
    setenv("WARDENFELL_USER_REGISTRY_DIR", (root / "settings").c_str(), 1);
    std::vector<uint8_t> blob = ProtectData(kSecret, DataScope::CurrentUser);
    EXPECT_EQ(ModeOf(root / "settings" / "protection.key"), 0600u);
    EXPECT_FALSE(fs::exists(UserKey()));
    EXPECT_FALSE(fs::exists(root / "home" / ".config"));
    EXPECT_EQ(Open(blob, DataScope::CurrentUser), kSecret);

    // Without the settings file's key, the data cannot be opened.
    unsetenv("WARDENFELL_USER_REGISTRY_DIR");
    // Once the variable is unset the key is looked for under XDG_CONFIG_HOME, where none exists,
    // so opening fails.
    EXPECT_THROW(Open(blob, DataScope::CurrentUser), DataProtectionError);
    if (home)
        setenv("HOME", savedHome.c_str(), 1);
}

TEST_F(ProtectTest, DamagedOrForeignBlobsFailWithoutPlaintext) {
    const std::vector<uint8_t> good = ProtectData(kSecret, DataScope::CurrentUser);
    using Change = std::function<void(std::vector<uint8_t>&)>;
    struct Case { const char* name; Change change; DataScope scope; };
    // Toggles the lowest bit of one byte: offset 0 is the first magic byte, 4 the version, 5 the
    // first nonce byte, 29 the first ciphertext byte.
    auto flip = [](size_t at) { return [at](std::vector<uint8_t>& b) { b[at] ^= 0x01; }; };
    const Case cases[] = {
        {"empty", [](auto& b) { b.clear(); }, DataScope::CurrentUser},
        {"one byte", [](auto& b) { b.resize(1); }, DataScope::CurrentUser},
        {"header and nonce only", [](auto& b) { b.resize(29); }, DataScope::CurrentUser},
        {"last byte cut", [](auto& b) { b.pop_back(); }, DataScope::CurrentUser},
        {"byte appended", [](auto& b) { b.push_back(0); }, DataScope::CurrentUser},
        {"magic changed", flip(0), DataScope::CurrentUser},
        {"version changed", flip(4), DataScope::CurrentUser},
        {"nonce changed", flip(5), DataScope::CurrentUser},
        {"ciphertext changed", flip(29), DataScope::CurrentUser},
        {"tag changed", [](auto& b) { b.back() ^= 0x80; }, DataScope::CurrentUser},
        {"other scope's key", [](auto&) {}, DataScope::LocalMachine},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> blob = good;
        c.change(blob);
        try {
            // Any blob that opens counts as a failure, and the text it opened to is shown.
            std::string plain = UnprotectData(blob, c.scope);
            ADD_FAILURE() << c.name << ": opened as \"" << plain << '"';
        } catch (const DataProtectionError& e) {
            // The message must be non-empty and must not carry "secret", the word from kSecret.
            EXPECT_EQ(std::string(e.what()).find("secret"), std::string::npos) << c.name;
            EXPECT_FALSE(std::string(e.what()).empty()) << c.name;
        }
    }
    // The unchanged blob still opens, so each refusal above came from its change alone.
    EXPECT_EQ(Open(good, DataScope::CurrentUser), kSecret);

    // A key file replaced since the blob was made.
    fs::remove(UserKey());
    EXPECT_THROW(Open(good, DataScope::CurrentUser), DataProtectionError);
}

TEST_F(ProtectTest, BadKeyFilesAreRefusedNamingTheirPath) {
    struct Case { size_t size; mode_t mode; const char* expect; };
    const Case cases[] = {
        {0, 0600, "32 bytes"},
        {31, 0600, "32 bytes"},
        {33, 0600, "32 bytes"},
        {32, 0640, "0600"},
        {32, 0604, "0600"},
        {32, 0620, "0600"},
    };
    for (const Case& c : cases) {
        // The key is filled with 'Q' so a message repeating key bytes shows up as "QQQQ".
        WriteFile(MachineKey(), std::string(c.size, 'Q'), c.mode);
        // Both sealing and opening must refuse the bad machine key; opening uses a user-scope blob
        // with the machine scope, so the key check is reached.
        for (bool sealing : {true, false}) {
            try {
                if (sealing)
                    ProtectData(kSecret, DataScope::LocalMachine);
                else
                    UnprotectData(ProtectData(kSecret, DataScope::CurrentUser),
                                  DataScope::LocalMachine);
                ADD_FAILURE() << c.size << " bytes, mode " << std::oct << c.mode;
            } catch (const DataProtectionError& e) {
                std::string message = e.what();
                EXPECT_NE(message.find(MachineKey().string()), std::string::npos) << message;
                EXPECT_NE(message.find(c.expect), std::string::npos) << message;
                EXPECT_EQ(message.find("QQQQ"), std::string::npos) << message;
            }
        }
        // A refused key file is left for the operator to mend, not replaced.
        EXPECT_EQ(fs::file_size(MachineKey()), c.size);
        // Removed so the next case writes its own file from scratch.
        fs::remove(MachineKey());
    }
}

TEST_F(ProtectTest, ConcurrentFirstUseFromThreadsMakesOneKey) {
    constexpr int kThreads = 8;
    std::vector<std::vector<uint8_t>> blobs(kThreads);
    std::vector<std::string> errors(kThreads);
    // The latch releases all eight threads together, so they race to create the user key on first
    // use.
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            try {
                blobs[i] = ProtectData("text " + std::to_string(i), DataScope::CurrentUser);
            } catch (const std::exception& e) {
                errors[i] = e.what();
            }
        });
    for (std::thread& t : threads)
        t.join();
    for (int i = 0; i < kThreads; ++i) {
        // Every blob opening with the one surviving key shows no thread sealed with a key that was
        // later overwritten.
        ASSERT_EQ(errors[i], "") << i;
        EXPECT_EQ(Open(blobs[i], DataScope::CurrentUser), "text " + std::to_string(i));
    }
    // Only the key itself remains: no temporary files were left behind.
    auto entries = std::distance(fs::directory_iterator(UserKey().parent_path()),
                                 fs::directory_iterator());
    // A single entry means no temporary or second key file was left beside the key.
    EXPECT_EQ(entries, 1);
}

TEST_F(ProtectTest, ConcurrentFirstUseFromProcessesMakesOneKey) {
    constexpr int kChildren = 4;
    std::vector<pid_t> children;
    for (int i = 0; i < kChildren; ++i) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        // In the child the exit status reports whether the blob was made and written; a throw
        // leaves it at 1.
        if (pid == 0) {
            int status = 1;
            try {
                std::vector<uint8_t> blob =
                    ProtectData("child " + std::to_string(i), DataScope::LocalMachine);
                std::ofstream out(root / ("blob" + std::to_string(i)), std::ios::binary);
                out.write(reinterpret_cast<const char*>(blob.data()), blob.size());
                status = out ? 0 : 1;
            } catch (...) {
            }
            // _exit skips atexit handlers and static destructors, so the child does not run the
            // parent's test-framework teardown.
            _exit(status);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int i = 0; i < kChildren; ++i) {
        std::ifstream in(root / ("blob" + std::to_string(i)), std::ios::binary);
        std::vector<uint8_t> blob((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
        // Each child's blob must open with the machine key that survived the race.
        EXPECT_EQ(Open(blob, DataScope::LocalMachine), "child " + std::to_string(i));
    }
    auto entries = std::distance(fs::directory_iterator(MachineKey().parent_path()),
                                 fs::directory_iterator());
    // Only the key file remains in the machine key folder.
    EXPECT_EQ(entries, 1);
}

TEST_F(ProtectTest, OpeningNeverCreatesAKeyAndNamesTheKeyFile) {
    const std::vector<uint8_t> blob = ProtectData(kSecret, DataScope::CurrentUser);
    EXPECT_TRUE(IsProtectedForm(blob));
    // A same-sized run of 'A' bytes is not taken for a protected blob.
    EXPECT_FALSE(IsProtectedForm(std::vector<uint8_t>(blob.size(), 'A')));
    struct Case { const char* name; std::function<void()> prepare; const char* expect; };
    const Case cases[] = {
        {"missing", [&] { fs::remove(UserKey()); }, "does not exist"},
        {"another machine's", [&] { WriteFile(UserKey(), std::string(32, 'K'), 0600); }, "another key"},
    };
    for (const Case& c : cases) {
        c.prepare();
        bool existed = fs::exists(UserKey());
        try {
            UnprotectData(blob, DataScope::CurrentUser);
            ADD_FAILURE() << c.name;
        } catch (const DataProtectionError& e) {
            std::string message = e.what();
            EXPECT_NE(message.find("key file " + UserKey().string()), std::string::npos) << message;
            EXPECT_NE(message.find(c.expect), std::string::npos) << message;
        }
        // Opening leaves the key file as it found it: a missing key is never created.
        EXPECT_EQ(fs::exists(UserKey()), existed) << c.name;
    }
}
