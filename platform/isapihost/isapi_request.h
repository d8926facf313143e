// The server side of one request handed to a module: the control block, the
// server variables, and the answer the module writes, possibly from its own threads.
#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "isapi.h"

class TIsapiRequest {
public:
    struct Answer {
        bool headerSent = false;
        int status = 200;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
    };

    TIsapiRequest(std::string method, std::string pathInfo, std::string query, std::string contentType,
                  std::string body, std::map<std::string, std::string> variables);
    TIsapiRequest(const TIsapiRequest&) = delete;
    TIsapiRequest& operator=(const TIsapiRequest&) = delete;

    EXTENSION_CONTROL_BLOCK* ControlBlock() { return &ecb_; }

    // Waits until the module ends the session or `abandon` answers true
    // (checked about once a second); answers whether the session ended.
    template <class Abandon>
    bool WaitDone(Abandon abandon) {
        std::unique_lock guard(lock_);
        while (!done_) {
            if (abandon()) return false;
            doneChanged_.wait_for(guard, std::chrono::seconds(1));
        }
        return true;
    }
    Answer TakeAnswer();

private:
    static BOOL GetServerVariable(HCONN conn, LPSTR name, LPVOID buffer, LPDWORD size);
    static BOOL WriteClient(HCONN conn, LPVOID buffer, LPDWORD bytes, DWORD reserved);
    static BOOL ReadClient(HCONN conn, LPVOID buffer, LPDWORD size);
    static BOOL ServerSupportFunction(HCONN conn, DWORD request, LPVOID buffer, LPDWORD size, LPDWORD dataType);
    void SetHeader(const std::string& status, const std::string& header);

    std::string method_, pathInfo_, query_, contentType_, body_, pathTranslated_;
    std::map<std::string, std::string> variables_;
    EXTENSION_CONTROL_BLOCK ecb_{};

    std::mutex lock_;
    std::condition_variable doneChanged_;
    bool done_ = false;
    Answer answer_;
};
