// Reading ADO connection strings, mapping them to a database, and the errors
// of connection strings that name nothing that can be opened.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <filesystem>

#include "ado_connection.h"
#include "ado_dataset.h"
#include "connection_string.h"
#include "test_database.h"

using namespace platform::db;

namespace {

// Runs the action and answers the message of the EDatabaseError it throws, or "<no error>" when it
// returns normally; any other exception type is not caught here and reaches the test.
std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const EDatabaseError& e) {
        return e.what();
    }
    return "<no error>";
}

TEST(ConnectionString, ReadsKeysWithoutCaseAndQuotedValues) {
    struct Case { const char* text; const char* key; const char* value; };
    // Keys match in any letter case and with spaces around them, and a quoted value may hold ';'
    // and '='. A doubled quote inside stands for one, so 'it''s;x' reads as it's;x. Empty pairs
    // are skipped, a repeated key answers its last value, and an absent key answers "".
    const Case cases[] = {
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=c:\\db\\t.mdb;", "data source", "c:\\db\\t.mdb"},
        {"PROVIDER = SQLOLEDB.1 ; DATA SOURCE = srv ", "Provider", "SQLOLEDB.1"},
        {"Data Source=\"a;b=c.mdb\";Mode=Share Deny None", "Data Source", "a;b=c.mdb"},
        {"Password='it''s;x';User ID=sa", "password", "it's;x"},
        {"Password=\"say \"\"hi\"\"\"", "Password", "say \"hi\""},
        {"Persist Security Info=False;;User ID=admin", "user id", "admin"},
        {"User ID=a;User ID=b", "User ID", "b"},
        {"Provider=x", "Data Source", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ConnectionStringValue(c.text, c.key), c.value);
    }
    // An unclosed quote and a pair with no '=' both make parsing throw instead of answering part
    // of a map.
    EXPECT_THROW(ParseConnectionString("Data Source=\"unclosed"), EDatabaseError);
    EXPECT_THROW(ParseConnectionString("Provider=x;garbage;"), EDatabaseError);
}

TEST(ConnectionString, MapsSqlServerToOdbcWithoutInjection) {
    // With the variable unset the mapping falls back to its default driver, which the expected
    // string below shows is FreeTDS.
    unsetenv("TOLLMERE_ODBC_DRIVER");
    DatabaseTarget t = MapConnectionString(
        "Provider=SQLOLEDB.1;Password='p;Driver={x}';Persist Security Info=True;User ID=sa;"
        "Initial Catalog=Accounts;Data Source=db1\\SQLEXPRESS");
    EXPECT_EQ(t.kind, DatabaseTarget::kOdbc);
    // Each value is braced and each '}' inside it doubled, so p;Driver={x} becomes {p;Driver={x}}}
    // and stays one PWD value instead of adding a Driver key.
    EXPECT_EQ(t.odbcConnect,
              "Driver=FreeTDS;Server=db1\\SQLEXPRESS;Database=Accounts;UID=sa;TDS_Version=7.4;"
              "PWD={p;Driver={x}}};");
    // The description is the text that may reach messages, so the password must not appear in it.
    EXPECT_EQ(t.odbcDescription.find("p;Driver"), std::string::npos);
    // Spaces inside the value are kept and each '}' is doubled: " a}b " becomes "{ a}}b }".
    EXPECT_EQ(OdbcAttribute("UID", " a}b "), "UID={ a}}b };");

    // With the SQLite3 driver, TDS_Version is left out and NoCreat=1 is added; absent keys map to
    // empty values rather than being dropped.
    setenv("TOLLMERE_ODBC_DRIVER", "SQLite3", 1);
    EXPECT_EQ(MapConnectionString("Provider=sqloledb;Data Source=h").odbcConnect,
              "Driver=SQLite3;Server=h;Database=;UID=;NoCreat=1;PWD=;");
    // Unset again so later tests see the default driver.
    unsetenv("TOLLMERE_ODBC_DRIVER");
}

TEST(ConnectionString, UnusableStringsFailToOpenWithClearMessages) {
    struct Case { const char* text; const char* message; };
    const Case cases[] = {
        {"", "connection string is empty"},
        {"   ", "connection string is empty"},
        {"Data Source=x.mdb", "names no Provider"},
        {"Provider=MSDASQL.1;Data Source=x", "provider 'MSDASQL.1' is not supported"},
        {"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=x.accdb", "'Microsoft.ACE.OLEDB.12.0'"},
        {"Provider=Microsoft.Jet.OLEDB.4.0;User ID=Admin", "names no Data Source"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TADOConnection connection;
        connection.SetConnectionString(c.text);
        // The streamed second Open runs only to print the full message when the expected part is
        // missing.
        EXPECT_NE(ErrorOf([&] { connection.Open(); }).find(c.message), std::string::npos)
            << ErrorOf([&] { connection.Open(); });
        EXPECT_FALSE(connection.Connected());
        // The data set opens its closed connection itself, so it meets the same error.
        TADODataSet ds(connection);  // a data set on it fails the same way
        ds.SetCommandText("SELECT * FROM [TollmereUsers]");
        EXPECT_NE(ErrorOf([&] { ds.Open(); }).find(c.message), std::string::npos);
    }
}

TEST(ConnectionString, MissingJetFileIsNamedAndNotCreated) {
    TestDatabase db;
    const std::string missing = db.Folder() + "/missing.mdb";
    TADOConnection connection;
    connection.SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + missing +
                                   ";Persist Security Info=False");
    // Opening names the missing path in its message, and the check below shows it does not create
    // the file.
    EXPECT_EQ(ErrorOf([&] { connection.Open(); }), "Could not find file '" + missing + "'.");
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST(ConnectionString, QuotedDataSourceMayHoldSemicolons) {
    TestDatabase db;
    const std::string folder = db.Folder() + "/a;b";
    std::filesystem::create_directory(folder);
    std::filesystem::copy_file(db.File(), folder + "/t.mdb");
    TADOConnection connection;
    // The quotes keep the ';' in the folder name as part of the path; unquoted, the path would end
    // at it.
    connection.SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"" + folder +
                                   "/t.mdb\";User ID=Admin;Password=;Mode=Share Deny None");
    connection.Open();
    EXPECT_EQ(connection.GetTableNames(), std::vector<std::string>{"TollmereUsers"});
}

TEST(ConnectionString, OdbcFailureNeverShowsThePassword) {
    // A driver name that no ODBC setup has, so Open fails at the driver after the password has
    // been mapped.
    setenv("TOLLMERE_ODBC_DRIVER", "NoSuchDriverTollmereTest", 1);
    TADOConnection connection;
    connection.SetConnectionString(
        "Provider=SQLOLEDB.1;Data Source=127.0.0.1;Initial Catalog=x;User ID=sa;Password=S3cretPw");
    const std::string error = ErrorOf([&] { connection.Open(); });
    // Unset as soon as Open has run so later tests see the default driver.
    unsetenv("TOLLMERE_ODBC_DRIVER");
    EXPECT_NE(error.find("NoSuchDriverTollmereTest"), std::string::npos) << error;
    EXPECT_EQ(error.find("S3cretPw"), std::string::npos) << error;
}

}  // namespace
