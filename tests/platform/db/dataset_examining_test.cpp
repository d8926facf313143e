// A connection opened only to examine an SQLite file (mode cmRead): it reads
// the file as it stands and changes nothing, as a candidate database needs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ado_connection.h"
#include "ado_dataset.h"
#include "test_database.h"

using namespace platform::db;

namespace {

const char* kUsersJet = "SELECT * FROM [TollmereUsers] WHERE [Deleted] = false";

// A connection that only examines an SQLite file reads it as it stands: the
// file keeps its journal mode and gains nothing beside it; a write through the
// connection fails, and the file's own writers go on meanwhile.
TEST(DataSetExamining, ReadsAFileAsItStandsAndWritesNothing) {
    TestDatabase db;
    db.Exec("PRAGMA journal_mode = DELETE; INSERT INTO TollmereUsers (UserName) VALUES ('a')");
    // Reads the account on `connection` and writes `session` into it.
    auto writeSession = [](TADOConnection& connection, const char* session) {
        TADODataSet ds(connection);
        ds.SetCommandText(kUsersJet);
        ds.SetTableName("TollmereUsers");
        ds.Open();
        ASSERT_TRUE(ds.Locate("UserName", "a"));
        ds.Edit();
        ds.FieldByName("SessionID").SetAsString(session);
        ds.Post();
    };
    TADOConnection examining, serving;
    examining.SetMode(cmRead);
    examining.SetConnectionString(db.ConnectionString(DbPath::kSqliteDirect));
    serving.SetConnectionString(db.ConnectionString(DbPath::kSqliteDirect));
    try {
        writeSession(examining, "x");
        ADD_FAILURE() << "a connection that only examines the file wrote to it";
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("readonly"), std::string::npos) << e.what();
    }
    EXPECT_EQ(db.Scalar("PRAGMA journal_mode"), "delete");
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        EXPECT_FALSE(std::filesystem::exists(db.File() + suffix)) << suffix;

    ASSERT_TRUE(examining.Connected());
    writeSession(serving, "y");
    EXPECT_EQ(db.Scalar("SELECT SessionID FROM TollmereUsers"), "y");
}

}  // namespace
