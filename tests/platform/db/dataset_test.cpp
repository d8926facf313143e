// The same data-layer behaviour on both ways to a database: SQLite directly
// (Jet provider) and ODBC (SQLOLEDB provider, SQLite's ODBC driver standing in).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>

#include "ado_connection.h"
#include "ado_dataset.h"
#include "datetime.h"
#include "test_database.h"

using namespace platform::datetime;
using namespace platform::db;

namespace {

// The Jet dialect compares with true/false and the SQL dialect with 1/0; each pair must give the
// same rows on both paths.
const char* kAdminsJet = "SELECT * FROM [TollmereUsers] WHERE ([IsAdministrator] = true) AND ([Deleted] = false)";
const char* kUsersJet = "SELECT * FROM [TollmereUsers] WHERE [Deleted] = false";
const char* kAdminsSql = "SELECT * FROM [TollmereUsers] WHERE ([IsAdministrator] = 1) AND ([Deleted] = 0)";
const char* kUsersSql = "SELECT * FROM [TollmereUsers] WHERE [Deleted] = 0";

// Runs every test once for each DbPath on a fresh TestDatabase. The seeded users take keys 1 to 5;
// Bob and Dave are deleted, so the live rows are Alice (1), Carol (3) and Alice (5).
class DataSetTest : public testing::TestWithParam<DbPath> {
protected:
    void SetUp() override {
        // The ODBC path needs the SQLite ODBC driver; without it the run is skipped rather than
        // failed.
        if (GetParam() == DbPath::kOdbc && !UseSqliteOdbcDriver())
            GTEST_SKIP() << "SQLite ODBC driver not installed";
        // The connection is only configured here and stays closed until a test or a data set opens
        // it, as the first test checks.
        connection.SetLoginPrompt(false);
        connection.SetMode(cmShareDenyNone);
        connection.SetConnectionString(ConnStr());
        // Seeded straight through SQL, outside the data layer; this order is what gives the keys 1
        // to 5 used throughout.
        db.Exec(
            "INSERT INTO TollmereUsers (IsAdministrator, UserName, PasswordHash, PrimaryEMail, Deleted) VALUES "
            "(1, 'Alice', 'AAAA', 'alice@example.org', 0),"
            "(1, 'Bob', 'BBBB', 'bob@example.org', 1),"
            "(0, 'Carol', 'CCCC', 'carol@example.org', 0),"
            "(0, 'Dave', 'DDDD', 'dave@example.org', 1),"
            "(0, 'Alice', 'EEEE', 'alice2@example.org', 0)");
    }

    // Helper connections on other threads or for a second writer use this to reach the same file
    // by the same path.
    std::string ConnStr() const { return db.ConnectionString(GetParam()); }

    // Opens the data set on `sql`, a query of the users table.
    static void OpenUsers(TADODataSet& ds, const std::string& sql) {
        ds.SetCommandText(sql);
        // Naming the table is what lets the data set Edit, Append and Post; without it a data set
        // only reads.
        ds.SetTableName("TollmereUsers");
        ds.Open();
    }

    // Runs `write(t, ds)` on `threads` threads at once, each with a connection
    // and a users data set of its own; answers what each threw, "" for nothing.
    std::vector<std::string> WriteAtOnce(int threads, const std::function<void(int, TADODataSet&)>& write) {
        // Each thread writes only its own slot, so the vector needs no lock.
        std::vector<std::string> errors(threads);
        std::vector<std::thread> running;
        for (int t = 0; t < threads; ++t) {
            // t is captured by value because the loop variable moves on; the rest is captured by
            // reference, which stays valid because every thread is joined before the function
            // returns.
            running.emplace_back([&, t] {
                try {
                    // The connection is made inside the try, so a failure to connect is reported
                    // in errors like any other.
                    TADOConnection own;
                    own.SetConnectionString(ConnStr());
                    TADODataSet ds(own);
                    OpenUsers(ds, kUsersJet);
                    write(t, ds);
                } catch (const std::exception& e) {
                    errors[t] = e.what();
                }
            });
        }
        // Joining before returning makes every slot of errors final.
        for (auto& thread : running) thread.join();
        return errors;
    }

    // The user names of the data set's rows, in order, walking First..Eof.
    static std::vector<std::string> Names(TADODataSet& ds) {
        std::vector<std::string> names;
        // Starting at First makes the result independent of where the data set stood, and leaves
        // it at Eof.
        for (ds.First(); !ds.Eof(); ds.Next()) names.push_back(ds.FieldByName("UserName").AsString());
        return names;
    }

    TestDatabase db;
    TADOConnection connection;
};

TEST_P(DataSetTest, OpensClosesAndListsUserTablesOnly) {
    EXPECT_FALSE(connection.Connected());
    connection.Open();
    EXPECT_TRUE(connection.Connected());
    EXPECT_EQ(connection.GetTableNames(), std::vector<std::string>{"TollmereUsers"});
    connection.Close();
    EXPECT_FALSE(connection.Connected());

    // A data set opens its closed connection; closing the connection closes it.
    TADODataSet ds(connection);
    // Opening the data set is enough to open the connection that was just closed.
    OpenUsers(ds, kUsersJet);
    EXPECT_TRUE(connection.Connected());
    EXPECT_TRUE(ds.Active());
    connection.Close();
    EXPECT_FALSE(ds.Active());
}

TEST_P(DataSetTest, RunsBothDialectsOfBothQueries) {
    struct Case { const char* sql; std::vector<std::string> names; };
    const Case cases[] = {
        {kAdminsJet, {"Alice"}},
        {kUsersJet, {"Alice", "Carol", "Alice"}},
        {kAdminsSql, {"Alice"}},
        {kUsersSql, {"Alice", "Carol", "Alice"}},
    };
    // The connection is passed by pointer here, unlike the other tests.
    TADODataSet ds(&connection);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        // SetCommandText throws on an open data set, so each case closes first; on the first pass
        // the data set was never opened and Close must still succeed.
        ds.Close();
        OpenUsers(ds, c.sql);
        // Deleted rows are left out: three live users and one live administrator, since Bob is
        // deleted.
        EXPECT_EQ(ds.RecordCount(), static_cast<int>(c.names.size()));
        EXPECT_EQ(Names(ds), c.names);
        EXPECT_TRUE(ds.Eof());
    }
}

TEST_P(DataSetTest, LocatesWholeCaseSensitiveValues) {
    struct Case { const char* keys; std::vector<Variant> values; const char* email; };
    const Case cases[] = {
        {"UserName", {"Carol"}, "carol@example.org"},
        {"UserName", {"carol"}, nullptr},                       // case matters
        {"UserName", {"Caro"}, nullptr},                        // whole values only
        {"UserName", {"Bob"}, nullptr},                         // deleted: not in the data set
        {"UserName;PasswordHash", {"Alice", "EEEE"}, "alice2@example.org"},
        {"UserName; PasswordHash", {"Alice", "AAAA"}, "alice@example.org"},
        {"UserName;PasswordHash", {"Alice", "CCCC"}, nullptr},
        {"IsAdministrator", {false}, "carol@example.org"},
        {"TollmereUserID", {5}, "alice2@example.org"},
    };
    TADODataSet ds(connection);
    OpenUsers(ds, kUsersJet);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        // Starting every case on Carol means a miss shows as the current row staying Carol's.
        ds.Locate("UserName", "Carol");  // a known place to stay on when nothing matches
        // Keys are separated by ';', with spaces allowed after it, and values pair with them in
        // order. IsAdministrator=false matches Carol because her key 3 comes before Alice's 5.
        const bool found = ds.Locate(c.keys, c.values);
        EXPECT_EQ(found, c.email != nullptr);
        EXPECT_EQ(ds.FieldByName("PrimaryEMail").AsString(), c.email ? c.email : "carol@example.org");
    }
    // Two key names with one value is a misuse and throws rather than matching on the first key
    // alone.
    EXPECT_THROW(ds.Locate("UserName;PasswordHash", std::vector<Variant>{"Alice"}), EDatabaseError);
}

// The same matches as Locate; a miss reads the table's first row instead,
// even one the data set leaves out.
TEST_P(DataSetTest, LocateOrStandInReadsTheMatchOrTheTablesFirstRow) {
    struct Case { const char* keys; std::vector<Variant> values; bool matched; int id; };
    const Case cases[] = {
        {"UserName", {"Carol"}, true, 3},
        {"UserName", {"Alice"}, true, 1},                        // the first of two, in key order
        {"UserName;PasswordHash", {"Alice", "EEEE"}, true, 5},
        {"UserName", {"carol"}, false, 1},                       // case matters
        {"UserName", {"Bob"}, false, 1},                         // deleted: not in the data set
    };
    TADODataSet ds(connection);
    OpenUsers(ds, kUsersJet);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys + std::string(" ") + (c.matched ? "matched" : "missed"));
        // A miss still moves to the table's first row, key 1, so the row always holds the values
        // read.
        EXPECT_EQ(ds.LocateOrStandIn(c.keys, c.values), c.matched);
        EXPECT_EQ(ds.FieldByName("TollmereUserID").AsInteger(), c.id);
        EXPECT_EQ(ds.Locate(c.keys, c.values), c.matched);
    }
    db.Exec("UPDATE TollmereUsers SET Deleted = 1 WHERE TollmereUserID = 1");
    EXPECT_FALSE(ds.LocateOrStandIn("UserName", {"Zed"}));
    EXPECT_EQ(ds.FieldByName("UserName").AsString(), "Alice");
    EXPECT_EQ(ds.FieldByName("PasswordHash").AsString(), "AAAA");
    db.Exec("DELETE FROM TollmereUsers");
    EXPECT_FALSE(ds.LocateOrStandIn("UserName", {"Alice"}));
    EXPECT_EQ(ds.FieldByName("PasswordHash").AsString(), "");
}

// The other connection changes SessionID between mine's Edit and Post; because mine sends only
// PrimaryEMail, their value survives, and the count shows that one row holds the new address.
TEST_P(DataSetTest, PostAfterEditWritesOnlyChangedColumns) {
    TADODataSet mine(connection);
    OpenUsers(mine, kUsersJet);
    ASSERT_TRUE(mine.Locate("UserName", "Carol"));
    mine.Edit();
    mine.FieldByName("PrimaryEMail").SetAsString("new@example.org");

    // Meanwhile another connection changes a different column of the same row.
    TADOConnection other;
    other.SetConnectionString(ConnStr());
    TADODataSet theirs(other);
    OpenUsers(theirs, kUsersSql);
    ASSERT_TRUE(theirs.Locate("UserName", "Carol"));
    theirs.Edit();
    theirs.FieldByName("SessionID").SetAsString("{THEIRS}");
    theirs.Post();

    mine.Post();
    EXPECT_EQ(mine.FieldByName("PrimaryEMail").AsString(), "new@example.org");
    mine.Close();
    mine.Open();
    ASSERT_TRUE(mine.Locate("UserName", "Carol"));
    EXPECT_EQ(mine.FieldByName("PrimaryEMail").AsString(), "new@example.org");
    EXPECT_EQ(mine.FieldByName("SessionID").AsString(), "{THEIRS}");
    EXPECT_EQ(db.Scalar("SELECT count(*) FROM TollmereUsers WHERE PrimaryEMail = 'new@example.org'"), "1");
}

// Two data sets read the same row and both edit it. The later post finds the
// row as it was read only in the columns it leaves alone; where the earlier
// post changed a column it changes too, it fails instead of overwriting it.
TEST_P(DataSetTest, APostFailsWhenAColumnItChangesWasChangedSinceTheRead) {
    using Change = std::function<void(TADODataSet&)>;
    // Builders of Change actions: set writes text, at writes a date-time, and both runs two
    // changes in order.
    auto set = [](const char* column, const char* text) -> Change {
        return [=](TADODataSet& ds) { ds.FieldByName(column).SetAsString(text); };
    };
    auto at = [](const char* column, TDateTime when) -> Change {
        return [=](TADODataSet& ds) { ds.FieldByName(column).SetAsDateTime(when); };
    };
    auto both = [](Change a, Change b) -> Change { return [=](TADODataSet& ds) { a(ds); b(ds); }; };
    // Half an hour after the 10:30 expiry that each case starts from.
    const TDateTime later = EncodeDateTime({2026, 12, 14, 11, 0, 0, 0});
    struct Case {
        const char* what;
        Change first, second;
        bool secondStands;
        const char* after;  // SessionID|PrimaryEMail|created|expires
    };
    // In "two log-ins" both change SessionID from {OLD}, so the second fails and {FIRST} stays. In
    // "the same value written twice" the first writes back {OLD}, the value the second read, so
    // the second stands. In "a null read" the second read a null creation time that the first then
    // set, so the second fails.
    const Case cases[] = {
        {"an ended session, then a renewal read before the end", both(set("SessionID", "0"), at("DateTimeSessionExpires", 0)),
         at("DateTimeSessionExpires", later), false, "0|carol@example.org|-|1899-12-30 00:00:00"},
        {"two log-ins read from one state", set("SessionID", "{FIRST}"), set("SessionID", "{SECOND}"), false,
         "{FIRST}|carol@example.org|-|2026-12-14 10:30:00"},
        {"a null read, then set by another", at("DateTimeSessionCreated", later), at("DateTimeSessionCreated", 1.0),
         false, "{OLD}|carol@example.org|2026-12-14 11:00:00|2026-12-14 10:30:00"},
        {"different columns", set("PrimaryEMail", "new@example.org"), at("DateTimeSessionExpires", later), true,
         "{OLD}|new@example.org|-|2026-12-14 11:00:00"},
        {"the same value written twice", set("SessionID", "{OLD}"), set("SessionID", "{SECOND}"), true,
         "{SECOND}|carol@example.org|-|2026-12-14 10:30:00"},
    };
    TADOConnection other;
    other.SetConnectionString(ConnStr());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written by hand without milliseconds: still the value each data set read.
        db.Exec("UPDATE TollmereUsers SET SessionID = '{OLD}', DateTimeSessionCreated = NULL, "
                "DateTimeSessionExpires = '2026-12-14 10:30:00', PrimaryEMail = 'carol@example.org' "
                "WHERE UserName = 'Carol'");
        TADODataSet firstDs(connection), secondDs(other);
        OpenUsers(firstDs, kUsersJet);
        // The two data sets are on different connections and in different dialects, and both read
        // before either posts.
        OpenUsers(secondDs, kUsersSql);
        ASSERT_TRUE(firstDs.Locate("UserName", "Carol"));
        // After the reset only Carol has SessionID {OLD}, so this finds the same row by another
        // column.
        ASSERT_TRUE(secondDs.Locate("SessionID", "{OLD}"));
        firstDs.Edit();
        c.first(firstDs);
        firstDs.Post();
        secondDs.Edit();
        c.second(secondDs);
        if (c.secondStands) {
            EXPECT_NO_THROW(secondDs.Post());
        } else {
            try {
                secondDs.Post();
                ADD_FAILURE() << "the later post overwrote the earlier one";
            } catch (const EDatabaseError& e) {
                // The message says why the post failed and names the table.
                EXPECT_NE(std::string(e.what()).find("another writer changed or removed it"), std::string::npos)
                    << e.what();
                EXPECT_NE(std::string(e.what()).find("'TollmereUsers'"), std::string::npos) << e.what();
            }
        }
        // Joins the four values with '|'. substr to 19 characters drops any milliseconds, and '-'
        // stands for a null creation time.
        EXPECT_EQ(db.Scalar("SELECT SessionID||'|'||PrimaryEMail||'|'||ifnull(substr(DateTimeSessionCreated,1,19),'-')"
                            "||'|'||substr(DateTimeSessionExpires,1,19) FROM TollmereUsers WHERE UserName = 'Carol'"),
                  c.after);
    }
}

// A later writer can read the row again and repeat its change.
TEST_P(DataSetTest, TryPostAnswersFalseWhereAnotherWriterCameFirst) {
    // Theirs posts first from the same read, so mine's change to SessionID meets a changed column.
    TADOConnection other;
    other.SetConnectionString(ConnStr());
    TADODataSet mine(connection), theirs(other);
    OpenUsers(mine, kUsersJet);
    OpenUsers(theirs, kUsersJet);
    ASSERT_TRUE(mine.Locate("UserName", "Carol"));
    ASSERT_TRUE(theirs.Locate("UserName", "Carol"));
    theirs.Edit();
    theirs.FieldByName("SessionID").SetAsString("{THEIRS}");
    ASSERT_TRUE(theirs.TryPost());

    mine.Edit();
    mine.FieldByName("SessionID").SetAsString("{MINE}");
    // TryPost answers false instead of throwing, drops the edit and returns to dsBrowse, which
    // leaves the stored value theirs.
    EXPECT_FALSE(mine.TryPost());
    EXPECT_EQ(mine.State(), dsBrowse);
    EXPECT_EQ(db.Scalar("SELECT SessionID FROM TollmereUsers WHERE UserName = 'Carol'"), "{THEIRS}");
    // Locate reads Carol again as she is now, so the repeated change is checked against {THEIRS}
    // and stands.
    ASSERT_TRUE(mine.Locate("UserName", "Carol"));
    mine.Edit();
    mine.FieldByName("SessionID").SetAsString("{MINE}");
    EXPECT_TRUE(mine.TryPost());
    EXPECT_EQ(db.Scalar("SELECT SessionID FROM TollmereUsers WHERE UserName = 'Carol'"), "{MINE}");
}

// The test looks at every other row of the table, the written one left out,
// comparing as Locate does; a post that fails it writes nothing.
TEST_P(DataSetTest, PostIfWritesOnlyWhereTheOtherRowsPassItsTest) {
    // NoOtherRow passes where no other row matches all its values, and SomeOtherRow passes where
    // at least one does. A row that already exists is left out of its own test.
    struct Case {
        const char* what;
        int id;  // the row edited; 0 appends
        const char* name;
        std::vector<TOtherRows> tests;
        bool written;
    };
    // The cases share one table, so earlier writes count: case 1 adds a live Erin, which makes
    // case 6 fail. Dave's only row is deleted, so case 3 passes. Row 1's edit needs another live
    // administrator, and Bob is deleted, so case 7 fails. Row 5 is a live Alice, so case 8 passes.
    const Case cases[] = {
        {"an append of a name no live row has", 0, "Erin", {NoOtherRow("UserName;Deleted", {"Erin", false})}, true},
        {"an append of a live row's name", 0, "Carol", {NoOtherRow("UserName;Deleted", {"Carol", false})}, false},
        {"an append of a deleted row's name", 0, "Dave", {NoOtherRow("UserName;Deleted", {"Dave", false})}, true},
        {"an append of a name in other letter case", 0, "carol", {NoOtherRow("UserName;Deleted", {"carol", false})},
         true},
        {"an edit that keeps the row's own name", 3, "Carol", {NoOtherRow("UserName;Deleted", {"Carol", false})}, true},
        {"an edit to a name another live row has", 3, "Erin", {NoOtherRow("UserName;Deleted", {"Erin", false})}, false},
        {"an edit that needs another live administrator, with none", 1, "Alice",
         {SomeOtherRow("IsAdministrator;Deleted", {true, false})}, false},
        {"an edit that needs another live row named Alice", 1, "Alice",
         {SomeOtherRow("UserName;Deleted", {"Alice", false})}, true},
        {"an edit with two tests, the second failing", 1, "Zed",
         {NoOtherRow("UserName;Deleted", {"Zed", false}), SomeOtherRow("IsAdministrator;Deleted", {true, false})},
         false},
        {"an edit with two tests, both passing", 3, "Zed",
         {NoOtherRow("UserName;Deleted", {"Zed", false}), SomeOtherRow("IsAdministrator;Deleted", {true, false})}, true},
    };
    TADODataSet ds(connection);
    OpenUsers(ds, kUsersJet);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh address per case marks the row written, so the count below finds exactly this
        // case's row.
        const std::string mark = "case" + std::to_string(++n) + "@example.org";
        // The table as it was, to show that a refused post changes nothing.
        const std::string before = db.Scalar("SELECT group_concat(UserName || PrimaryEMail) FROM TollmereUsers");
        if (c.id == 0) {
            ds.Append();
        } else {
            ASSERT_TRUE(ds.Locate("TollmereUserID", c.id));
            ds.Edit();
        }
        ds.FieldByName("UserName").SetAsString(c.name);
        ds.FieldByName("PrimaryEMail").SetAsString(mark);
        // Whether written or refused, the data set ends in dsBrowse.
        EXPECT_EQ(ds.PostIf(c.tests), c.written);
        EXPECT_EQ(ds.State(), dsBrowse);
        EXPECT_EQ(db.Scalar("SELECT count(*) FROM TollmereUsers WHERE PrimaryEMail = '" + mark + "'"),
                  c.written ? "1" : "0");
        if (!c.written) {
            EXPECT_EQ(db.Scalar("SELECT group_concat(UserName || PrimaryEMail) FROM TollmereUsers"), before);
        }
    }

    // A row another writer changed since it was read fails as Post does, test or not.
    ASSERT_TRUE(ds.Locate("UserName", "Erin"));
    // Erin is changed behind the data set, so the read check throws before the other-row test is
    // weighed.
    db.Exec("UPDATE TollmereUsers SET PrimaryEMail = 'theirs' WHERE UserName = 'Erin'");
    ds.Edit();
    ds.FieldByName("PrimaryEMail").SetAsString("mine");
    EXPECT_THROW(ds.PostIf({NoOtherRow("UserName;Deleted", {"Erin", false})}), EDatabaseError);
}

// Appends of one name at the same moment, each on its own connection, each
// allowed only where no row has the name: one is stored.
TEST_P(DataSetTest, SimultaneousPostsIfNoOtherRowStoreOne) {
    // Each round uses a new name so rows from earlier rounds do not decide it.
    constexpr int kThreads = 16, kRounds = 3;
    for (int round = 0; round < kRounds; ++round) {
        const std::string name = "twin" + std::to_string(round);
        std::vector<int> stored(kThreads, 0);
        auto errors = WriteAtOnce(kThreads, [&](int t, TADODataSet& ds) {
            ds.Append();
            ds.FieldByName("UserName").SetAsString(name);
            // PostIf's answer is stored as 1 or 0 in this thread's own slot.
            stored[t] = ds.PostIf({NoOtherRow("UserName;Deleted", {name, false})});
        });
        // Losing threads answer false instead of throwing, so every error slot stays empty.
        for (const auto& e : errors) EXPECT_EQ(e, "");
        EXPECT_EQ(std::count(stored.begin(), stored.end(), 1), 1);
        EXPECT_EQ(db.Scalar("SELECT count(*) FROM TollmereUsers WHERE UserName = '" + name + "'"), "1");
    }
}

TEST_P(DataSetTest, PostAfterAppendGivesTheNewKeyAndDefaults) {
    TADODataSet ds(connection);
    OpenUsers(ds, kUsersJet);
    ds.Append();
    ds.FieldByName("UserName").SetAsString("Erin");
    ds.FieldByName("PasswordHash").SetAsString("FFFF");
    ds.Post();
    // Three live seeded rows and the new one.
    EXPECT_EQ(ds.RecordCount(), 4);
    const int key = ds.FieldByName("TollmereUserID").AsInteger();
    // Five seeded rows took keys 1 to 5, so the next key is 6.
    EXPECT_EQ(key, 6);
    // Deleted was never set, but after the post it reads the database's default rather than null.
    EXPECT_FALSE(ds.FieldByName("Deleted").IsNull());  // the database's default, read back
    EXPECT_FALSE(ds.FieldByName("IsAdministrator").AsBoolean());

    // The new row is in the snapshot, so a search right after the post finds it.
    ds.First();
    ASSERT_TRUE(ds.Locate("UserName;PasswordHash", {"Erin", "FFFF"}));
    EXPECT_EQ(ds.FieldByName("TollmereUserID").AsInteger(), key);

    ds.Append();
    ds.FieldByName("UserName").SetAsString("Frank");
    ds.FieldByName("IsAdministrator").SetAsBoolean(true);
    // Deleted is set explicitly here, so Frank is live and shows among the administrators.
    ds.FieldByName("Deleted").SetAsBoolean(false);
    ds.Post();
    EXPECT_EQ(ds.FieldByName("TollmereUserID").AsInteger(), key + 1);
    TADODataSet admins(connection);
    OpenUsers(admins, kAdminsSql);
    // Carol is not an administrator and Bob is deleted, so only Alice and Frank are listed.
    EXPECT_EQ(Names(admins), (std::vector<std::string>{"Alice", "Frank"}));
}

TEST_P(DataSetTest, DateTimesKeepTheirMilliseconds) {
    const TDateTime cases[] = {
        0.0,  // the zero date-time
        EncodeDateTime({2024, 2, 29, 23, 59, 59, 999}),
        EncodeDateTime({2025, 1, 1, 0, 0, 0, 1}),
        EncodeDateTime({1999, 12, 31, 12, 30, 15, 500}),
    };
    for (TDateTime when : cases) {
        SCOPED_TRACE(when);
        TADODataSet ds(connection);
        OpenUsers(ds, kUsersJet);
        ASSERT_TRUE(ds.Locate("UserName", "Carol"));
        ds.Edit();
        ds.FieldByName("DateTimeSessionCreated").SetAsDateTime(when);
        // when is in days, so multiplying by 1440 gives minutes; adding 30 and dividing back gives
        // a time 30 minutes later.
        ds.FieldByName("DateTimeSessionExpires").SetAsDateTime((when * 1440 + 30) / 1440);
        ds.Post();
        ds.Close();
        ds.Open();
        ASSERT_TRUE(ds.Locate("UserName", "Carol"));
        // Compared as Unix milliseconds, so the checks work in whole milliseconds.
        EXPECT_EQ(DateTimeToUnixMs(ds.FieldByName("DateTimeSessionCreated").AsDateTime()),
                  DateTimeToUnixMs(when));
        EXPECT_EQ(DateTimeToUnixMs(ds.FieldByName("DateTimeSessionExpires").AsDateTime()),
                  DateTimeToUnixMs(when) + 30 * 60 * 1000);
    }
    // The last case stays stored, and the text shows milliseconds kept to three digits.
    EXPECT_EQ(db.Scalar("SELECT DateTimeSessionCreated FROM TollmereUsers WHERE UserName = 'Carol'"),
              "1999-12-31 12:30:15.500");
}

TEST_P(DataSetTest, NullsReadAsEmptyAndMatchOnlyNull) {
    TADODataSet ds(connection);
    OpenUsers(ds, kUsersJet);
    ASSERT_TRUE(ds.Locate("UserName", "Carol"));
    TField& session = ds.FieldByName("SessionID");
    TField& created = ds.FieldByName("DateTimeSessionCreated");
    // Null reads as empty text, 0, false, and the zero date-time.
    EXPECT_TRUE(session.IsNull());
    EXPECT_EQ(session.AsString(), "");
    EXPECT_EQ(session.AsInteger(), 0);
    EXPECT_FALSE(session.AsBoolean());
    EXPECT_EQ(created.AsDateTime(), 0.0);

    ds.Edit();
    // Carol's SessionID becomes "" while Clear makes her PrimaryEMail null, giving one value of
    // each kind to search for.
    session.SetAsString("");  // empty text is not null
    ds.FieldByName("PrimaryEMail").Clear();
    ds.Post();
    ds.Close();
    ds.Open();  // the field objects outlive close and reopen
    // Only Carol has "" now, so this search matches her.
    ASSERT_TRUE(ds.Locate("SessionID", ""));
    EXPECT_EQ(ds.FieldByName("UserName").AsString(), "Carol");
    // The field reference taken before Close follows the row located after reopening.
    EXPECT_FALSE(session.IsNull());
    EXPECT_TRUE(ds.FieldByName("PrimaryEMail").IsNull());
    // A null value matches only null, so Carol's "" is skipped and the first null SessionID in key
    // order is Alice's, key 1.
    ASSERT_TRUE(ds.Locate("SessionID", nullptr));
    EXPECT_EQ(ds.FieldByName("UserName").AsString(), "Alice");
}

TEST_P(DataSetTest, HostileTextTravelsAsPlainValues) {
    // Quotes, brackets, '?' and comment marks must be stored and compared as plain text.
    const std::string hostile[] = {"x'; DROP TABLE TollmereUsers;--", "O\"Brien ]; [x", "a?b'' ; --"};
    TADODataSet ds(connection);
    OpenUsers(ds, kUsersJet);
    for (const std::string& name : hostile) {
        ds.Append();
        ds.FieldByName("UserName").SetAsString(name);
        ds.FieldByName("PasswordHash").SetAsString(name);
        ds.Post();
    }
    ds.Close();
    ds.Open();
    // The table list is unchanged, so none of the text ran as SQL.
    EXPECT_EQ(connection.GetTableNames(), std::vector<std::string>{"TollmereUsers"});
    for (const std::string& name : hostile) {
        ASSERT_TRUE(ds.Locate("UserName;PasswordHash", {name, name})) << name;
        EXPECT_EQ(ds.FieldByName("UserName").AsString(), name);
    }
    // Three live seeded rows and the three appended.
    EXPECT_EQ(ds.RecordCount(), 6);
}

TEST_P(DataSetTest, MisuseFailsWithClearMessages) {
    TADODataSet ds(connection);
    ds.SetCommandText(kUsersJet);
    ds.SetTableName("TollmereUsers");
    // Counting rows before Open throws.
    EXPECT_THROW(ds.RecordCount(), EDatabaseError);
    ds.Open();
    EXPECT_THROW(ds.SetCommandText(kUsersSql), EDatabaseError);
    try {
        ds.FieldByName("NoSuchColumn");
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("'NoSuchColumn'"), std::string::npos) << e.what();
    }
    // Setting a field outside Edit or Append throws.
    EXPECT_THROW(ds.FieldByName("UserName").SetAsString("x"), EDatabaseError);  // not editing
    EXPECT_THROW(ds.Post(), EDatabaseError);
    ds.Edit();
    // The key column cannot be set, even while editing.
    EXPECT_THROW(ds.FieldByName("TollmereUserID").SetAsInteger(99), EDatabaseError);
    ds.FieldByName("UserName").SetAsString("Changed");
    ds.Cancel();
    // Cancel puts back the values read; after Open the current row is the first, Alice.
    EXPECT_EQ(ds.FieldByName("UserName").AsString(), "Alice");
    EXPECT_EQ(db.Scalar("SELECT count(*) FROM TollmereUsers WHERE UserName = 'Changed'"), "0");

    TADODataSet bad(connection);
    bad.SetCommandText("SELECT * FROM [NoSuchTable]");
    bad.SetTableName("TollmereUsers");
    try {
        // The error raised at Open names the table that the query asks for.
        bad.Open();
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("NoSuchTable"), std::string::npos) << e.what();
    }
}

TEST_P(DataSetTest, ConcurrentWritersAllPersist) {
    constexpr int kThreads = 4, kRowsEach = 10;
    // Each thread appends, reads the key its post gave, and writes that key into SessionID.
    auto errors = WriteAtOnce(kThreads, [&](int t, TADODataSet& ds) {
        for (int i = 0; i < kRowsEach; ++i) {
            ds.Append();
            ds.FieldByName("UserName").SetAsString("w" + std::to_string(t) + "-" + std::to_string(i));
            ds.Post();
            ds.Edit();
            ds.FieldByName("SessionID").SetAsString(std::to_string(ds.FieldByName("TollmereUserID").AsInteger()));
            ds.Post();
        }
    });
    for (const auto& e : errors) EXPECT_EQ(e, "");
    EXPECT_EQ(db.Scalar("SELECT count(*) FROM TollmereUsers WHERE UserName LIKE 'w%'"),
              std::to_string(kThreads * kRowsEach));
    // Each writer learnt its own row's key, never another writer's.
    EXPECT_EQ(db.Scalar("SELECT count(*) FROM TollmereUsers WHERE UserName LIKE 'w%' "
                        "AND SessionID = CAST(TollmereUserID AS TEXT)"),
              std::to_string(kThreads * kRowsEach));
}

// Writers that meet are committed together; a write that fails takes none of
// the others with it, and none that succeeds is lost.
TEST_P(DataSetTest, EachOfManyConcurrentWritesStandsOrFailsAlone) {
    constexpr int kThreads = 16, kRounds = 5;
    std::vector<int> refused(kThreads, 0);
    auto errors = WriteAtOnce(kThreads, [&](int t, TADODataSet& ds) {
        for (int i = 0; i < kRounds; ++i) {
            ds.Append();
            ds.FieldByName("UserName").SetAsString("x" + std::to_string(t) + "-" + std::to_string(i));
            // Odd threads clear Deleted, which the table refuses as NOT NULL, so each of their
            // posts throws.
            if (t % 2 == 1) ds.FieldByName("Deleted").Clear();  // NOT NULL: refused
            try {
                ds.Post();
            } catch (const EDatabaseError&) {
                ++refused[t];
                // Cancel returns the data set to dsBrowse, so the next Append can start.
                ds.Cancel();
            }
        }
    });
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(errors[t], "");
        EXPECT_EQ(refused[t], t % 2 == 1 ? kRounds : 0) << t;
    }
    // Eight even threads with five rows each store 40 rows; no refused write removes one.
    EXPECT_EQ(db.Scalar("SELECT count(*) FROM TollmereUsers WHERE UserName LIKE 'x%'"),
              std::to_string(kThreads / 2 * kRounds));
}

INSTANTIATE_TEST_SUITE_P(BothPaths, DataSetTest, testing::Values(DbPath::kSqliteDirect, DbPath::kOdbc),
                         [](const testing::TestParamInfo<DbPath>& info) {
                             return info.param == DbPath::kSqliteDirect ? "SqliteDirect" : "Odbc";
                         });

// What one path writes, the other reads back to the millisecond.
TEST(DataSetCrossPath, DateTimesReadTheSameEitherWay) {
    // The test needs both paths at once, so without the ODBC driver it is skipped.
    if (!UseSqliteOdbcDriver()) GTEST_SKIP() << "SQLite ODBC driver not installed";
    TestDatabase db;
    db.Exec("INSERT INTO TollmereUsers (UserName) VALUES ('a'), ('b')");
    const TDateTime when = EncodeDateTime({2024, 7, 14, 8, 9, 10, 123});
    const DbPath paths[] = {DbPath::kSqliteDirect, DbPath::kOdbc};
    // Pass 0 writes directly and reads through ODBC, and pass 1 does the reverse. Each pass uses
    // its own user, so a pass cannot read the other pass's value.
    for (int writer = 0; writer < 2; ++writer) {
        SCOPED_TRACE(writer);
        const char* user = writer == 0 ? "a" : "b";
        TADOConnection w, r;
        w.SetConnectionString(db.ConnectionString(paths[writer]));
        r.SetConnectionString(db.ConnectionString(paths[1 - writer]));
        TADODataSet wds(w), rds(r);
        wds.SetCommandText(kUsersSql);
        wds.SetTableName("TollmereUsers");
        rds.SetCommandText(kUsersJet);
        rds.SetTableName("TollmereUsers");
        wds.Open();
        ASSERT_TRUE(wds.Locate("UserName", user));
        wds.Edit();
        wds.FieldByName("DateTimeSessionExpires").SetAsDateTime(when);
        wds.Post();
        rds.Open();
        ASSERT_TRUE(rds.Locate("UserName", user));
        EXPECT_EQ(DateTimeToUnixMs(rds.FieldByName("DateTimeSessionExpires").AsDateTime()),
                  DateTimeToUnixMs(when));
    }
}

}  // namespace
