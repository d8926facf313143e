// The server side of one request handed to a module: the control block, the
// server variables, and the answer the module writes, possibly from its own threads.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "body_buffer.h"
#include "isapi.h"
#include "server_variables.h"
#include "thread_annotations.h"

namespace platform::isapihost {

class TIsapiRequest : public std::enable_shared_from_this<TIsapiRequest> {
public:
    struct Answer {
        bool headerSent = false;
        int status = 200;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
    };

    TIsapiRequest(std::string method, std::string pathInfo, std::string query, std::string contentType,
                  TBodyBuffer body, TServerVariables variables);
    TIsapiRequest(const TIsapiRequest&) = delete;
    TIsapiRequest& operator=(const TIsapiRequest&) = delete;

    EXTENSION_CONTROL_BLOCK* ControlBlock() { return &ecb_; }

    // Before the control block goes to the module: `ended` runs once, on the
    // thread that ends the session. Until then the request keeps itself
    // alive, as the module may use the control block to the last moment.
    void BeginSession(std::function<void()> ended);
    // Ends the session for a module that answered without ending it itself;
    // does nothing when it has ended already.
    void EndSession();
    Answer TakeAnswer();

private:
    static BOOL GetServerVariable(HCONN conn, LPSTR name, LPVOID buffer, LPDWORD size);
    static BOOL WriteClient(HCONN conn, LPVOID buffer, LPDWORD bytes, DWORD reserved);
    static BOOL ReadClient(HCONN conn, LPVOID buffer, LPDWORD size);
    static BOOL ServerSupportFunction(HCONN conn, DWORD request, LPVOID buffer, LPDWORD size, LPDWORD dataType);
    void SetHeader(const std::string& status, const std::string& header);

    std::string method_, pathInfo_, query_, contentType_, pathTranslated_;
    TBodyBuffer body_;
    TServerVariables variables_;
    EXTENSION_CONTROL_BLOCK ecb_{};

    std::mutex lock_;
    bool done_ GUARDED_BY(lock_) = false;
    std::function<void()> ended_ GUARDED_BY(lock_);
    std::shared_ptr<TIsapiRequest> self_ GUARDED_BY(lock_);  // held from BeginSession to the end of the session
    Answer answer_ GUARDED_BY(lock_);
};

}  // namespace platform::isapihost
