/*
 * Exercises TRegistry, HiveFilePath, LoadHive and the ERegistryError and ERegistryWriteError
 * exceptions with gtest. Each test points XDG_CONFIG_HOME and the machine folder into a fresh
 * temporary folder. The user hive therefore lives at UserFile(), where tests seed it with
 * WriteUserFile and compare it byte for byte through ReadUserFile. A TRegistry holds its writes
 * pending and stores them when the key closes, when another key is opened, or when the object is
 * destroyed, so most tests write inside an inner scope and then inspect the file.
 */
#include "registry.h"
#include "temp_folder.h"
#include "utf16.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform::registry;
using namespace platform::utf8;

namespace fs = std::filesystem;

namespace {

// First line of a version 5.00 export with CRLF; most expected files are built by appending
// sections to it.
const std::string kHeader = "Windows Registry Editor Version 5.00\r\n";

// Points every root into a fresh temporary folder.
class RegistryTest : public ::testing::Test {
protected:
    // Runs before each test: user and machine hives go into the temporary folder, and the user
    // override is cleared so the user path comes from XDG_CONFIG_HOME.
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        setenv("WARDENFELL_MACHINE_REGISTRY_DIR", (root / "machine").c_str(), 1);
        unsetenv("WARDENFELL_USER_REGISTRY_DIR");
    }
    // Only these two variables are cleared; the test that changes HOME puts it back itself.
    void TearDown() override {
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("WARDENFELL_MACHINE_REGISTRY_DIR");
    }

    // The path HiveFilePath is expected to give HKEY_CURRENT_USER under the XDG_CONFIG_HOME set in
    // SetUp.
    fs::path UserFile() const { return root / "config" / "wardenfell" / "current_user.reg"; }

    void WriteUserFile(const std::string& text) const {
        fs::create_directories(UserFile().parent_path());
        // Binary mode writes CR, LF, byte-order marks and stray bytes exactly as given, so the
        // parser sees the file the test describes.
        std::ofstream(UserFile(), std::ios::binary) << text;
    }

    // Reads back the raw bytes, without line-end translation, for exact comparison with expected
    // text.
    std::string ReadUserFile() const {
        std::ifstream in(UserFile(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // folder is declared before root, so it is built first and root can take its path during
    // initialisation.
    TempFolder folder{"registry-test"};
    fs::path root = folder.Folder();
};

// Copies characters to bytes; callers that need an embedded NUL pass a std::string with an
// explicit length.
std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// A file as the registry editor writes it: UTF-16LE behind a byte-order mark.
std::string Utf16LeFile(const std::string& utf8) { return "\xFF\xFE" + Utf8ToUtf16Le(utf8).value(); }

}  // namespace

// The user override beats XDG_CONFIG_HOME, an unusable XDG_CONFIG_HOME falls back to HOME, and the
// machine hives need their own variable.
TEST_F(RegistryTest, FilesLiveWhereTheEnvironmentSays) {
    EXPECT_EQ(HiveFilePath(HKEY_CURRENT_USER), UserFile());
    EXPECT_EQ(HiveFilePath(HKEY_LOCAL_MACHINE), root / "machine" / "local_machine.reg");
    EXPECT_EQ(HiveFilePath(HKEY_CURRENT_CONFIG), root / "machine" / "current_config.reg");

    // With WARDENFELL_USER_REGISTRY_DIR set, the user hive sits directly in that folder, without
    // the wardenfell subfolder.
    setenv("WARDENFELL_USER_REGISTRY_DIR", (root / "elsewhere").c_str(), 1);
    EXPECT_EQ(HiveFilePath(HKEY_CURRENT_USER), root / "elsewhere" / "current_user.reg");
    unsetenv("WARDENFELL_USER_REGISTRY_DIR");

    // Unset or relative XDG_CONFIG_HOME: ~/.config; the machine's default folder.
    std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    // HOME is moved into the temporary folder so the ~/.config fallback is checked without
    // touching the real home.
    setenv("HOME", root.c_str(), 1);
    // An empty value and a relative value are both ignored, and each gives the same HOME-based
    // path.
    for (const char* config : {"", "relative/config"}) {
        setenv("XDG_CONFIG_HOME", config, 1);
        EXPECT_EQ(HiveFilePath(HKEY_CURRENT_USER), root / ".config" / "wardenfell" / "current_user.reg");
    }
    setenv("HOME", home.c_str(), 1);
    // Without the machine variable the machine hives use a fixed system folder; only the path is
    // computed, and nothing is created there.
    unsetenv("WARDENFELL_MACHINE_REGISTRY_DIR");
    EXPECT_EQ(HiveFilePath(HKEY_LOCAL_MACHINE), fs::path("/var/lib/wardenfell/local_machine.reg"));
}

// Each value type must produce one exact file line and must read back with its type, its size and
// its contents.
TEST_F(RegistryTest, EachTypeIsStoredInTheEditorsFormAndReadsBack) {
    struct Case {
        const char* what;
        std::function<void(TRegistry&)> write;
        std::string line;  // as the file holds it
        uint32_t type;
        std::vector<uint8_t> data;
    };
    // Plain text is quoted with quotes and backslashes escaped, but text holding a line break goes
    // out as hex(1) UTF-16LE, one byte pair per character. Expandable text is always hex(2) in
    // UTF-16LE. Sizes in data count UTF-8 bytes plus the closing NUL: "plain text" is 10 bytes
    // plus NUL, so 11. A dword of -2 is written as fffffffe and reads as the bytes fe,ff,ff,ff. An
    // empty name is the default value and is written as @.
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
    // SCOPED_TRACE tags any failure with the case name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the whole hive folder so each case starts with no file at all.
        fs::remove_all(UserFile().parent_path());
        {
            TRegistry reg;
            ASSERT_TRUE(reg.OpenKey("Software\\Test", true));
            c.write(reg);
        }
        // Creating Software\Test also writes an empty section for Software, followed by a blank
        // line between sections.
        EXPECT_EQ(ReadUserFile(), kHeader + "\r\n[HKEY_CURRENT_USER\\Software]\r\n\r\n"
                                            "[HKEY_CURRENT_USER\\Software\\Test]\r\n" + c.line + "\r\n\r\n");
        TRegistry reg;
        // A leading backslash opens the path from the root instead of below the current key.
        ASSERT_TRUE(reg.OpenKey("\\Software\\Test", false));
        // Each case writes exactly one value, so it is the first and only name.
        std::string name = reg.GetValueNames().at(0);
        TRegDataInfo info;
        ASSERT_TRUE(reg.GetDataInfo(name, info));
        EXPECT_EQ(info.RegData, c.type);
        EXPECT_EQ(info.DataSize, c.data.size());
        // Strings are compared without the NUL that data carries at its end, hence end() - 1.
        if (c.type == REG_BINARY)
            EXPECT_EQ(reg.ReadBinaryData(name), c.data);
        else if (c.type == REG_DWORD)
            EXPECT_EQ(reg.ReadInteger(name), -2);
        else
            EXPECT_EQ(reg.ReadString(name), std::string(c.data.begin(), c.data.end() - 1));
    }
}

// A long binary value is wrapped over continuation lines, and types the writer never produces
// survive a rewrite untouched.
TEST_F(RegistryTest, LongHexWrapsAndOtherTypesAreKeptAsTheyAre) {
    std::vector<uint8_t> big(100);
    // The cast wraps i * 7 into a byte, e.g. i = 40 gives 280 - 256 = 24, so the data holds varied
    // values.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = uint8_t(i * 7);
    // hex(7) and hex(b) hold types the class writes no helpers for; they must come out in exactly
    // this text.
    const std::string others = "\"Multi\"=hex(7):61,00,00,00,00,00\r\n\"Q\"=hex(b):01,02,03,04,05,06,07,08\r\n";
    WriteUserFile(kHeader + "\r\n[HKEY_CURRENT_USER\\K]\r\n" + others);
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey("K", false));
        // An unwritable type is still read: its number is reported and its size is the byte count
        // of its hex list.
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
    // Names keep file order, and the new value is appended after the existing ones.
    EXPECT_EQ(reg.GetValueNames(), (std::vector<std::string>{"Multi", "Q", "Big"}));
}

// OpenKey without create fails on a missing key and creates nothing; relative paths extend the
// open key, while a leading backslash starts from the root.
TEST_F(RegistryTest, KeysOpenRelativeOrAbsoluteAndAreMadeOnlyWhenAsked) {
    TRegistry reg;
    EXPECT_FALSE(reg.OpenKey("Software\\Wardenfell", false));
    // A failed look-up must not create the hive file.
    EXPECT_FALSE(fs::exists(UserFile()));  // looking makes nothing
    EXPECT_FALSE(reg.KeyExists("Software"));
    // The root opens before its file exists, and a value written there lands at the root.
    EXPECT_TRUE(reg.KeyExists(""));
    ASSERT_TRUE(reg.OpenKey("", false));
    EXPECT_FALSE(fs::exists(UserFile()));
    reg.WriteInteger("AtRoot", 1);
    // Opening another key stores the pending AtRoot write, which is then read back from the root.
    ASSERT_TRUE(reg.OpenKey("\\", false));
    EXPECT_EQ(reg.ReadInteger("AtRoot"), 1);

    ASSERT_TRUE(reg.OpenKey("Software\\Wardenfell", true));
    EXPECT_TRUE(reg.KeyExists("\\Software"));
    // Key names match whatever their letter case, as the capitalised path shows.
    EXPECT_TRUE(reg.KeyExists("\\SOFTWARE\\wardenfell"));  // letter case does not count
    ASSERT_TRUE(reg.OpenKey("Harlmoor\\Options", true));  // below the open key
    EXPECT_EQ(reg.CurrentPath(), "Software\\Wardenfell\\Harlmoor\\Options");
    ASSERT_TRUE(reg.OpenKey("\\Software", false));  // from the root
    EXPECT_EQ(reg.CurrentPath(), "Software");
    // A doubled backslash leaves an empty name part, which is refused even when creation is asked
    // for.
    EXPECT_FALSE(reg.OpenKey("a\\\\b", true));  // an empty part
    EXPECT_TRUE(reg.KeyExists("\\Software\\Wardenfell\\Harlmoor"));

    // Each root keeps its own file.
    TRegistry machine(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(machine.KeyExists("Software"));
    ASSERT_TRUE(machine.OpenKey("Software\\M", true));
    EXPECT_TRUE(fs::exists(root / "machine" / "local_machine.reg"));
}

// Value names match without regard to case. A write to an existing name replaces its type and data
// in place and keeps its position in the order.
TEST_F(RegistryTest, ValuesEnumerateInOrderAndAWriteReplacesWhateverTypeWasThere) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("K", true));
    reg.WriteString("b", "1");
    reg.WriteInteger("a", 1);
    reg.WriteString("c", "3");
    // Matches "b" without regard to case: the value keeps its first slot but now carries the
    // spelling "B".
    reg.WriteInteger("B", 2);  // same name: replaces in place, as a dword now
    EXPECT_EQ(reg.GetValueNames(), (std::vector<std::string>{"B", "a", "c"}));
    EXPECT_EQ(reg.GetDataType("b"), uint32_t(REG_DWORD));
    EXPECT_EQ(reg.ReadInteger("b"), 2);
    EXPECT_TRUE(reg.ValueExists("C"));
    EXPECT_FALSE(reg.ValueExists("d"));
    // A missing value reports a size of -1 and does not raise an error.
    EXPECT_EQ(reg.GetDataSize("d"), -1);
}

// Reading a value as the wrong type, or reading a missing value, raises ERegistryError with one
// fixed message naming the value.
TEST_F(RegistryTest, ReadingInAnotherTypeFails) {
    // "Short" is a type-4 value of only two bytes, too short to read as an integer; "E" holds an
    // embedded NUL.
    WriteUserFile(kHeader + "\r\n[HKEY_CURRENT_USER\\K]\r\n\"S\"=\"12\"\r\n\"Short\"=hex(4):01,02\r\n"
                            "\"E\"=hex(2):61,00,00,00,62,00,00,00\r\n\"D\"=dword:1\r\n");
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("K", false));
    // A string read stops at the first NUL and does no environment expansion.
    EXPECT_EQ(reg.ReadString("E"), "a");  // up to the first NUL, unexpanded
    EXPECT_EQ(reg.ReadInteger("D"), 1);
    struct Case {
        const char* name;
        std::function<void()> read;
    };
    // Each read must raise; a missing value raises the same "Invalid data type" message as a type
    // mismatch.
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

// A file edited by hand is read leniently, in the ways the comment below lists.
TEST_F(RegistryTest, HandEditedFilesAreRead) {
    // An editor's export as an operator may leave it: BOM, LF line ends,
    // comments, blank lines, upper-case hex, a key named twice, a root section.
    WriteUserFile("\xEF\xBB\xBFWindows Registry Editor Version 5.00\n\n; settings\n[HKEY_CURRENT_USER]\n"
                  "@=\"root\"\n[HKEY_CURRENT_USER\\A\\B]\n\"X\"=hex:0A,\\\n   0B\n\n"
                  "[hkey_current_user\\a\\b]\n\"Y\"=dword:0000000A\n");
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\", false));
    EXPECT_EQ(reg.ReadString(""), "root");
    // A is listed as a key although only its child A\B has a section.
    EXPECT_TRUE(reg.KeyExists("A"));  // a parent named only in its child's section
    ASSERT_TRUE(reg.OpenKey("A\\B", false));
    // A trailing backslash continues the hex list onto the next, indented line.
    EXPECT_EQ(reg.ReadBinaryData("X"), (std::vector<uint8_t>{0x0a, 0x0b}));
    // The second section names A\B in other letter case and adds to the same key; 0000000A reads
    // as 10.
    EXPECT_EQ(reg.ReadInteger("Y"), 10);
}

// The registry editor's three export forms read value by value, and a write
// keeps the file's form: its first line, encoding and line ends, and the
// bytes of every line it leaves alone.
TEST_F(RegistryTest, EachExportFormIsReadAndKeptAsItIs) {
    // before is the file as first written, and after is that file once the loop's writes are
    // stored.
    struct Case {
        const char* what;
        std::string before;
        std::string after;  // once the values below are written
    };
    // In REGEDIT4 strings are single-byte Windows-1252 and hex(2) holds one byte per character
    // plus a single 00. In version 5.00 hex(2) is UTF-16LE, whether the file itself is UTF-16LE or
    // UTF-8. The new key B is appended at the end, after a blank line, in the file's own encoding
    // and line ends.
    const std::vector<Case> cases = {
        {"REGEDIT4 in Windows-1252",
         "REGEDIT4\r\n\r\n; caf\xE9 \x81\r\n[HKEY_CURRENT_USER\\K]\r\n\"Name\"=\"Caf\xE9 \x80\"\r\n"
         "\"Path\"=hex(2):25,48,4f,4d,45,25,e9,00\r\n\"N\"=dword:00000001\r\n\r\n",
         "REGEDIT4\r\n\r\n; caf\xE9 \x81\r\n[HKEY_CURRENT_USER\\K]\r\n\"Name\"=\"Cr\xE8me\"\r\n"
         "\"Path\"=hex(2):25,48,4f,4d,45,25,e9,00\r\n\"N\"=dword:00000002\r\n\"New\"=hex(2):78,80,00\r\n"
         "\r\n[HKEY_CURRENT_USER\\B]\r\n\"S\"=\"\xDF\"\r\n\r\n"},
        {"version 5.00 in UTF-16LE",
         Utf16LeFile(kHeader + "\r\n; caf\u00E9\r\n[HKEY_CURRENT_USER\\K]\r\n\"Name\"=\"Caf\u00E9 \u20AC\"\r\n"
                               "\"Path\"=hex(2):25,00,48,00,4f,00,4d,00,45,00,25,00,e9,00,00,00\r\n"
                               "\"N\"=dword:00000001\r\n\r\n"),
         Utf16LeFile(kHeader + "\r\n; caf\u00E9\r\n[HKEY_CURRENT_USER\\K]\r\n\"Name\"=\"Cr\u00E8me\"\r\n"
                               "\"Path\"=hex(2):25,00,48,00,4f,00,4d,00,45,00,25,00,e9,00,00,00\r\n"
                               "\"N\"=dword:00000002\r\n\"New\"=hex(2):78,00,ac,20,00,00\r\n"
                               "\r\n[HKEY_CURRENT_USER\\B]\r\n\"S\"=\"\u00DF\"\r\n\r\n")},
        {"version 5.00 in UTF-8 with LF line ends",
         "Windows Registry Editor Version 5.00\n\n; caf\u00E9\n[HKEY_CURRENT_USER\\K]\n\"Name\"=\"Caf\u00E9 \u20AC\"\n"
         "\"Path\"=hex(2):25,00,48,00,4f,00,4d,00,45,00,25,00,e9,00,00,00\n\"N\"=dword:00000001\n\n",
         "Windows Registry Editor Version 5.00\n\n; caf\u00E9\n[HKEY_CURRENT_USER\\K]\n\"Name\"=\"Cr\u00E8me\"\n"
         "\"Path\"=hex(2):25,00,48,00,4f,00,4d,00,45,00,25,00,e9,00,00,00\n\"N\"=dword:00000002\n"
         "\"New\"=hex(2):78,00,ac,20,00,00\n\n[HKEY_CURRENT_USER\\B]\n\"S\"=\"\u00DF\"\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Overwrites the file each round, so cases do not depend on each other.
        WriteUserFile(c.before);
        {
            TRegistry reg;
            ASSERT_TRUE(reg.OpenKey("K", false));
            // Whatever the file's encoding, every value is handed back as UTF-8.
            EXPECT_EQ(reg.ReadString("Name"), "Caf\u00E9 \u20AC");
            EXPECT_EQ(reg.GetDataType("Path"), uint32_t(REG_EXPAND_SZ));
            EXPECT_EQ(reg.ReadString("Path"), "%HOME%\u00E9");
            EXPECT_EQ(reg.ReadInteger("N"), 1);
            reg.WriteString("Name", "Cr\u00E8me");
            reg.WriteInteger("N", 2);
            reg.WriteExpandString("New", "x\u20AC");
            // Opening B stores the writes to K first, then the write to S is stored when reg is
            // destroyed.
            ASSERT_TRUE(reg.OpenKey("\\B", true));
            reg.WriteString("S", "\u00DF");
        }
        // Exact comparison: the first line, comment lines, untouched values and line ends must all
        // match byte for byte.
        EXPECT_EQ(ReadUserFile(), c.after);
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey("K", false));
        EXPECT_EQ(reg.ReadString("New"), "x\u20AC");
    }
}

// What Windows-1252 lacks cannot go into a REGEDIT4 file: the write names the
// value, and the file stays as it was.
TEST_F(RegistryTest, AREGEDIT4FileRefusesWhatItsCodePageLacks) {
    // A REGEDIT4 hive can only hold characters that Windows-1252 has.
    const std::string before = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\K]\r\n\"Name\"=\"old\"\r\n";
    struct Case {
        const char* what;
        std::function<void(TRegistry&)> write;
        std::string name;
    };
    const std::vector<Case> cases = {
        {"a text", [](TRegistry& r) { r.WriteString("Name", "\u0142\u00F3d\u017A"); }, "Name"},
        {"an expandable text", [](TRegistry& r) { r.WriteExpandString("Path", "%HOME%\u2192"); }, "Path"},
        {"a value name", [](TRegistry& r) { r.WriteInteger("\u0416", 1); }, "\u0416"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteUserFile(before);
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey("K", false));
        // A pending write that would succeed on its own; the failing write below must take it down
        // too.
        reg.WriteInteger("Before", 1);
        c.write(reg);
        try {
            // The encoding check happens when the writes are stored, so the error is raised by
            // CloseKey, not by the Write call.
            reg.CloseKey();
            ADD_FAILURE() << "no error";
        } catch (const ERegistryWriteError& e) {
            EXPECT_EQ(e.ValueName(), c.name);
            EXPECT_EQ(std::string(e.what()), "Failed to set data for '" + c.name +
                                                 "': it holds a character that Windows-1252, the code page of a "
                                                 "REGEDIT4 file, lacks");
        }
        // No pending write of the batch reached the file, not even "Before".
        EXPECT_EQ(ReadUserFile(), before);
    }
}

// A file that cannot be parsed makes OpenKey raise an error giving the path, the line and a
// reason, and the file is never rewritten.
TEST_F(RegistryTest, AFileThatIsNoRegistryFileIsReportedWithPathAndLineAndLeftAlone) {
    // REGEDIT4 is accepted only as a plain single-byte file; with a byte-order mark or in UTF-16
    // only the newer header is allowed, hence the two messages.
    const std::string either = "the first line must be \"Windows Registry Editor Version 5.00\" or \"REGEDIT4\"";
    const std::string newer = "the first line must be \"Windows Registry Editor Version 5.00\"";
    struct Case {
        const char* what;
        std::string bytes;
        int line;
        std::string why;
    };
    const std::vector<Case> cases = {
        {"another first line", "REGEDIT5\r\n", 1, either},
        {"no first line", "\r\n; exported\r\n[HKEY_CURRENT_USER\\K]\r\n", 2, either},
        {"REGEDIT4 behind a UTF-8 byte-order mark", "\xEF\xBB\xBFREGEDIT4\r\n", 1, newer},
        {"REGEDIT4 in UTF-16", Utf16LeFile("REGEDIT4\r\n"), 1, newer},
        {"big-endian UTF-16", std::string("\xFE\xFF\0W", 4), 1,
         "the file is big-endian UTF-16 text; save it as UTF-16LE (\"Unicode\") or UTF-8"},
        {"a surrogate without its pair", Utf16LeFile(kHeader + "\r\n") + std::string("\x00\xD8\r\0\n\0", 6), 3,
         "the file is not valid UTF-16LE text"},
        {"an odd number of bytes", Utf16LeFile(kHeader) + "[", 2, "the file is not valid UTF-16LE text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteUserFile(c.bytes);
        std::string expected = "The registry file " + UserFile().string() + " is damaged at line " +
                               std::to_string(c.line) + ": " + c.why;
        TRegistry reg;
        try {
            // Even with create requested, the error is raised rather than reported through the
            // return value.
            reg.OpenKey("K", true);
            ADD_FAILURE() << "no error";
        } catch (const ERegistryError& e) {
            EXPECT_EQ(std::string(e.what()), expected);
        }
        // The damaged bytes are left exactly as they were.
        EXPECT_EQ(ReadUserFile(), c.bytes);
    }
}

// A line that holds no key or value counts for nothing and stays as it stands;
// the rest of the file reads, and a write changes only its own lines.
TEST_F(RegistryTest, UnreadableLinesHoldNothingAndAreKeptAsTheyStand) {
    // Lines the parser cannot use add no key or value, yet they are written back unchanged around
    // the lines a write touches.
    struct Case {
        const char* what;
        std::string lines;  // each with its line end
        // Puts the case lines before the first section instead of between the two sections for K.
        bool beforeFirstKey = false;
    };
    const std::vector<Case> cases = {
        {"comments", "; kept by hand\r\n;\r\n   ; indented\r\n"},
        {"a removal of a key and its section", "[-HKEY_CURRENT_USER\\K]\r\n\"Gone\"=dword:00000001\r\n"},
        {"a key line without ']' and its section", "[HKEY_CURRENT_USER\\Lost\r\n\"Orphan\"=dword:00000001\r\n"},
        {"another root's section", "[HKEY_LOCAL_MACHINE\\K]\r\n\"Machine\"=\"m\"\r\n"},
        {"a key with an empty part", "[HKEY_CURRENT_USER\\a\\\\b]\r\n"},
        {"a value before the first key", "\"Early\"=\"x\"\r\n", true},
        {"a removal of a value", "\"A\"=-\r\n"},
        {"an unterminated text", "\"A\"=\"open\r\n"},
        {"an unterminated name", "\"A=dword:00000001\r\n"},
        {"junk after a text", "\"A\"=\"x\" junk\r\n"},
        {"a text that is not UTF-8", "\"A\"=\"\xC3\x28\"\r\n"},
        {"junk", "this is not a value\r\n"},
        {"no '=' after the name", "\"A\"\"x\"\r\n"},
        {"a bad dword", "\"A\"=dword:1e days\r\n"},
        {"a dword of nine digits", "\"A\"=dword:123456789\r\n"},
        {"a bad hex byte", "\"A\"=hex:0g\r\n"},
        {"hex ending in a comma", "\"A\"=hex:01,\r\n"},
        {"a bad type number", "\"A\"=hex(zz):01\r\n"},
        {"odd UTF-16", "\"A\"=hex(1):61\r\n"},
        {"a continued hex value that breaks off", "\"A\"=hex:01,\\\r\n"},
        {"a continued hex value with a bad byte", "\"A\"=hex:01,\\\r\n  0x\r\n"},
        {"an unknown kind of data", "\"A\"=qword:1\r\n"},
        {"LF line ends", "; unix\n\"A\"=dword:zz\n"},
    };
    // K is named in two sections; Before lives in the first and After in the second.
    const std::string first = "[HKEY_CURRENT_USER\\K]\r\n\"Before\"=dword:00000001\r\n";
    const std::string second = "\r\n[HKEY_CURRENT_USER\\K]\r\n\"After\"=\"x\"\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string top = c.beforeFirstKey ? c.lines : "";
        const std::string middle = c.beforeFirstKey ? "" : c.lines;
        WriteUserFile(kHeader + top + first + middle + second);
        {
            TRegistry reg;
            ASSERT_TRUE(reg.OpenKey("K", false));
            // Only Before and After are found, so values under removal markers, broken key lines
            // or other roots, like Gone, Orphan and Machine, count for nothing.
            EXPECT_EQ(reg.GetValueNames(), (std::vector<std::string>{"Before", "After"}));
            EXPECT_EQ(reg.ReadInteger("Before"), 1);
            EXPECT_EQ(reg.ReadString("After"), "x");
            // A key line missing its ']' creates no key.
            EXPECT_FALSE(reg.KeyExists("\\Lost"));
            reg.WriteInteger("Before", 3);
            reg.WriteInteger("A", 2);
        }
        // Before is rewritten on its own line in the first section. A matches no readable line, so
        // it is appended to K's last section, after After. The case lines stay exactly where they
        // were.
        EXPECT_EQ(ReadUserFile(), kHeader + top + "[HKEY_CURRENT_USER\\K]\r\n\"Before\"=dword:00000003\r\n" + middle +
                                      second + "\"A\"=dword:00000002\r\n");
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey("K", false));
        EXPECT_EQ(reg.ReadInteger("A"), 2);
    }
}

// Untouched hand-written lines keep their spelling. A value written twice, like Y and y here,
// takes its last line, and that line is the one rewritten.
TEST_F(RegistryTest, ARewriteKeepsTheLinesOfValuesItLeavesAlone) {
    // Hand-written lines read back the same whatever their spelling: they stay
    // so, in the file's own line ends; a value the file names twice counts
    // and is rewritten at its last line.
    const std::string before = "\xEF\xBB\xBFWindows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\A]\n"
                               "\"X\"=hex:0A,\\\n   0B\n\"Y\"=dword:0000000A\n\"y\"=dword:B\n\"Z\"=\"z\"";
    WriteUserFile(before);
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey("A", false));
        // The later line wins: dword:B is 11, not the 10 of the first line.
        EXPECT_EQ(reg.ReadInteger("Y"), 11);
        // Only the y line is rewritten, as eight lower-case hex digits; 12 is 0000000c.
        reg.WriteInteger("y", 12);
        // The same data is written again, so the hand-written Z line keeps its text.
        reg.WriteString("Z", "z");  // unchanged: its line stays
        ASSERT_TRUE(reg.OpenKey("\\B", true));
        reg.WriteString("New", "n");
    }
    // The Z line gains a line end in the file's LF style, and the new section for B follows a
    // blank line.
    EXPECT_EQ(ReadUserFile(), "\xEF\xBB\xBFWindows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\A]\n"
                              "\"X\"=hex:0A,\\\n   0B\n\"Y\"=dword:0000000A\n\"y\"=dword:0000000c\n\"Z\"=\"z\"\n"
                              "\n[HKEY_CURRENT_USER\\B]\n\"New\"=\"n\"\n");
}

// Writes stay in the writer until its key closes, so another TRegistry sees them only after the
// close.
TEST_F(RegistryTest, WritesLandTogetherWhenTheKeyCloses) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("K", true));
    reg.WriteInteger("One", 1);
    reg.WriteString("Two", "2");
    // Pending writes are visible through the same object before they are stored.
    EXPECT_EQ(reg.ReadInteger("One"), 1);  // the writer reads its own writes
    TRegistry other;
    ASSERT_TRUE(other.OpenKey("K", false));
    // other loads the file as it stands, which still lacks the pending values.
    EXPECT_FALSE(other.ValueExists("One"));
    reg.CloseKey();
    // Opening again reloads the file, now holding both values in write order.
    ASSERT_TRUE(other.OpenKey("\\K", false));
    EXPECT_EQ(other.GetValueNames(), (std::vector<std::string>{"One", "Two"}));
}

// When storing fails, CloseKey raises an error naming the first pending value, the file keeps its
// old bytes, and a later OpenKey that must create a key returns false.
TEST_F(RegistryTest, AFailedWriteRaisesAndLeavesTheFileAsItWas) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("K", true));
    reg.WriteString("Kept", "yes");
    // Opening a key stores the pending write, so before holds Kept.
    ASSERT_TRUE(reg.OpenKey("\\K", false));  // stores it
    std::string before = ReadUserFile();
    ASSERT_NE(before.find("Kept"), std::string::npos);
    // A folder where the lock file belongs: the change cannot be made, even by root.
    fs::remove(UserFile().string() + ".lock");
    // A directory in place of the lock file makes opening it fail whatever the permissions.
    fs::create_directory(UserFile().string() + ".lock");
    reg.WriteInteger("New", 1);
    reg.WriteInteger("Newer", 2);
    try {
        reg.CloseKey();
        ADD_FAILURE() << "no error";
    } catch (const ERegistryWriteError& e) {
        // Two writes are pending, but the error names the first of them, New.
        EXPECT_EQ(e.ValueName(), "New");
        EXPECT_EQ(std::string(e.what()), "Failed to set data for 'New': Cannot open the lock file " +
                                             UserFile().string() + ".lock: Is a directory");
    }
    EXPECT_EQ(ReadUserFile(), before);
    // Making the key needs a store, which fails the same way; the reason is left in LastError.
    EXPECT_FALSE(reg.OpenKey("Other", true));  // a key that cannot be made is not opened
    EXPECT_NE(reg.LastError().find("Cannot open the lock file"), std::string::npos);
}

// Four processes each store 25 values one at a time into the same key, while the parent keeps
// loading the hive. Every value must survive.
TEST_F(RegistryTest, WritesOfRunningCopiesNeverLoseEachOther) {
    constexpr int kWriters = 4, kValues = 25;
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        // The child leaves with _exit, which skips atexit handlers and static destructors: status
        // 2 if the key cannot open, 1 on an exception, 0 on success.
        if (pid == 0) {
            int status = 0;
            try {
                TRegistry reg;
                for (int i = 0; i < kValues; ++i) {
                    if (!reg.OpenKey("\\Software\\Shared", true))
                        _exit(2);
                    reg.WriteInteger("w" + std::to_string(w) + "v" + std::to_string(i), i);
                    // Each value is stored by its own close, giving 100 separate stores that
                    // compete for the file.
                    reg.CloseKey();
                }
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
        // Waits for every child; a failed child fails the test through its exit status.
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Software\\Shared", false));
    // 4 writers times 25 values gives 100 names, so a store that dropped another's value would
    // show up here.
    EXPECT_EQ(reg.GetValueNames().size(), size_t(kWriters * kValues));
    for (int w = 0; w < kWriters; ++w)
        EXPECT_EQ(reg.ReadInteger("w" + std::to_string(w) + "v" + std::to_string(kValues - 1)), kValues - 1);
}
