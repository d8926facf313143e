// Whether the time of a failed log-in tells that the name exists: a known name
// with a wrong password against a name no account has, on one kept-alive
// connection to isapi-host serving tollmere.so, the kinds of try interleaved in
// rounds of a random order so that drift of the machine, and whatever one try
// leaves behind for the next, falls on every kind alike. A second,
// different unknown name is the peer that shows the noise: the difference of
// its median from the first unknown name's is what chance alone makes.
//
// Counters, in microseconds: the median of each kind, "known_minus_unknown"
// (the difference of their medians: the leak; within the noise means none) and
// "unknown_minus_unknown" (the noise); the "paired_" counters are the medians of
// the differences within each round, which a busy machine disturbs less.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "login_service.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kAccounts = 1000;

LoginService* service = nullptr;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The median of a[i] - b[i]: tries of one round ran next to each other, so
// their difference holds little of the load that other programs put on the
// machine meanwhile.
double MedianOfDifferences(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> differences;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) differences.push_back(a[i] - b[i]);
    return Median(differences);
}

// Microseconds one failed log-in took.
double TimeFailedLogIn(SoapClient& client, const std::string& params) {
    const Clock::time_point start = Clock::now();
    const std::string answer = client.Call("GetSessionIDLogIn", params);
    const double took = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    if (Succeeded(answer)) throw std::runtime_error("a log-in meant to fail succeeded: " + answer);
    return took;
}

void FailedLogInKnownAgainstUnknownName(benchmark::State& state) {
    // The same wrong password for every kind; names from the middle of the table.
    const std::array<std::string, 3> params = {LogInParams(Database::UserName(kAccounts / 2), "abd"),
                                               LogInParams("no" + Database::UserName(kAccounts / 2), "abd"),
                                               LogInParams("none" + Database::UserName(kAccounts / 3), "abd")};
    SoapClient client(service->Url());
    for (const std::string& p : params) TimeFailedLogIn(client, p);  // the connection and caches warm
    std::array<std::vector<double>, 3> took;
    std::array<int, 3> order = {0, 1, 2};
    std::mt19937 shuffle(2024);
    for (auto _ : state) {
        std::shuffle(order.begin(), order.end(), shuffle);
        for (int kind : order) took[kind].push_back(TimeFailedLogIn(client, params[kind]));
    }
    const double known = Median(took[0]), unknown = Median(took[1]), other = Median(took[2]);
    state.counters["known_name_us"] = known;
    state.counters["unknown_name_us"] = unknown;
    state.counters["known_minus_unknown_us"] = known - unknown;
    state.counters["unknown_minus_unknown_us"] = other - unknown;
    state.counters["paired_known_minus_unknown_us"] = MedianOfDifferences(took[0], took[1]);
    state.counters["paired_unknown_minus_unknown_us"] = MedianOfDifferences(took[2], took[1]);
}

BENCHMARK(FailedLogInKnownAgainstUnknownName)
    ->Iterations(2500)
    ->Repetitions(3)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    try {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        LoginService running;
        Database(running.DatabasePath()).AddAccounts(0, kAccounts);
        service = &running;
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        service = nullptr;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "login-timing-bench: %s\n", e.what());
        return 1;
    }
    curl_global_cleanup();
    return 0;
}
