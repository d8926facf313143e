// How a data set reads and writes without holding the table: searches answer
// the first match in key order, walks stream the rows as the database holds
// them, and a post writes one row by its key. Both ways to a database.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ado_connection.h"
#include "ado_dataset.h"
#include "test_database.h"
#include "sqlite_backend.h"

using namespace platform::db;

namespace {

const char* kUsers = "SELECT * FROM [TollmereUsers] WHERE [Deleted] = 0";

class DataSetReading : public testing::TestWithParam<DbPath> {
protected:
    void SetUp() override {
        if (GetParam() == DbPath::kOdbc && !UseSqliteOdbcDriver())
            GTEST_SKIP() << "SQLite ODBC driver not installed";
        connection.SetConnectionString(db.ConnectionString(GetParam()));
        ds.SetCommandText(kUsers);
        ds.SetTableName("TollmereUsers");
    }

    int Key() { return ds.FieldByName("TollmereUserID").AsInteger(); }

    // The keys from the current row to the end.
    std::vector<int> KeysToEnd() {
        std::vector<int> keys;
        for (; !ds.Eof(); ds.Next()) keys.push_back(Key());
        return keys;
    }

    TestDatabase db;
    TADOConnection connection;
    TADODataSet ds{connection};
};

TEST_P(DataSetReading, LocateAnswersTheFirstMatchInKeyOrderWithOrWithoutIndexes) {
    // Added out of key order, so the table's own order is not the key's.
    db.Exec("INSERT INTO TollmereUsers (TollmereUserID, UserName, PasswordHash, SessionID, Deleted) VALUES "
            "(10, 'Zed', 'H1', 'S', 0), (3, 'Zed', 'H2', 'S', 0), (7, 'Zed', 'H3', NULL, 0), "
            "(1, 'Zed', 'H4', 'S', 1)");
    struct Case { const char* keys; std::vector<Variant> values; int key; std::vector<int> after; };
    const Case cases[] = {
        {"UserName", {"Zed"}, 3, {7, 10}},
        {"SessionID", {"S"}, 3, {7, 10}},
        {"SessionID", {nullptr}, 7, {10}},
        {"UserName;PasswordHash", {"Zed", "H1"}, 10, {}},
        {"PasswordHash", {"H4"}, 0, {}},  // deleted: not in the data set
    };
    for (const bool indexed : {true, false}) {
        if (!indexed) {
            ds.Close();
            db.Exec("DROP INDEX IX_TollmereUsers_UserName; DROP INDEX IX_TollmereUsers_SessionID");
        }
        ds.Open();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.keys) + (indexed ? " indexed" : " not indexed"));
            ASSERT_EQ(ds.Locate(c.keys, c.values), c.key != 0);
            if (c.key == 0) continue;
            EXPECT_EQ(Key(), c.key);
            ds.Next();  // a walk goes on from the located row
            EXPECT_EQ(KeysToEnd(), c.after);
        }
    }
}

TEST_P(DataSetReading, WalksStreamTheRowsTheDatabaseHoldsNow) {
    db.Exec("INSERT INTO TollmereUsers (TollmereUserID, UserName) VALUES (5, 'e'), (2, 'b')");
    ds.Open();
    EXPECT_EQ(ds.RecordCount(), 2);
    // Rows another connection adds after Open are there at the next First.
    db.Exec("INSERT INTO TollmereUsers (TollmereUserID, UserName) VALUES (4, 'd'), (9, 'i')");
    ds.First();
    EXPECT_EQ(Key(), 2);
    ds.Next();
    EXPECT_EQ(Key(), 4);
    // A post in the middle of a walk does not lose its place.
    ds.Edit();
    ds.FieldByName("PrimaryEMail").SetAsString("d@example.org");
    ds.Post();
    ds.Next();
    EXPECT_EQ(KeysToEnd(), (std::vector<int>{5, 9}));
    EXPECT_EQ(ds.RecordCount(), 4);
    EXPECT_EQ(db.Scalar("SELECT PrimaryEMail FROM TollmereUsers WHERE TollmereUserID = 4"), "d@example.org");

    // Past the end the last row stays current; an empty result has none.
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(Key(), 9);
    db.Exec("UPDATE TollmereUsers SET Deleted = 1");
    ds.First();
    EXPECT_TRUE(ds.Eof());
    EXPECT_TRUE(ds.FieldByName("UserName").IsNull());
    EXPECT_EQ(ds.RecordCount(), 0);
    EXPECT_THROW(ds.Edit(), EDatabaseError);
}

TEST_P(DataSetReading, PostWritesTheOneRowOfItsKey) {
    // Twins: every column but the key alike, so only the key tells them apart.
    db.Exec("INSERT INTO TollmereUsers (TollmereUserID, UserName, PasswordHash) VALUES (1, 't', 'h'), (2, 't', 'h')");
    ds.Open();
    ASSERT_TRUE(ds.Locate("UserName;PasswordHash", {"t", "h"}));
    ds.Edit();
    ds.FieldByName("SessionID").SetAsString("{ONE}");
    ds.Post();
    EXPECT_EQ(db.Scalar("SELECT group_concat(coalesce(SessionID, '-'), ',') FROM "
                        "(SELECT SessionID FROM TollmereUsers ORDER BY TollmereUserID)"),
              "{ONE},-");

    // The row went away under the data set: the post says so and writes nothing.
    ASSERT_TRUE(ds.Locate("TollmereUserID", 2));
    db.Exec("DELETE FROM TollmereUsers WHERE TollmereUserID = 2");
    ds.Edit();
    ds.FieldByName("SessionID").SetAsString("{TWO}");
    try {
        ds.Post();
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("no row has TollmereUserID = 2"), std::string::npos) << e.what();
    }
    EXPECT_EQ(db.Scalar("SELECT count(*) FROM TollmereUsers WHERE SessionID = '{TWO}'"), "0");
}

TEST_P(DataSetReading, WithoutATableADataSetOnlyReads) {
    db.Exec("INSERT INTO TollmereUsers (UserName) VALUES ('a')");
    TADODataSet reader(connection);
    reader.SetCommandText(kUsers);
    reader.Open();
    ASSERT_TRUE(reader.Locate("UserName", "a"));
    try {
        reader.Edit();
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("names no table"), std::string::npos) << e.what();
    }
    EXPECT_THROW(reader.Append(), EDatabaseError);
    ds.Open();
    EXPECT_THROW(ds.SetTableName("Other"), EDatabaseError);
}

INSTANTIATE_TEST_SUITE_P(BothPaths, DataSetReading, testing::Values(DbPath::kSqliteDirect, DbPath::kOdbc),
                         [](const testing::TestParamInfo<DbPath>& info) {
                             return info.param == DbPath::kSqliteDirect ? "SqliteDirect" : "Odbc";
                         });

// The service's many callers share one file: it is switched to write-ahead
// logging, which stays with the file.
TEST(SqliteForAServer, SwitchesTheFileToWriteAheadLogging) {
    TestDatabase db;
    db.Exec("PRAGMA journal_mode = DELETE");
    ASSERT_EQ(db.Scalar("PRAGMA journal_mode"), "delete");
    TADOConnection connection;
    connection.SetConnectionString(db.ConnectionString(DbPath::kSqliteDirect));
    connection.Open();
    connection.Close();
    EXPECT_EQ(db.Scalar("PRAGMA journal_mode"), "wal");
}

// A reader that keeps its snapshot while writes go on makes the write-ahead log
// grow past its bound; once the reader ends and writes go on, the file shrinks
// back within the bound instead of keeping its size while the host runs.
TEST(SqliteForAServer, TheWriteAheadLogShrinksBackAfterALongReader) {
    TestDatabase db;
    const std::string wal = db.File() + "-wal";
    std::unique_ptr<DbBackend> writer = OpenSqliteBackend(db.File(), DbTimeouts{});
    auto write = [&](size_t bytes) {
        writer->Insert("INSERT INTO TollmereUsers (UserName, PrimaryEMail) VALUES ('b', ?)", {std::string(bytes, 'x')});
    };

    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open(db.File().c_str(), &reader), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM TollmereUsers", nullptr, nullptr, nullptr), SQLITE_OK);
    for (int i = 0; i < 24; ++i) write(1 << 20);
    ASSERT_GT(std::filesystem::file_size(wal), 2 * kSqliteWalSizeLimit);  // the reader held the log back
    sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(reader);

    for (int i = 0; i < 8; ++i) write(100);
    EXPECT_LE(std::filesystem::file_size(wal), kSqliteWalSizeLimit);
    EXPECT_EQ(db.Scalar("SELECT count(*) FROM TollmereUsers"), "32");
}

}  // namespace
