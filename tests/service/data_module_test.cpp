/*
 * Constructs TTollmereDM against the fixture's database on both access paths and checks what
 * construction yields: an open connection, the tables present, and queries whose boolean literals
 * follow the configured data source type. Construction reads tollmerecfg.ini from the current
 * folder, so each test writes it first with Configure or WriteRawConfig. The failing cases expect
 * the constructor itself to throw std::runtime_error with a fixed message.
 */
#include "service_fixture.h"

#include "dm_tollmere.h"

#include <sys/stat.h>

using namespace tollmere;
using namespace tollmere::contract;

using DataModule = ServiceFixture;

TEST_P(DataModule, OpensTheConfiguredDatabaseWithItsKindsQueries) {
    Configure();
    TTollmereDM dm;
    EXPECT_TRUE(dm.ADOConnection1.Connected());
    EXPECT_TRUE(dm.TablesExist());
    std::string admins = dm.adoDSTollmereAdmins.CommandText();
    // Type 1, used on the direct SQLite path, writes booleans as true/false and type 2 writes them
    // as 1/0, so the expected text is chosen from the test parameter.
    EXPECT_EQ(admins, GetParam() == DbPath::kSqliteDirect
                          ? "SELECT * FROM [TollmereUsers] WHERE ([IsAdministrator] = true) AND ([Deleted] = false)"
                          : "SELECT * FROM [TollmereUsers] WHERE ([IsAdministrator] = 1) AND ([Deleted] = 0)");
    // No account has been added, so the users query opens on an empty table.
    dm.adoDSTollmereUsers.Open();
    dm.adoDSTollmereAdmins.Open();
    EXPECT_EQ(dm.adoDSTollmereUsers.RecordCount(), 0);
}

TEST_P(DataModule, KeyNamesInAnyCaseApplyAsSqlServer) {
    // Lower-case key names with DSTYPE=2 and the ODBC connection string are read as the SQL Server
    // type, which writes its boolean as 0.
    WriteRawConfig("zkconnstr=" + db_.ConnectionString(DbPath::kOdbc) + "\nDSTYPE=2\n");
    // Needed on the direct-path run too, because SetUp installs the driver only for the ODBC
    // parameter.
    UseSqliteOdbcDriver();
    TTollmereDM dm;
    EXPECT_EQ(dm.adoDSTollmereUsers.CommandText(), "SELECT * FROM [TollmereUsers] WHERE [Deleted] = 0");
    EXPECT_TRUE(dm.TablesExist());
}

TEST_P(DataModule, UnappliableTypeFailsConstruction) {
    // Zero, three, a non-number and no DSType line at all each give the same message; the empty
    // string writes no DSType line.
    for (std::string type : {"DSType=0\r\n", "DSType=3\r\n", "DSType=x\r\n", ""}) {
        WriteRawConfig("ZKConnStr=" + ConnectionString() + "\r\n" + type);
        try {
            TTollmereDM dm;
            ADD_FAILURE() << "constructed with " << type;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Unknown FDBDataSourceType") << type;
        }
    }
}

TEST_P(DataModule, UnopenableDatabaseFailsConstructionWithTheLayersMessage) {
    // The provider points at a file in a folder that does not exist, and the message from the
    // database layer reaches the caller unchanged.
    WriteRawConfig("ZKConnStr=Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/nonexistent/x.mdb;\r\nDSType=1\r\n");
    try {
        TTollmereDM dm;
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Could not find file '/nonexistent/x.mdb'.");
    }
}

// With no configuration file, construction succeeds but nothing is connected. ReadConfigFile
// answers false even for a null pointer, and opening a query throws.
TEST_P(DataModule, WithoutConfigurationItIsMadeButClosed) {
    TTollmereDM dm;
    EXPECT_FALSE(dm.ADOConnection1.Connected());
    EXPECT_EQ(dm.ADOConnection1.ConnectionString(), "");
    EXPECT_FALSE(dm.TablesExist());
    EXPECT_EQ(dm.GetModuleFolder(), "");
    TDatabaseConfig config;
    EXPECT_FALSE(dm.ReadConfigFile(&config));
    EXPECT_FALSE(dm.ReadConfigFile(nullptr));
    EXPECT_THROW(dm.adoDSTollmereUsers.Open(), std::runtime_error);
}

TEST_P(DataModule, TableNameMatchesWithoutCase) {
    // Two renames leave the table named in upper case, and TablesExist must still find it; after
    // the drop, a new module finds nothing.
    db_.Exec("ALTER TABLE TollmereUsers RENAME TO tollmereusers_tmp; ALTER TABLE tollmereusers_tmp RENAME TO TOLLMEREUSERS;");
    Configure();
    TTollmereDM dm;
    EXPECT_TRUE(dm.TablesExist());
    db_.Exec("DROP TABLE TOLLMEREUSERS");
    TTollmereDM other;
    EXPECT_FALSE(other.TablesExist());
}

INSTANTIATE_TEST_SUITE_P(BothPaths, DataModule, testing::Values(DbPath::kSqliteDirect, DbPath::kOdbc), PathName);

// With the machine key unusable, the stored string is read as plain text and
// fails; the error names the key file's fault first, not the missing Provider.
TEST_P(DataModule, AnUnusableKeyFileIsNamedInTheError) {
    // Configure writes the file while the key is still usable. Loosening the key file to mode 0644
    // afterwards affects only the read during construction. The message must start with the
    // stored-string phrase and contain both the key fault and the plain-text failure.
    Configure();
    const std::string key = db_.Folder() + "/keys/protection.key";
    ASSERT_EQ(chmod(key.c_str(), 0644), 0);
    try {
        TTollmereDM dm;
        FAIL() << "constructed";
    } catch (const std::runtime_error& e) {
        std::string message = e.what();
        EXPECT_EQ(message.rfind("The connection string stored in '", 0), 0u) << message;
        EXPECT_NE(message.find("The key file " + key + " may be used by other users; its mode must be 0600"),
                  std::string::npos) << message;
        EXPECT_NE(message.find("Read as plain text instead, it fails: "), std::string::npos) << message;
    }
}
