#include "registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const std::string kHeader = "Windows Registry Editor Version 5.00\r\n";

// Points every root into a fresh temporary folder.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "registry-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        setenv("WARDENFELL_MACHINE_REGISTRY_DIR", (root / "machine").c_str(), 1);
        unsetenv("WARDENFELL_USER_REGISTRY_DIR");
    }
    void TearDown() override {
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("WARDENFELL_MACHINE_REGISTRY_DIR");
        fs::remove_all(root);
    }

    fs::path UserFile() const { return root / "config" / "wardenfell" / "current_user.reg"; }

    void WriteUserFile(const std::string& text) const {
        fs::create_directories(UserFile().parent_path());
        std::ofstream(UserFile(), std::ios::binary) << text;
    }

    std::string ReadUserFile() const {
        std::ifstream in(UserFile(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path root;
};

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

}  // namespace

TEST_F(RegistryTest, FilesLiveWhereTheEnvironmentSays) {
    EXPECT_EQ(HiveFilePath(HKEY_CURRENT_USER), UserFile());
    EXPECT_EQ(HiveFilePath(HKEY_LOCAL_MACHINE), root / "machine" / "local_machine.reg");
    EXPECT_EQ(HiveFilePath(HKEY_CURRENT_CONFIG), root / "machine" / "current_config.reg");

    setenv("WARDENFELL_USER_REGISTRY_DIR", (root / "elsewhere").c_str(), 1);
    EXPECT_EQ(HiveFilePath(HKEY_CURRENT_USER), root / "elsewhere" / "current_user.reg");
    unsetenv("WARDENFELL_USER_REGISTRY_DIR");

    // Unset or relative XDG_CONFIG_HOME: ~/.config; the machine's default folder.
    std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", root.c_str(), 1);
    for (const char* config : {"", "relative/config"}) {
        setenv("XDG_CONFIG_HOME", config, 1);
        EXPECT_EQ(HiveFilePath(HKEY_CURRENT_USER), root / ".config" / "wardenfell" / "current_user.reg");
    }
    setenv("HOME", home.c_str(), 1);
    unsetenv("WARDENFELL_MACHINE_REGISTRY_DIR");
    EXPECT_EQ(HiveFilePath(HKEY_LOCAL_MACHINE), fs::path("/var/lib/wardenfell/local_machine.reg"));
}

TEST_F(RegistryTest, EachTypeIsStoredInTheEditorsFormAndReadsBack) {
    struct Case {
        const char* what;
        std::function<void(TRegistry&)> write;
        std::string line;  // as the file holds it
        uint32_t type;
        std::vector<uint8_t> data;
    };
    const std::vector<Case> cases = {
        {"text", [](TRegistry& r) { r.WriteString("Name", "plain text"); }, "\"Name\"=\"plain text\"", REG_SZ,
         Bytes(std::string("plain text\0", 11))},
        {"quote and backslash", [](TRegistry& r) { r.WriteString("Q\"\\", "C:\\dir \"x\""); },
         "\"Q\\\"\\\\\"=\"C:\\\\dir \\\"x\\\"\"", REG_SZ, Bytes(std::string("C:\\dir \"x\"\0", 11))},
        {"beyond ASCII", [](TRegistry& r) { r.WriteString("Name", "Gr\xC3\xBC\xC3\x9F" "e"); },
         "\"Name\"=\"Gr\xC3\xBC\xC3\x9F" "e\"", REG_SZ, Bytes(std::string("Gr\xC3\xBC\xC3\x9F" "e\0", 8))},
        {"line break", [](TRegistry& r) { r.WriteString("Name", "a\nb"); },
         "\"Name\"=hex(1):61,00,0a,00,62,00,00,00", REG_SZ, Bytes(std::string("a\nb\0", 4))},
        {"expandable", [](TRegistry& r) { r.WriteExpandString("Path", "%HOME%\xE2\x82\xAC"); },
         "\"Path\"=hex(2):25,00,48,00,4f,00,4d,00,45,00,25,00,ac,20,00,00", REG_EXPAND_SZ,
         Bytes(std::string("%HOME%\xE2\x82\xAC\0", 10))},
        {"dword", [](TRegistry& r) { r.WriteInteger("N", -2); }, "\"N\"=dword:fffffffe", REG_DWORD,
         {0xfe, 0xff, 0xff, 0xff}},
        {"binary", [](TRegistry& r) { r.WriteBinaryData("B", Bytes("\x01\xab")); }, "\"B\"=hex:01,ab", REG_BINARY,
         {0x01, 0xab}},
        {"empty binary", [](TRegistry& r) { r.WriteBinaryData("B", {}); }, "\"B\"=hex:", REG_BINARY, {}},
        {"default value", [](TRegistry& r) { r.WriteString("", "x"); }, "@=\"x\"", REG_SZ, {'x', 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(UserFile().parent_path());
        {
            TRegistry reg;
            ASSERT_TRUE(reg.OpenKey("Software\\Test", true));
            c.write(reg);
        }
        EXPECT_EQ(ReadUserFile(), kHeader + "\r\n[HKEY_CURRENT_USER\\Software]\r\n\r\n"
                                            "[HKEY_CURRENT_USER\\Software\\Test]\r\n" + c.line + "\r\n\r\n");
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey("\\Software\\Test", false));
        std::string name = reg.GetValueNames().at(0);
        TRegDataInfo info;
        ASSERT_TRUE(reg.GetDataInfo(name, info));
        EXPECT_EQ(info.RegData, c.type);
        EXPECT_EQ(info.DataSize, c.data.size());
        if (c.type == REG_BINARY)
            EXPECT_EQ(reg.ReadBinaryData(name), c.data);
        else if (c.type == REG_DWORD)
            EXPECT_EQ(reg.ReadInteger(name), -2);
        else
            EXPECT_EQ(reg.ReadString(name), std::string(c.data.begin(), c.data.end() - 1));
    }
}

TEST_F(RegistryTest, LongHexWrapsAndOtherTypesAreKeptAsTheyAre) {
    std::vector<uint8_t> big(100);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = uint8_t(i * 7);
    const std::string others = "\"Multi\"=hex(7):61,00,00,00,00,00\r\n\"Q\"=hex(b):01,02,03,04,05,06,07,08\r\n";
    WriteUserFile(kHeader + "\r\n[HKEY_CURRENT_USER\\K]\r\n" + others);
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey("K", false));
        EXPECT_EQ(reg.GetDataType("Multi"), 7u);
        EXPECT_EQ(reg.GetDataSize("Q"), 8);
        reg.WriteBinaryData("Big", big);
    }
    std::string text = ReadUserFile();
    EXPECT_NE(text.find(others), std::string::npos) << text;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        EXPECT_LE(line.size(), 81u) << line;
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("K", false));
    EXPECT_EQ(reg.ReadBinaryData("Big"), big);
    EXPECT_EQ(reg.GetValueNames(), (std::vector<std::string>{"Multi", "Q", "Big"}));
}

TEST_F(RegistryTest, KeysOpenRelativeOrAbsoluteAndAreMadeOnlyWhenAsked) {
    TRegistry reg;
    EXPECT_FALSE(reg.OpenKey("Software\\Wardenfell", false));
    EXPECT_FALSE(fs::exists(UserFile()));  // looking makes nothing
    EXPECT_FALSE(reg.KeyExists("Software"));
    // The root opens before its file exists, and a value written there lands at the root.
    EXPECT_TRUE(reg.KeyExists(""));
    ASSERT_TRUE(reg.OpenKey("", false));
    EXPECT_FALSE(fs::exists(UserFile()));
    reg.WriteInteger("AtRoot", 1);
    ASSERT_TRUE(reg.OpenKey("\\", false));
    EXPECT_EQ(reg.ReadInteger("AtRoot"), 1);

    ASSERT_TRUE(reg.OpenKey("Software\\Wardenfell", true));
    EXPECT_TRUE(reg.KeyExists("\\Software"));
    EXPECT_TRUE(reg.KeyExists("\\SOFTWARE\\wardenfell"));  // letter case does not count
    ASSERT_TRUE(reg.OpenKey("Harlmoor\\Options", true));  // below the open key
    EXPECT_EQ(reg.CurrentPath(), "Software\\Wardenfell\\Harlmoor\\Options");
    ASSERT_TRUE(reg.OpenKey("\\Software", false));  // from the root
    EXPECT_EQ(reg.CurrentPath(), "Software");
    EXPECT_FALSE(reg.OpenKey("a\\\\b", true));  // an empty part
    EXPECT_TRUE(reg.KeyExists("\\Software\\Wardenfell\\Harlmoor"));

    // Each root keeps its own file.
    TRegistry machine(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(machine.KeyExists("Software"));
    ASSERT_TRUE(machine.OpenKey("Software\\M", true));
    EXPECT_TRUE(fs::exists(root / "machine" / "local_machine.reg"));
}

TEST_F(RegistryTest, ValuesEnumerateInOrderAndAWriteReplacesWhateverTypeWasThere) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("K", true));
    reg.WriteString("b", "1");
    reg.WriteInteger("a", 1);
    reg.WriteString("c", "3");
    reg.WriteInteger("B", 2);  // same name: replaces in place, as a dword now
    EXPECT_EQ(reg.GetValueNames(), (std::vector<std::string>{"B", "a", "c"}));
    EXPECT_EQ(reg.GetDataType("b"), uint32_t(REG_DWORD));
    EXPECT_EQ(reg.ReadInteger("b"), 2);
    EXPECT_TRUE(reg.ValueExists("C"));
    EXPECT_FALSE(reg.ValueExists("d"));
    EXPECT_EQ(reg.GetDataSize("d"), -1);
}

TEST_F(RegistryTest, ReadingInAnotherTypeFails) {
    WriteUserFile(kHeader + "\r\n[HKEY_CURRENT_USER\\K]\r\n\"S\"=\"12\"\r\n\"Short\"=hex(4):01,02\r\n"
                            "\"E\"=hex(2):61,00,00,00,62,00,00,00\r\n\"D\"=dword:1\r\n");
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("K", false));
    EXPECT_EQ(reg.ReadString("E"), "a");  // up to the first NUL, unexpanded
    EXPECT_EQ(reg.ReadInteger("D"), 1);
    struct Case {
        const char* name;
        std::function<void()> read;
    };
    const Case cases[] = {
        {"S", [&] { reg.ReadInteger("S"); }},
        {"Short", [&] { reg.ReadInteger("Short"); }},
        {"D", [&] { reg.ReadString("D"); }},
        {"S", [&] { reg.ReadBinaryData("S"); }},
        {"Missing", [&] { reg.ReadString("Missing"); }},
    };
    for (const Case& c : cases) {
        try {
            c.read();
            ADD_FAILURE() << c.name << " was read";
        } catch (const ERegistryError& e) {
            EXPECT_EQ(std::string(e.what()), "Invalid data type for '" + std::string(c.name) + "'");
        }
    }
}

TEST_F(RegistryTest, HandEditedFilesAreRead) {
    // An editor's export as an operator may leave it: BOM, LF line ends,
    // comments, blank lines, upper-case hex, a key named twice, a root section.
    WriteUserFile("\xEF\xBB\xBFWindows Registry Editor Version 5.00\n\n; settings\n[HKEY_CURRENT_USER]\n"
                  "@=\"root\"\n[HKEY_CURRENT_USER\\A\\B]\n\"X\"=hex:0A,\\\n   0B\n\n"
                  "[hkey_current_user\\a\\b]\n\"Y\"=dword:0000000A\n");
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\", false));
    EXPECT_EQ(reg.ReadString(""), "root");
    EXPECT_TRUE(reg.KeyExists("A"));  // a parent named only in its child's section
    ASSERT_TRUE(reg.OpenKey("A\\B", false));
    EXPECT_EQ(reg.ReadBinaryData("X"), (std::vector<uint8_t>{0x0a, 0x0b}));
    EXPECT_EQ(reg.ReadInteger("Y"), 10);
}

TEST_F(RegistryTest, ADamagedFileIsReportedWithPathAndLineAndLeftAlone) {
    struct Case {
        std::string text;
        int line;
        std::string why;
    };
    const std::string key = "[HKEY_CURRENT_USER\\K]\r\n";
    const std::vector<Case> cases = {
        {"REGEDIT4\r\n", 1, "the first line must be \"Windows Registry Editor Version 5.00\""},
        {std::string("\xFF\xFEW\0", 4), 1, "the file is UTF-16 text; save it as UTF-8"},
        {kHeader + "\"A\"=\"x\"\r\n", 2, "a value stands before the first key"},
        {kHeader + "[HKEY_LOCAL_MACHINE\\K]\r\n", 2, "the key is not under HKEY_CURRENT_USER"},
        {kHeader + "[HKEY_CURRENT_USER\\K\r\n", 2, "a key line must end with ']'"},
        {kHeader + "[HKEY_CURRENT_USER\\a\\\\b]\r\n", 2, "the key name has an empty part"},
        {kHeader + "[-HKEY_CURRENT_USER\\K]\r\n", 2,
         "removals of keys (\"[-...]\") are not kept in a stored registry file"},
        {kHeader + key + "\"A\"=-\r\n", 3, "removals of values (\"=-\") are not kept in a stored registry file"},
        {kHeader + key + "\r\n\"A\"=\"open\r\n", 4, "a quoted text lacks its closing '\"'"},
        {kHeader + key + "\"A\"=\"x\" junk\r\n", 3, "nothing may follow the closing '\"' of a text"},
        {kHeader + key + "\"A\"=\"\xC3\x28\"\r\n", 3, "the text is not valid UTF-8"},
        {kHeader + key + "A=\"x\"\r\n", 3, "a value line must begin with '\"' or '@'"},
        {kHeader + key + "\"A\"\"x\"\r\n", 3, "'=' must follow the value name"},
        {kHeader + key + "\"A\"=dword:123456789\r\n", 3, "dword: must be followed by 1 to 8 hex digits"},
        {kHeader + key + "\"A\"=hex:0g\r\n", 3, "hex data must be bytes of two hex digits separated by commas"},
        {kHeader + key + "\"A\"=hex:01,\r\n", 3, "hex data must not end with a comma"},
        {kHeader + key + "\"A\"=hex(zz):01\r\n", 3, "\"hex(\" must be followed by a type number in hex and \"):\""},
        {kHeader + key + "\"A\"=hex(1):61\r\n", 3, "the text of a hex(1) or hex(2) value is not valid UTF-16LE"},
        {kHeader + key + "\"A\"=hex:01,\\\r\n", 3, "a continued hex value breaks off"},
        {kHeader + key + "\"A\"=hex:01,\\\r\n  0x\r\n", 3,
         "hex data must be bytes of two hex digits separated by commas"},
        {kHeader + key + "\"A\"=qword:1\r\n", 3, "the value's data is neither \"text\", dword:, hex: nor hex(type):"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        WriteUserFile(c.text);
        std::string expected = "The registry file " + UserFile().string() + " is damaged at line " +
                               std::to_string(c.line) + ": " + c.why;
        TRegistry reg;
        try {
            reg.OpenKey("K", true);
            ADD_FAILURE() << "no error";
        } catch (const ERegistryError& e) {
            EXPECT_EQ(std::string(e.what()), expected);
        }
        EXPECT_EQ(ReadUserFile(), c.text);
    }
}

TEST_F(RegistryTest, AFailedWriteRaisesAndLeavesTheFileAsItWas) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("K", true));
    reg.WriteString("Kept", "yes");
    std::string before = ReadUserFile();
    // A folder where the lock file belongs: the change cannot be made, even by root.
    fs::remove(UserFile().string() + ".lock");
    fs::create_directory(UserFile().string() + ".lock");
    try {
        reg.WriteInteger("New", 1);
        ADD_FAILURE() << "no error";
    } catch (const ERegistryWriteError& e) {
        EXPECT_EQ(e.ValueName(), "New");
        EXPECT_EQ(std::string(e.what()), "Failed to set data for 'New': Cannot open the lock file " +
                                             UserFile().string() + ".lock: Is a directory");
    }
    EXPECT_EQ(ReadUserFile(), before);
    EXPECT_FALSE(reg.OpenKey("Other", true));  // a key that cannot be made is not opened
    EXPECT_NE(reg.LastError().find("Cannot open the lock file"), std::string::npos);
}

TEST_F(RegistryTest, WritesOfRunningCopiesNeverLoseEachOther) {
    constexpr int kWriters = 4, kValues = 25;
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int status = 0;
            try {
                TRegistry reg;
                if (!reg.OpenKey("Software\\Shared", true))
                    _exit(2);
                for (int i = 0; i < kValues; ++i)
                    reg.WriteInteger("w" + std::to_string(w) + "v" + std::to_string(i), i);
            } catch (...) {
                status = 1;
            }
            _exit(status);
        }
        children.push_back(pid);
    }
    // Meanwhile a reader always finds a whole file.
    for (int i = 0; i < 200; ++i)
        ASSERT_NO_THROW(LoadHive(HKEY_CURRENT_USER));
    for (pid_t pid : children) {
        int status = -1;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Software\\Shared", false));
    EXPECT_EQ(reg.GetValueNames().size(), size_t(kWriters * kValues));
    for (int w = 0; w < kWriters; ++w)
        EXPECT_EQ(reg.ReadInteger("w" + std::to_string(w) + "v" + std::to_string(kValues - 1)), kValues - 1);
}
