// GetSessionIDLogIn over HTTP on kept-alive connections, against isapi-host
// serving tollmere.so on one SQLite database, beside the floor of that disk:
// a bare loop of durable one-row SQLite updates (WAL, synchronous=FULL).
//
// Usage: login-bench [--calls N] [--seconds S] [--sizes 10,10000,100000] [--clients 32]
// Latency (median, 99th percentile) with 1 connection at each table size, so
// that how a log-in's cost grows with the table shows; log-ins per second with
// 1 and with --clients connections at the largest size, where log-ins (which
// write) meet; the floor in the same folder; the ratios and goals last.
// It runs the isapi-host and tollmere.so found beside itself, from a copy of
// the module in a temporary folder, on a loopback port.
#include <curl/curl.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "login_service.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// No size's run goes on longer than this, whatever the call count.
constexpr double kMaxSecondsPerSize = 60;

struct Settings {
    int calls = 2000;       // per latency row
    double seconds = 5;     // per throughput row and for the floor
    int clients = 32;
    std::vector<int> sizes{10, 10000, 100000};
};

struct SizeResult {
    int accounts = 0;
    int clients = 0;
    int calls = 0;
    int failures = 0;
    double seconds = 0;
    std::vector<double> latenciesMs;
};

// Logs in from `clients` connections, each as its own account among the last
// ones of the table, until `calls` calls are done or `seconds` have passed.
SizeResult Measure(const std::string& url, int accounts, int clientCount, int calls, double seconds) {
    SizeResult result;
    result.accounts = accounts;
    int clients = std::min(clientCount, accounts);
    result.clients = clients;
    std::vector<std::vector<double>> latencies(static_cast<size_t>(clients));
    std::vector<int> failures(static_cast<size_t>(clients), 0);
    // Every client has its connection up before the clock starts.
    std::vector<std::unique_ptr<SoapClient>> connections;
    for (int c = 0; c < clients; ++c) {
        connections.push_back(std::make_unique<SoapClient>(url));
        connections.back()->Call("PingService", "");
    }
    Clock::time_point start = Clock::now();
    Clock::time_point stopAt = start + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(std::min(seconds, kMaxSecondsPerSize)));
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            SoapClient& client = *connections[static_cast<size_t>(c)];
            std::string params = LogInParams(Database::UserName(accounts - 1 - c), "abc");
            int share = calls / clients + (c < calls % clients ? 1 : 0);
            for (int i = 0; i < share && Clock::now() < stopAt; ++i) {
                Clock::time_point t0 = Clock::now();
                bool ok = false;
                try {
                    ok = Succeeded(client.Call("GetSessionIDLogIn", params));
                } catch (const std::exception&) {
                }
                std::chrono::duration<double, std::milli> took = Clock::now() - t0;
                latencies[static_cast<size_t>(c)].push_back(took.count());
                if (!ok) ++failures[static_cast<size_t>(c)];
            }
        });
    }
    for (std::thread& t : threads) t.join();
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (int c = 0; c < clients; ++c) {
        auto& l = latencies[static_cast<size_t>(c)];
        result.latenciesMs.insert(result.latenciesMs.end(), l.begin(), l.end());
        result.failures += failures[static_cast<size_t>(c)];
    }
    result.calls = static_cast<int>(result.latenciesMs.size());
    std::sort(result.latenciesMs.begin(), result.latenciesMs.end());
    return result;
}

// Durable one-row updates per second, each its own transaction, on a fresh
// database in `folder` set up as the service sets its own: the most writes
// per second this disk allows, and so the most log-ins.
double FloorUpdatesPerSecond(const fs::path& folder, double seconds) {
    const std::string path = (folder / "floor.db").string();
    Database db(path);
    db.Exec("PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;"
            "CREATE TABLE t (id INTEGER PRIMARY KEY, v INTEGER); INSERT INTO t VALUES (1, 0);");
    sqlite3_stmt* update = db.Prepare("UPDATE t SET v = v + 1 WHERE id = 1");
    int count = 0;
    Clock::time_point start = Clock::now(), stopAt = start + std::chrono::duration_cast<Clock::duration>(
                                                                 std::chrono::duration<double>(seconds));
    for (; Clock::now() < stopAt; ++count) {
        if (sqlite3_step(update) != SQLITE_DONE) {
            sqlite3_finalize(update);
            throw std::runtime_error("floor update failed");
        }
        sqlite3_reset(update);
    }
    sqlite3_finalize(update);
    return count / std::chrono::duration<double>(Clock::now() - start).count();
}

double Percentile(const std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0;
    size_t index = static_cast<size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(index, sorted.size() - 1)];
}

double Median(const SizeResult& r) { return Percentile(r.latenciesMs, 0.50); }
double PerSecond(const SizeResult& r) { return r.seconds > 0 ? r.calls / r.seconds : 0.0; }

void PrintRow(const SizeResult& r) {
    std::printf("%9d %8d %7d %9.1f %10.2f %10.2f %9d\n", r.accounts, r.clients, r.calls, PerSecond(r), Median(r),
                Percentile(r.latenciesMs, 0.99), r.failures);
    std::fflush(stdout);
}

void PrintRatio(const char* what, double value, const char* goal, bool met) {
    std::printf("  %-52s %8.2f   goal %-8s %s\n", what, value, goal, met ? "met" : "MISSED");
}

std::vector<int> ParseList(const std::string& option, const std::string& text) {
    std::vector<int> sizes;
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, ',');) sizes.push_back(std::stoi(item));
    std::sort(sizes.begin(), sizes.end());
    if (sizes.empty() || sizes.front() < 1) throw std::runtime_error(option + " needs positive numbers");
    return sizes;
}

Settings ParseArgs(int argc, char** argv) {
    Settings s;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (i + 1 >= argc) throw std::runtime_error("missing value after " + arg);
        std::string value = argv[++i];
        if (arg == "--calls") s.calls = std::stoi(value);
        else if (arg == "--seconds") s.seconds = std::stod(value);
        else if (arg == "--clients") s.clients = std::stoi(value);
        else if (arg == "--sizes") s.sizes = ParseList(arg, value);
        else throw std::runtime_error("unknown option " + arg);
    }
    if (s.calls < 1 || s.clients < 1 || !(s.seconds > 0))
        throw std::runtime_error("--calls, --clients and --seconds need positive numbers");
    return s;
}

int Run(const Settings& settings) {
    LoginService service;
    const std::string& url = service.Url();

    std::printf("login-bench: GetSessionIDLogIn over HTTP on kept-alive connections, each client logging in\n"
                "as one of the last accounts of the table (latency in ms)\n");
    std::printf("%9s %8s %7s %9s %10s %10s %9s\n", "accounts", "clients", "calls", "calls/s", "p50", "p99",
                "failures");
    Database db(service.DatabasePath());
    int filled = 0, failures = 0;
    std::vector<SizeResult> latency;
    for (int size : settings.sizes) {
        db.AddAccounts(filled, size);
        filled = size;
        SoapClient(url).Call("GetSessionIDLogIn", LogInParams(Database::UserName(size - 1), "abc"));
        latency.push_back(Measure(url, size, 1, settings.calls, settings.seconds));
        PrintRow(latency.back());
        failures += latency.back().failures;
    }
    const int largest = settings.sizes.back();
    SizeResult one = Measure(url, largest, 1, 1 << 30, settings.seconds);
    PrintRow(one);
    SizeResult many = Measure(url, largest, settings.clients, 1 << 30, settings.seconds);
    PrintRow(many);
    failures += one.failures + many.failures;

    const double floor = FloorUpdatesPerSecond(service.Folder(), settings.seconds);
    std::printf("\nfloor: %.0f durable one-row SQLite updates per second (WAL, synchronous=FULL), same disk\n",
                floor);

    const double growth = Median(latency.back()) / Median(latency.front());
    const double ofFloor = PerSecond(many) / floor;
    const double scaling = PerSecond(many) / PerSecond(one);
    std::printf("\nratios\n");
    PrintRatio(("median at " + std::to_string(largest) + " / at " + std::to_string(settings.sizes.front()) +
                " accounts").c_str(), growth, "<= 1.5", growth <= 1.5);
    PrintRatio(("log-ins/s at " + std::to_string(many.clients) + " connections / floor").c_str(), ofFloor,
               ">= 0.33", ofFloor >= 1.0 / 3);
    PrintRatio(("log-ins/s at " + std::to_string(many.clients) + " / at 1 connection").c_str(), scaling, ">= 1",
               scaling >= 1);
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        int rc = Run(ParseArgs(argc, argv));
        curl_global_cleanup();
        return rc;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "login-bench: %s\n", e.what());
        return 1;
    }
}
