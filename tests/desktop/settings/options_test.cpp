/*
 * Tests TOptions against a hive file of its own for each test. The fixture points XDG_CONFIG_HOME
 * at a user folder inside a temporary folder, so the HKEY_CURRENT_USER file and the data
 * protection key belong to one simulated user, and BecomeUser switches to another user. Tests
 * write the file as registry-editor text or through TRegistry and construct TOptions to load it.
 * They then drive setters, FUpdating batches, SaveToRegistry and destruction, and check the
 * outcome with TRegistry or as raw bytes. They cover defaults, fallbacks for bad stored values,
 * comma-text lists, protected passwords, write errors, other file forms, damaged lines, write
 * counts and two processes saving at once.
 */
#include "options.h"

#include "exceptions.h"
#include "key_store.h"
#include "protect.h"
#include "registry.h"
#include "registry_writes.h"
#include "temp_folder.h"
#include "utf16.h"
#include "windows1252.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform::protect;
using namespace platform::registry;
using namespace platform::sysutils;
using namespace platform::utf8;
using namespace varnholt;

namespace fs = std::filesystem;

namespace {

const char* const kKey = "Software\\Wardenfell\\Harlmoor\\Options";
// Header and key line of a hive file as Preload writes it, so the lines passed to Preload land in
// the options key.
const std::string kSection = "Windows Registry Editor Version 5.00\r\n\r\n"
                             "[HKEY_CURRENT_USER\\Software\\Wardenfell\\Harlmoor\\Options]\r\n";
// The value names in the order a full save leaves them;
// EachSetterSavesItsOwnValueOnlyWhenItChanges pairs its cases with these by index.
const std::vector<std::string> kNames = {
    "ShowTips", "LastUpdateCheck", "CheckUpdates", "UpdateCheckDays", "RememberLogInTollmere",
    "TollmereUserName", "TollmerePassword", "TollmereURLs", "UseProxy", "ProxyName",
    "ProxyPort", "UseProxyAuth", "ProxyUserName", "ProxyPassword"};

// Gives the settings (and the user's protection key) a private folder: one
// "user" per folder.
class OptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("WARDENFELL_USER_REGISTRY_DIR");
        // Every test starts as the user alice; BecomeUser can switch to another user's folder
        // later.
        BecomeUser("alice");
    }
    void TearDown() override {
        // The variable points into the temporary folder, which goes away with the fixture, so it
        // is not left set for later tests.
        unsetenv("XDG_CONFIG_HOME");
    }

    // File() asks HiveFilePath on each call, so after BecomeUser it names the new user's file.
    void BecomeUser(const std::string& name) { setenv("XDG_CONFIG_HOME", (root / name).c_str(), 1); }
    fs::path File() const { return HiveFilePath(HKEY_CURRENT_USER); }

    void Preload(const std::string& lines) const {
        fs::create_directories(File().parent_path());
        // Binary mode keeps the \r\n line ends exactly as given; the file is replaced, not
        // appended to.
        std::ofstream(File(), std::ios::binary) << kSection << lines;
    }

    // Raw bytes, for comparing the file before and after a step or for searching it for plain
    // text.
    std::string FileText() const {
        std::ifstream in(File(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The stored key, opened for a look.
    static std::unique_ptr<TRegistry> Stored() {
        auto reg = std::make_unique<TRegistry>();
        // false: the key is not created, so a missing key fails the check here.
        EXPECT_TRUE(reg->OpenKey(kKey, false));
        return reg;
    }

    TempFolder folder{"options-test"};
    // Declared after folder, so folder is already built when root is taken from it; swapping the
    // two members would read an unbuilt object.
    fs::path root = folder.Folder();
};

std::string OpenBlob(const TRegistry& reg, const char* name) {
    // Unprotects a binary value in the current user's scope; used to show that passwords are
    // stored protected rather than as text.
    return UnprotectData(reg.ReadBinaryData(name), DataScope::CurrentUser);
}

// The values held in memory when nothing usable is stored, as with a missing key or a file that
// cannot be read.
void ExpectDefaults(TOptions& o) {
    EXPECT_TRUE(o.ShowTipsOnStartUp());
    EXPECT_EQ(o.LastUpdateCheck(), 36526.0);
    EXPECT_TRUE(o.CheckUpdates());
    EXPECT_EQ(o.CheckUpdatesDays(), 7);
    EXPECT_FALSE(o.RememberLogInTollmere());
    EXPECT_EQ(o.TollmereUserName(), "");
    EXPECT_EQ(o.TollmerePassword(), "");
    EXPECT_TRUE(o.TollmereURLs().isEmpty());
    EXPECT_FALSE(o.UseProxy());
    EXPECT_EQ(o.ProxyName(), "");
    EXPECT_EQ(o.ProxyPort(), 80);
    EXPECT_FALSE(o.UseProxyAuth());
    EXPECT_EQ(o.ProxyUserName(), "");
    EXPECT_EQ(o.ProxyPassword(), "");
}

}  // namespace

TEST_F(OptionsTest, WithoutAKeyTheDefaultsHoldUntilTheFirstChangeWritesAllFourteen) {
    auto options = std::make_unique<TOptions>();
    ExpectDefaults(*options);
    EXPECT_FALSE(TRegistry().KeyExists(kKey));
    // 80 is already the default port, so nothing is written and no file appears.
    options->SetProxyPort(80);  // unchanged: nothing written
    EXPECT_FALSE(fs::exists(File()));

    // The first real change writes all fourteen values, not just the port.
    options->SetProxyPort(3128);
    auto reg = Stored();
    EXPECT_EQ(reg->GetValueNames(), kNames);
    // Types in kNames order: the date and the passwords are binary, flags and numbers are dwords,
    // and the texts and the comma-text list are strings.
    const uint32_t types[] = {REG_DWORD, REG_BINARY, REG_DWORD, REG_DWORD, REG_DWORD, REG_SZ, REG_BINARY,
                              REG_SZ,    REG_DWORD,  REG_SZ,    REG_DWORD, REG_DWORD, REG_SZ, REG_BINARY};
    for (size_t i = 0; i < kNames.size(); ++i)
        EXPECT_EQ(reg->GetDataType(kNames[i]), types[i]) << kNames[i];
    // The default date is stored as the eight raw bytes of a double, not as a dword.
    EXPECT_EQ(reg->ReadBinaryData("LastUpdateCheck"), (std::vector<uint8_t>{0, 0, 0, 0, 0xc0, 0xd5, 0xe1, 0x40}));
    EXPECT_EQ(reg->ReadInteger("ProxyPort"), 3128);
    EXPECT_EQ(OpenBlob(*reg, "ProxyPassword"), "");  // the empty password is protected too
    // The password must not appear as a quoted string value anywhere in the file.
    EXPECT_EQ(FileText().find("TollmerePassword\"=\"") , std::string::npos);
}

TEST_F(OptionsTest, StoredValuesOfWrongTypeOrSizeFallBackToTheirDefaultsAlone) {
    struct Case {
        const char* what;
        std::string lines;
        std::function<void(TOptions&)> loaded;
        std::function<void(TRegistry&)> saved;  // after the next save
    };
    // Each case preloads a few lines, checks the loaded values, saves, and, where saved is set,
    // checks what the save made of them.
    const std::vector<Case> cases = {
        {"only the port", "\"ProxyPort\"=dword:00000bb8\r\n",
         [](TOptions& o) {
             EXPECT_EQ(o.ProxyPort(), 3000);
             EXPECT_TRUE(o.ShowTipsOnStartUp());
             EXPECT_EQ(o.CheckUpdatesDays(), 7);
         },
         [](TRegistry& r) { EXPECT_EQ(r.ReadInteger("ProxyPort"), 3000); }},
        {"port as text", "\"ProxyPort\"=\"8080\"\r\n\"UseProxyAuth\"=dword:00000001\r\n"
                         "\"ProxyUserName\"=\"bob\"\r\n\"ProxyPassword\"=\"pw\"\r\n",
         [](TOptions& o) {
             // A port stored as text has the wrong type and falls back to 80, while the auth lines
             // beside it load; even plain-text passwords are read.
             EXPECT_EQ(o.ProxyPort(), 80);
             EXPECT_TRUE(o.UseProxyAuth());
             EXPECT_EQ(o.ProxyUserName(), "bob");
             EXPECT_EQ(o.ProxyPassword(), "pw");
         },
         [](TRegistry& r) {
             // The save rewrites the fallback port as a dword.
             EXPECT_EQ(r.GetDataType("ProxyPort"), uint32_t(REG_DWORD));
             EXPECT_EQ(r.ReadInteger("ProxyPort"), 80);
         }},
        {"date of 4 bytes", "\"LastUpdateCheck\"=hex:00,00,80,3f\r\n",
         [](TOptions& o) { EXPECT_EQ(o.LastUpdateCheck(), 36526.0); }, nullptr},
        {"date as dword", "\"LastUpdateCheck\"=dword:00000001\r\n",
         [](TOptions& o) { EXPECT_EQ(o.LastUpdateCheck(), 36526.0); },
         [](TRegistry& r) { EXPECT_EQ(r.GetDataSize("LastUpdateCheck"), 8); }},
        {"a date of 8 bytes", "\"LastUpdateCheck\"=hex:00,00,00,00,40,db,e3,40\r\n",
         [](TOptions& o) { EXPECT_EQ(o.LastUpdateCheck(), 40666.0); }, nullptr},
        {"true as 5", "\"ShowTips\"=dword:00000005\r\n\"CheckUpdates\"=dword:00000000\r\n",
         [](TOptions& o) {
             // Any non-zero dword reads as true; the save stores it back as 1.
             EXPECT_TRUE(o.ShowTipsOnStartUp());
             EXPECT_FALSE(o.CheckUpdates());
         },
         [](TRegistry& r) { EXPECT_EQ(r.ReadInteger("ShowTips"), 1); }},
        {"dword of 2 bytes and binary of 4", "\"UpdateCheckDays\"=hex(4):0e,00\r\n\"UseProxy\"=hex:01,00,00,00\r\n",
         [](TOptions& o) {
             // A dword of two bytes and a flag stored as four binary bytes both count as wrong and
             // fall back.
             EXPECT_EQ(o.CheckUpdatesDays(), 7);
             EXPECT_FALSE(o.UseProxy());
         },
         nullptr},
        {"negative days", "\"UpdateCheckDays\"=dword:fffffffe\r\n",
         [](TOptions& o) { EXPECT_EQ(o.CheckUpdatesDays(), -2); }, nullptr},
        {"expandable text", "\"ProxyName\"=hex(2):25,00,48,00,25,00,70,00,00,00\r\n",
         [](TOptions& o) { EXPECT_EQ(o.ProxyName(), "%H%p"); },
         [](TRegistry& r) {
             // The expandable string is read with its %...% left as is and is saved back as a
             // plain string.
             EXPECT_EQ(r.GetDataType("ProxyName"), uint32_t(REG_SZ));
             EXPECT_EQ(r.ReadString("ProxyName"), "%H%p");
         }},
        {"text to its first NUL", "\"TollmereURLs\"=hex(1):61,00,2c,00,62,00,00,00,63,00,00,00\r\n",
         [](TOptions& o) { EXPECT_EQ(o.TollmereURLs(), (QStringList{"a", "b"})); }, nullptr},
        {"plain password of an earlier version", "\"TollmerePassword\"=\"old secret\"\r\n",
         [](TOptions& o) { EXPECT_EQ(o.TollmerePassword(), "old secret"); },
         [](TRegistry& r) {
             // A plain-text password loads, and the next save stores it protected as binary.
             EXPECT_EQ(r.GetDataType("TollmerePassword"), uint32_t(REG_BINARY));
             EXPECT_EQ(OpenBlob(r, "TollmerePassword"), "old secret");
         }},
        {"damaged protected password", "\"TollmerePassword\"=hex:57,46,50,44,01,00\r\n"
                                       "\"ProxyPassword\"=dword:00000001\r\n",
         [](TOptions& o) {
             // A binary blob that does not unprotect, and a password stored as a dword, both read
             // as empty.
             EXPECT_EQ(o.TollmerePassword(), "");
             EXPECT_EQ(o.ProxyPassword(), "");
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from its preloaded lines alone, because the previous case's file was
        // removed.
        Preload(c.lines);
        {
            // The inner scope ends TOptions, and with it its final save, before the stored key is
            // opened.
            TOptions options;
            c.loaded(options);
            options.SaveToRegistry();
        }
        if (c.saved) {
            auto reg = Stored();
            c.saved(*reg);
        }
        fs::remove(File());
    }
}

TEST_F(OptionsTest, AnAddressListOfFourItemsIsStoredAsCommaTextAndReadBack) {
    const QStringList urls = {"http://host/tollmere.dll/soap/ITollmereService", "http://a b", "",
                              "say \"hi\", twice"};
    {
        TOptions options;
        // TollmereURLs() returns the held list by reference, so this assignment changes only
        // memory until SaveToRegistry runs.
        options.TollmereURLs() = urls;
        options.SaveToRegistry();
    }
    // The item with a blank is quoted, the empty item leaves two commas side by side, and inner
    // quotes are doubled inside a quoted item.
    EXPECT_EQ(Stored()->ReadString("TollmereURLs"),
              "http://host/tollmere.dll/soap/ITollmereService,\"http://a b\",,\"say \"\"hi\"\", twice\"");
    TOptions options;
    EXPECT_EQ(options.TollmereURLs(), urls);

    options.SetTollmereURLs(options.TollmereURLs());  // the held list itself: nothing to do
    options.TollmereURLs() = {""};
    options.SaveToRegistry();
    // One empty item is written as a quoted empty text, while an empty list, below, is written as
    // empty text, so the two stay apart.
    EXPECT_EQ(Stored()->ReadString("TollmereURLs"), "\"\"");
    options.SetTollmereURLs(QStringList());  // another list: its items replace the held ones
    EXPECT_EQ(Stored()->ReadString("TollmereURLs"), "");
}

TEST_F(OptionsTest, EachSetterSavesItsOwnValueOnlyWhenItChanges) {
    struct Case {
        std::function<void(TOptions&)> set;
        std::function<bool(TOptions&)> reloaded;
    };
    const std::vector<Case> cases = {
        {[](TOptions& o) { o.SetShowTipsOnStartUp(false); }, [](TOptions& o) { return !o.ShowTipsOnStartUp(); }},
        {[](TOptions& o) { o.SetLastUpdateCheck(46000.5); }, [](TOptions& o) { return o.LastUpdateCheck() == 46000.5; }},
        {[](TOptions& o) { o.SetCheckUpdates(false); }, [](TOptions& o) { return !o.CheckUpdates(); }},
        {[](TOptions& o) { o.SetCheckUpdatesDays(30); }, [](TOptions& o) { return o.CheckUpdatesDays() == 30; }},
        {[](TOptions& o) { o.SetRememberLogInTollmere(true); }, [](TOptions& o) { return o.RememberLogInTollmere(); }},
        {[](TOptions& o) { o.SetTollmereUserName("Admin"); }, [](TOptions& o) { return o.TollmereUserName() == "Admin"; }},
        {[](TOptions& o) { o.SetTollmerePassword("p\u00e4ss"); },
         [](TOptions& o) { return o.TollmerePassword() == "p\u00e4ss"; }},
        {[](TOptions& o) { o.SetTollmereURLs({"http://x"}); }, [](TOptions& o) { return o.TollmereURLs() == QStringList{"http://x"}; }},
        {[](TOptions& o) { o.SetUseProxy(true); }, [](TOptions& o) { return o.UseProxy(); }},
        {[](TOptions& o) { o.SetProxyName("proxy"); }, [](TOptions& o) { return o.ProxyName() == "proxy"; }},
        {[](TOptions& o) { o.SetProxyPort(-1); }, [](TOptions& o) { return o.ProxyPort() == -1; }},
        {[](TOptions& o) { o.SetUseProxyAuth(true); }, [](TOptions& o) { return o.UseProxyAuth(); }},
        {[](TOptions& o) { o.SetProxyUserName("u"); }, [](TOptions& o) { return o.ProxyUserName() == "u"; }},
        {[](TOptions& o) { o.SetProxyPassword("pp"); }, [](TOptions& o) { return o.ProxyPassword() == "pp"; }},
    };
    // cases[i] sets the value named kNames[i], so both lists must stay in the same order.
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(kNames[i]);
        // Starting with no file, the file's presence after set proves that the setter itself
        // wrote.
        fs::remove(File());
        {
            TOptions options;
            cases[i].set(options);
            ASSERT_TRUE(fs::exists(File()));  // saved by the setter, not by the destruction
        }
        TOptions reloaded;
        // A fresh TOptions reads the file, so this checks what was stored rather than what was
        // held.
        EXPECT_TRUE(cases[i].reloaded(reloaded));
        // Setting the held value again writes nothing; for the list, handing
        // back the held list object itself.
        fs::remove(File());
        if (kNames[i] == "TollmereURLs")
            reloaded.SetTollmereURLs(reloaded.TollmereURLs());
        else
            cases[i].set(reloaded);
        // No file means the repeated set wrote nothing.
        EXPECT_FALSE(fs::exists(File()));
    }
}

TEST_F(OptionsTest, ALetterCaseChangeOfATextIsAChange) {
    TOptions options;
    options.SetProxyName("Proxy");
    // Texts compare with letter case, so this second set writes.
    options.SetProxyName("proxy");
    EXPECT_EQ(Stored()->ReadString("ProxyName"), "proxy");
}

TEST_F(OptionsTest, ABatchWritesOnceAtItsEndAndDestructionStillSaves) {
    auto options = std::make_unique<TOptions>();
    // With FUpdating set, setters and SaveToRegistry change memory but write nothing.
    options->FUpdating = true;
    options->SetUseProxy(true);
    options->SetProxyName("proxy.local");
    options->SaveToRegistry();
    EXPECT_FALSE(fs::exists(File()));
    EXPECT_TRUE(options->UseProxy());  // compared and assigned all the same

    // Once FUpdating is cleared, one save writes the whole batch.
    options->FUpdating = false;
    options->SaveToRegistry();
    EXPECT_EQ(Stored()->ReadString("ProxyName"), "proxy.local");

    options->FUpdating = true;
    options->SetProxyPort(8080);
    // Destruction saves even with FUpdating set, so the pending port reaches the file.
    options.reset();
    EXPECT_EQ(Stored()->ReadInteger("ProxyPort"), 8080);
}

TEST_F(OptionsTest, PasswordsProtectedByAnotherUserReadAsEmpty) {
    {
        TOptions options;
        options.SetTollmereUserName("admin");
        options.SetTollmerePassword("s3cret");
        options.SetProxyPassword("proxy-pass");
    }
    // The password is not stored as readable text.
    EXPECT_EQ(FileText().find("s3cret"), std::string::npos);
    fs::path aliceFile = File();

    BecomeUser("bob");
    fs::create_directories(File().parent_path());
    // bob gets alice's file unchanged; the plain user name still loads, but the passwords,
    // protected with alice's key, read as empty.
    fs::copy_file(aliceFile, File());
    TOptions options;
    EXPECT_EQ(options.TollmereUserName(), "admin");
    EXPECT_EQ(options.TollmerePassword(), "");
    EXPECT_EQ(options.ProxyPassword(), "");
}

TEST_F(OptionsTest, AFailedWriteNamesTheValueAndKeepsWhatWasWritten) {
    Preload("\"ProxyName\"=\"old\"\r\n");
    TOptions options;
    fs::remove(File().string() + ".lock");
    // A directory where the lock file goes stops any save from taking the lock; a leftover lock
    // file is removed first so the directory can be made.
    fs::create_directory(File().string() + ".lock");  // no change can be stored now
    try {
        options.SetShowTipsOnStartUp(false);
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        // The error names the value whose write failed.
        EXPECT_STREQ(e.what(), "Failed to set data for 'ShowTips'");
    }
    EXPECT_FALSE(options.ShowTipsOnStartUp());  // memory keeps the new value
    fs::remove(File().string() + ".lock");

    // A password that cannot be protected stops the save at its value.
    fs::remove(KeyFilePath(DataScope::CurrentUser));  // made by the save that failed
    // A directory at the key file's path makes protecting a password fail.
    fs::create_directories(KeyFilePath(DataScope::CurrentUser));
    options.FUpdating = true;
    options.SetTollmereUserName("new user");
    options.SetProxyName("new proxy");
    options.FUpdating = false;
    try {
        options.SaveToRegistry();
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        // The save stops at TollmerePassword: TollmereUserName, ahead of it in kNames order,
        // reached the file, while ProxyName, after it, kept its preloaded text.
        EXPECT_STREQ(e.what(), "Failed to set data for 'TollmerePassword'");
    }
    auto reg = Stored();
    EXPECT_EQ(reg->ReadString("TollmereUserName"), "new user");
    EXPECT_EQ(reg->ReadString("ProxyName"), "old");
    fs::remove(KeyFilePath(DataScope::CurrentUser));
}

TEST_F(OptionsTest, AFileThatIsNoRegistryFileIsReportedAtSaveAndNeverOverwritten) {
    fs::create_directories(File().parent_path());
    // A first line the loader does not accept.
    std::ofstream(File(), std::ios::binary) << "REGEDIT5\r\n\r\n[HKEY_CURRENT_USER\\Software]\r\n";
    std::string before = FileText();
    // Loading such a file raises nothing and leaves the defaults.
    auto options = std::make_unique<TOptions>();  // loading reports nothing
    ExpectDefaults(*options);
    try {
        options->SetProxyPort(1);
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()),
                  "The registry file " + File().string() +
                      " is damaged at line 1: the first line must be \"Windows Registry Editor Version 5.00\" or "
                      "\"REGEDIT4\"");
    }
    // Released so that the unique_ptr does not delete the object a second time after the throwing
    // delete.
    TOptions* last = options.release();
    EXPECT_THROW(delete last, Exception);  // the final save reports it too
    // Neither of the failed saves touched the file.
    EXPECT_EQ(FileText(), before);
}

// A settings file in the registry editor's older or its own export form
// loads value by value, and saves keep its form: first line, encoding and the
// operator's lines as they stood.
TEST_F(OptionsTest, SettingsInTheEditorsOtherFormsLoadAndSaveInThatForm) {
    struct Case {
        const char* what;
        std::string header;
        std::function<std::string(const std::string&)> encode;  // UTF-8 text as the file holds it
        // Gives back the UTF-8 text, or nothing when the bytes are not in this case's form.
        std::function<std::optional<std::string>(const std::string&)> decode;
    };
    const std::vector<Case> cases = {
        {"REGEDIT4 in Windows-1252", "REGEDIT4",
         [](const std::string& text) { return Utf8ToWindows1252(text).value(); },
         [](const std::string& bytes) { return std::optional(Windows1252ToUtf8(bytes)); }},
        {"version 5.00 in UTF-16LE", "Windows Registry Editor Version 5.00",
         [](const std::string& text) { return "\xFF\xFE" + Utf8ToUtf16Le(text).value(); },
         [](const std::string& bytes) {
             // Without the UTF-16LE byte order mark the file has lost its form, and the ASSERT
             // below reports it.
             return bytes.starts_with("\xFF\xFE") ? Utf16LeToUtf8(bytes.substr(2)) : std::nullopt;
         }},
    };
    // A hand-written comment and non-ASCII texts, which the save must keep and encode in the
    // file's form.
    const std::string stored = "; set by hand\r\n\"CheckUpdates\"=dword:00000000\r\n"
                               "\"ProxyName\"=\"proxy.caf\u00E9\"\r\n"
                               "\"TollmereURLs\"=\"http://z\u00FCrich/tollmere.dll/soap/ITollmereService\"\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string head = c.header + "\r\n\r\n[HKEY_CURRENT_USER\\" + kKey + "]\r\n" + stored;
        fs::create_directories(File().parent_path());
        std::ofstream(File(), std::ios::binary) << c.encode(head);
        {
            TOptions options;
            EXPECT_FALSE(options.CheckUpdates());
            EXPECT_EQ(options.ProxyName(), "proxy.caf\u00E9");
            EXPECT_EQ(options.TollmereURLs(), QStringList{"http://z\u00FCrich/tollmere.dll/soap/ITollmereService"});
            // The change saves, so the file is rewritten in the form it was loaded in.
            options.SetProxyPort(3128);
        }
        std::optional<std::string> text = c.decode(FileText());
        ASSERT_TRUE(text) << "not in the file's form";
        // Encoding the decoded text again gives the same bytes, so no bytes in another encoding
        // were written.
        EXPECT_EQ(c.encode(*text), FileText());
        // The original head, comment line included, is still the start of the file.
        EXPECT_TRUE(text->starts_with(head)) << *text;
        EXPECT_NE(text->find("\"ProxyPort\"=dword:00000c38\r\n"), std::string::npos) << *text;
        TOptions reloaded;
        EXPECT_EQ(reloaded.ProxyPort(), 3128);
        EXPECT_EQ(reloaded.ProxyName(), "proxy.caf\u00E9");
        fs::remove(File());
    }
}

// A REGEDIT4 file holds only what Windows-1252 holds: a setting beyond it
// is reported at the save, and the file stays as it was.
TEST_F(OptionsTest, ASettingARegedit4FileCannotHoldIsReportedAndNothingIsStored) {
    fs::create_directories(File().parent_path());
    std::ofstream(File(), std::ios::binary) << "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\" << kKey
                                            << "]\r\n\"ProxyName\"=\"proxy\"\r\n";
    const std::string before = FileText();
    TOptions options;
    try {
        // These letters lie outside Windows-1252, so a REGEDIT4 file cannot hold them.
        options.SetProxyName("\u0142\u00F3d\u017A.example");
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Failed to set data for 'ProxyName'");
    }
    EXPECT_EQ(FileText(), before);
    // After the failed save, the same object still writes a value the file can hold.
    options.SetProxyName("proxy.local");  // one it holds is stored
    EXPECT_EQ(Stored()->ReadString("ProxyName"), "proxy.local");
}

// One line that cannot be read costs only its own value: the others load, a
// save works, and the operator's lines stay as they stand.
TEST_F(OptionsTest, ADamagedLineCostsOnlyItsOwnSetting) {
    // Inside this test the local name Stored means this struct and hides the fixture's Stored().
    struct Stored {
        const char* name;
        std::string line;
        std::function<bool(TOptions&)> loaded;  // the stored value, else the default
    };
    const std::vector<Stored> stored = {
        {"ShowTips", "\"ShowTips\"=dword:00000000\r\n", [](TOptions& o) { return !o.ShowTipsOnStartUp(); }},
        {"LastUpdateCheck", "\"LastUpdateCheck\"=hex:00,00,00,00,40,db,e3,40\r\n",
         [](TOptions& o) { return o.LastUpdateCheck() == 40666.0; }},
        {"CheckUpdates", "\"CheckUpdates\"=dword:00000000\r\n", [](TOptions& o) { return !o.CheckUpdates(); }},
        {"UpdateCheckDays", "\"UpdateCheckDays\"=dword:0000001e\r\n",
         [](TOptions& o) { return o.CheckUpdatesDays() == 30; }},
        {"UseProxy", "\"UseProxy\"=dword:00000001\r\n", [](TOptions& o) { return o.UseProxy(); }},
        {"ProxyName", "\"ProxyName\"=\"proxy.local\"\r\n", [](TOptions& o) { return o.ProxyName() == "proxy.local"; }},
        {"ProxyPort", "\"ProxyPort\"=dword:00000c38\r\n", [](TOptions& o) { return o.ProxyPort() == 3128; }},
    };
    struct Case {
        const char* what;
        std::string damaged;    // in place of that setting's line, or after CheckUpdates
        std::string lines;
        std::function<bool(TOptions&)> atDefault;
    };
    const std::vector<Case> cases = {
        {"a bad dword", "UpdateCheckDays", "\"UpdateCheckDays\"=dword:1e days\r\n",
         [](TOptions& o) { return o.CheckUpdatesDays() == 7; }},
        {"bad hex", "LastUpdateCheck", "\"LastUpdateCheck\"=hex:00,00,00,00,40,db,e3,4g\r\n",
         [](TOptions& o) { return o.LastUpdateCheck() == 36526.0; }},
        {"an unterminated text", "ProxyName", "\"ProxyName\"=\"proxy.local\r\n",
         [](TOptions& o) { return o.ProxyName().isEmpty(); }},
        {"a junk line", "", "CheckUpdatesDays 30\r\n", nullptr},
        {"comment lines", "", "; checks switched off by hand\r\n;\r\n", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string lines;
        for (const Stored& s : stored) {
            // For "a bad dword" the lines are ShowTips, LastUpdateCheck, CheckUpdates, the damaged
            // UpdateCheckDays line, UseProxy, ProxyName and ProxyPort; with an empty damaged name
            // every good line stays and the extra lines follow CheckUpdates.
            lines += s.name == c.damaged ? c.lines : s.line;
            if (c.damaged.empty() && std::string(s.name) == "CheckUpdates")
                lines += c.lines;
        }
        Preload(lines);
        {
            TOptions options;
            for (const Stored& s : stored)
                EXPECT_EQ(s.loaded(options), s.name != c.damaged) << s.name;
            if (c.atDefault) {
                EXPECT_TRUE(c.atDefault(options));
            }
            options.SetProxyPort(8080);  // saves; the destruction saves once more
        }
        std::string text = FileText();
        // The damaged lines stay in the file exactly once, neither dropped nor copied.
        size_t at = text.find(c.lines);
        ASSERT_NE(at, std::string::npos) << text;
        EXPECT_EQ(text.rfind(c.lines), at);
        // Beside the operator's lines, each value the program writes has one line.
        std::string written = text.erase(at, c.lines.size());
        for (const std::string& name : kNames) {
            size_t line = written.find("\r\n\"" + name + "\"=");
            EXPECT_NE(line, std::string::npos) << name;
            EXPECT_EQ(written.rfind("\r\n\"" + name + "\"="), line) << name;
        }
        EXPECT_NE(written.find("\"ProxyPort\"=dword:00001f90\r\n"), std::string::npos);
        TOptions reloaded;
        EXPECT_EQ(reloaded.ProxyPort(), 8080);
        // Good values other than the changed port survive the save and the reload.
        for (const Stored& s : stored) {
            if (s.name != c.damaged && std::string(s.name) != "ProxyPort") {
                EXPECT_TRUE(s.loaded(reloaded)) << s.name;
            }
        }
        fs::remove(File());
    }
}

// A stored date no calendar shows reads as "never checked".
TEST_F(OptionsTest, AnOutOfRangeLastCheckReadsAsNeverChecked) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double stored;
        double loaded;
    };
    // Values that are not finite, or that lie beyond the bounds marked in the comments, fall back
    // to the default, while the bounds themselves load.
    const Case cases[] = {
        {nan, 36526.0},        {inf, 36526.0},        {-inf, 36526.0},
        {1e300, 36526.0},      {-1e300, 36526.0},     {2958466.0, 36526.0},  // 10000-01-01
        {-693594.0, 36526.0},                                               // 0000-12-31
        {2958465.75, 2958465.75},                                           // 9999-12-31 18:00
        {-693593.0, -693593.0},                                             // 0001-01-01
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        {
            TRegistry reg;
            ASSERT_TRUE(reg.OpenKey(kKey, true));
            // bit_cast keeps the double's bytes in the machine's own order; writing through
            // TRegistry rather than TOptions lets the bad date reach the file.
            reg.WriteBinaryData("LastUpdateCheck", std::bit_cast<std::array<uint8_t, 8>>(c.stored));
            // A good value beside the bad date must still load.
            reg.WriteInteger("UpdateCheckDays", 3);
        }
        TOptions options;
        EXPECT_EQ(options.LastUpdateCheck(), c.loaded);
        EXPECT_EQ(options.CheckUpdatesDays(), 3);
        fs::remove(File());
    }
}

TEST_F(OptionsTest, OneSaveReplacesTheFileOnce) {
    TOptions options;
    // The first save creates the key; counting starts after it.
    options.SaveToRegistry();  // makes the key
    // Counts the replacements of files in the hive's folder.
    RegistryWrites writes(QString::fromStdString(File().parent_path().string()));
    options.SaveToRegistry();
    // A save with nothing changed still replaces the file once.
    EXPECT_EQ(writes.Count(), 1);
    options.SetProxyPort(8080);
    EXPECT_EQ(writes.Count(), 2);
    options.FUpdating = true;
    options.SetProxyName("proxy");
    options.SetUseProxy(true);
    options.FUpdating = false;
    options.SaveToRegistry();
    // Two setter calls in a batch and the save that closes it make one replacement.
    EXPECT_EQ(writes.Count(), 3);
}

TEST_F(OptionsTest, TwoProgramsSavingAtOnceKeepEachOthersValues) {
    constexpr int kRounds = 20;
    // Forks a child that runs kRounds rounds and exits with 1 on any exception; _exit keeps the
    // child from running the parent's exit handlers.
    auto run = [](const std::function<void(int)>& round) {
        pid_t pid = fork();
        if (pid == 0) {
            int status = 0;
            try {
                for (int i = 1; i <= kRounds; ++i)
                    round(i);
            } catch (...) {
                status = 1;
            }
            _exit(status);
        }
        return pid;
    };
    // Each round constructs TOptions and sets the port to the round number, which is a whole load
    // and save of the hive file.
    pid_t options = run([](int i) {
        TOptions o;
        o.SetProxyPort(i);
    });
    // At the same time another process writes a different key of the same hive file.
    pid_t tips = run([](int i) {
        TRegistry reg;
        if (!reg.OpenKey("Software\\Wardenfell\\Harlmoor\\Tips", true))
            throw std::runtime_error(reg.LastError());
        reg.WriteInteger("CurrentTip", i);
    });
    for (pid_t pid : {options, tips}) {
        int status = -1;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Both final values are present and the options key still holds all fourteen names, so neither
    // process's save dropped the other's writes.
    EXPECT_EQ(Stored()->ReadInteger("ProxyPort"), kRounds);
    EXPECT_EQ(Stored()->GetValueNames(), kNames);
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Software\\Wardenfell\\Harlmoor\\Tips", false));
    EXPECT_EQ(reg.ReadInteger("CurrentTip"), kRounds);
}
