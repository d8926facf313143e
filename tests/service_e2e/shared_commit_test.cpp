// Many valid adds at once while some writes roll back the whole commit they
// share with others (a trigger that refuses some names, a full disk): every
// answer tells the truth about the table, and no account is stored twice.
#include "e2e_fixture.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mount.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <latch>
#include <map>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr int kClients = 40;
constexpr int kAddsEach = 25;
constexpr const char* kModuleLimit = "Maximum number of concurrent connections exceeded";

struct Add {
    std::string name, email;
    bool valid = true;  // nothing in the table refuses it
    bool success = false;
    std::string key;
};

// A call that ran: one that met the web-module limit is sent again.
SoapReply CallPastTheLimit(const ServiceUnderTest& s, const std::string& op, const std::string& params) {
    for (;;) {
        SoapReply r = s.Call(op, params);
        if (r.status != 500 || r.body.find(kModuleLimit) == std::string::npos) return r;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// kClients lists of adds; every `refusedEvery`-th name (0: none) starts with
// "refused". Long e-mail addresses make a shared commit outgrow the page cache,
// so its pages go to the disk before the commit does.
std::vector<std::vector<Add>> Plan(int refusedEvery, int longEvery = 0, size_t longBytes = 0) {
    std::vector<std::vector<Add>> clients(kClients);
    for (int c = 0; c < kClients; ++c)
        for (int i = 0; i < kAddsEach; ++i) {
            const bool refused = refusedEvery > 0 && (c * kAddsEach + i) % refusedEvery == 0;
            const bool isLong = longEvery > 0 && (c * kAddsEach + i) % longEvery == 0;
            const std::string name = (refused ? "refused" : "valid") + std::to_string(c) + "-" + std::to_string(i);
            clients[c].push_back({name, name + "@" + std::string(isLong ? longBytes : 1, 'x'), !refused, false, ""});
        }
    return clients;
}

// Each client sends its adds one after another, all clients at once.
void AddAtOnce(const ServiceUnderTest& s, std::vector<std::vector<Add>>& clients) {
    std::latch start(static_cast<std::ptrdiff_t>(clients.size()));
    std::vector<std::thread> threads;
    for (auto& adds : clients)
        threads.emplace_back([&s, &adds, &start] {
            start.arrive_and_wait();
            for (Add& a : adds) {
                SoapReply r = CallPastTheLimit(s, "AddTollmereUserRecord",
                                               RecordParam({0, false, a.name, "pw", a.email}) + Param("ASessionID", ""));
                a.success = r.Text("Success") == "true";
                a.key = r.Text("PrimaryKeyValue");
            }
        });
    for (auto& t : threads) t.join();
}

// Answers against stored rows.
struct Tally {
    int successStored = 0, failedAbsent = 0;   // the truth
    int successAbsent = 0, failedStored = 0;   // lies
    int storedTwice = 0, wrongKey = 0;
    int validFailed = 0;                       // valid adds answered failure (and absent)

    std::string Text() const {
        return std::to_string(successStored) + " answered Success and stored, " + std::to_string(failedStored) +
               " answered failure but stored, " + std::to_string(successAbsent) + " answered Success but absent, " +
               std::to_string(failedAbsent) + " answered failure and absent (" + std::to_string(validFailed) +
               " of them valid), " + std::to_string(storedTwice) + " stored twice, " + std::to_string(wrongKey) +
               " with another row's key";
    }
};

Tally Compare(const ServiceUnderTest& s, const std::vector<std::vector<Add>>& clients) {
    std::multimap<std::string, std::string> rows;  // name -> key
    const std::string all = s.Scalar("SELECT group_concat(UserName || '=' || TollmereUserID, ',') FROM TollmereUsers");
    for (size_t start = 0; start < all.size();) {
        size_t end = all.find(',', start);
        if (end == std::string::npos) end = all.size();
        const std::string row = all.substr(start, end - start);
        rows.emplace(row.substr(0, row.find('=')), row.substr(row.find('=') + 1));
        start = end + 1;
    }
    Tally t;
    for (const auto& adds : clients)
        for (const Add& a : adds) {
            const size_t stored = rows.count(a.name);
            if (stored > 1) ++t.storedTwice;
            if (a.success && stored == 0) ++t.successAbsent;
            if (a.success && stored > 0) ++t.successStored;
            if (a.success && stored == 1 && rows.find(a.name)->second != a.key) ++t.wrongKey;
            if (!a.success && stored > 0) ++t.failedStored;
            if (!a.success && stored == 0) ++t.failedAbsent;
            if (!a.success && stored == 0 && a.valid) ++t.validFailed;
        }
    return t;
}

void ExpectTruthful(const ServiceUnderTest& s, const Tally& t) {
    std::printf("[ figures  ] %s\n", t.Text().c_str());
    EXPECT_EQ(t.successAbsent, 0) << t.Text();
    EXPECT_EQ(t.failedStored, 0) << t.Text();
    EXPECT_EQ(t.storedTwice, 0) << t.Text();
    EXPECT_EQ(t.wrongKey, 0) << t.Text();
    EXPECT_EQ(s.Scalar("PRAGMA integrity_check"), "ok");
}

using SharedCommit = E2E;

// The trigger rolls back the whole transaction that the refused add shares
// with the adds committed together with it; those are written again.
TEST_P(SharedCommit, AWriteThatRollsBackTheWholeCommitTakesNoOtherWithIt) {
    auto s = Fresh();
    s->Configure();
    s->Exec("CREATE TRIGGER refuse_marked BEFORE INSERT ON TollmereUsers WHEN NEW.UserName LIKE 'refused%' "
            "BEGIN SELECT RAISE(ROLLBACK, 'refused by the trigger'); END;");
    auto clients = Plan(7);
    AddAtOnce(*s, clients);
    const Tally t = Compare(*s, clients);
    ExpectTruthful(*s, t);
    EXPECT_EQ(t.validFailed, 0) << t.Text();
    EXPECT_EQ(t.successStored + t.failedAbsent, kClients * kAddsEach);
    EXPECT_EQ(s->Scalar("SELECT count(*) FROM TollmereUsers WHERE UserName LIKE 'refused%'"), "0");
}

// A tmpfs of its own under the temp folder, unmounted at the end.
class SmallDisk {
public:
    explicit SmallDisk(size_t bytes) {
        const std::string size = "size=" + std::to_string(bytes);
        if (mount("tmpfs", Folder().c_str(), "tmpfs", 0, size.c_str()) == 0) mounted_ = true;
        else why_ = "cannot mount a tmpfs on " + Folder() + ": " + strerror(errno);
    }
    ~SmallDisk() {
        if (mounted_) umount2(Folder().c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return mounted_; }
    const std::string& Why() const { return why_; }
    const std::string& Folder() const { return folder_.Folder(); }

    // Takes all but about `room` bytes of the free space.
    void Fill(size_t room) {
        const std::string filler = Folder() + "/filler";
        {
            std::ofstream out(filler, std::ios::binary);
            const std::string chunk(64 * 1024, 'x');
            while (out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()))) {
            }
        }
        fs::resize_file(filler, fs::file_size(filler) > room ? fs::file_size(filler) - room : 0);
    }
    void Free() { fs::remove(Folder() + "/filler"); }

private:
    TempFolder folder_{"tollmere-disk"};
    std::string why_;
    bool mounted_ = false;
};

// The service's folder, and so its database, on the small disk.
std::unique_ptr<ServiceUnderTest> FreshOn(const SmallDisk& disk, DbPath path) {
    const char* old = getenv("TMPDIR");
    const std::string saved = old ? old : "";
    setenv("TMPDIR", disk.Folder().c_str(), 1);
    auto s = std::make_unique<ServiceUnderTest>(path, std::make_unique<LiveService>());
    if (old) setenv("TMPDIR", saved.c_str(), 1);
    else unsetenv("TMPDIR");
    return s;
}

// Adds run into a full disk: each fails truthfully, and once space returns
// the service writes again.
TEST_P(SharedCommit, AFullDiskFailsOnlyTheWritesItStops) {
    const size_t module = fs::file_size(std::string(TOLLMERE_BIN_DIR) + "/tollmere.so");
    SmallDisk disk(module + 64 * 1024 * 1024);
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why() << " (mounting needs root or CAP_SYS_ADMIN)";
    auto s = FreshOn(disk, GetParam());
    s->Configure();
    // Room for a few commits; every third add is long enough that a commit of
    // several outgrows the page cache and meets the full disk halfway.
    disk.Fill(3 * 1024 * 1024);
    auto clients = Plan(0, 3, 500 * 1024);
    AddAtOnce(*s, clients);
    const Tally t = Compare(*s, clients);
    ExpectTruthful(*s, t);
    EXPECT_GT(t.validFailed, 0) << "the disk never filled: " << t.Text();

    disk.Free();
    SoapReply r = CallPastTheLimit(*s, "AddTollmereUserRecord",
                                   RecordParam({0, false, "after", "pw", "a@x"}) + Param("ASessionID", ""));
    EXPECT_EQ(r.Text("Success"), "true") << r.body;
    EXPECT_EQ(s->Scalar("SELECT count(*) FROM TollmereUsers WHERE UserName = 'after'"), "1");
    EXPECT_EQ(s->Scalar("PRAGMA integrity_check"), "ok");
}

INSTANTIATE_TEST_SUITE_P(BothPaths, SharedCommit, testing::Values(DbPath::kSqliteDirect, DbPath::kOdbc), PathName);

}  // namespace
