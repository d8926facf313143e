/*
 * Turns an "ADDR:PORT" text into a bound, listening, non-blocking socket. The text is split and
 * checked, resolved with getaddrinfo, and one address is picked, then bound and listened on. The
 * socket is then read back with getsockname, so the real port and the numeric host are known. Each
 * failure closes what was opened and throws with the address and a readable reason.
 */
#include "listen_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace platform::isapihost {

namespace {

// This is the queue length handed to listen; the kernel may cut it to its own limit.
constexpr int kBacklog = 4096;

struct HostAndPort {
    std::string host;
    std::string port;
};

HostAndPort SplitListen(const std::string& listen) {
    // The last colon separates the port, so "[::1]:8080" splits into "[::1]" and "8080", and the
    // brackets are stripped below.
    size_t colon = listen.rfind(':');
    if (colon == std::string::npos) throw std::runtime_error("--listen wants ADDR:PORT, not " + listen);
    HostAndPort result{listen.substr(0, colon), listen.substr(colon + 1)};
    char* end = nullptr;
    long port = std::strtol(result.port.c_str(), &end, 10);
    // strtol must consume the whole text. "80x" leaves *end on 'x' and is refused, as is an empty
    // port.
    if (result.port.empty() || *end || port < 0 || port > 65535) throw std::runtime_error("bad port in " + listen);
    if (result.host.size() >= 2 && result.host.front() == '[' && result.host.back() == ']')
        result.host = result.host.substr(1, result.host.size() - 2);
    if (result.host.empty()) throw std::runtime_error("--listen wants an address before the port, not " + listen);
    return result;
}

using AddressList = std::unique_ptr<addrinfo, decltype(&freeaddrinfo)>;

// A host name may stand for several addresses; the first IPv4 one is taken,
// the address clients of "localhost" and the like try first or second anyway.
const addrinfo* PickAddress(const AddressList& list) {
    for (const addrinfo* each = list.get(); each; each = each->ai_next)
        if (each->ai_family == AF_INET) return each;
    // With no IPv4 entry, the first address of any family is used.
    return list.get();
}

AddressList Resolve(const HostAndPort& where, const std::string& listen) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // AI_NUMERICSERV matches a port already checked to be a number, so no service name lookup
    // happens.
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    int error = getaddrinfo(where.host.c_str(), where.port.c_str(), &hints, &found);
    if (error != 0 || !found)
        throw std::runtime_error("cannot listen on " + listen + ": " + gai_strerror(error));
    return AddressList(found, &freeaddrinfo);
}

std::string Numeric(const sockaddr* address, socklen_t length, uint16_t& port) {
    char host[NI_MAXHOST], service[NI_MAXSERV];
    // On failure the host comes back empty and port is left unchanged.
    if (getnameinfo(address, length, host, sizeof(host), service, sizeof(service), NI_NUMERICHOST | NI_NUMERICSERV))
        return "";
    port = static_cast<uint16_t>(std::strtoul(service, nullptr, 10));
    return address->sa_family == AF_INET6 ? "[" + std::string(host) + "]" : std::string(host);
}

std::string Reason(int error) {
    if (error == EADDRINUSE) return "the port is already in use";
    if (error == EACCES) return "permission denied (ports below 1024 need privileges)";
    if (error == EADDRNOTAVAIL) return "this machine has no such address";
    return std::strerror(error);
}

}  // namespace

TListenSocket::TListenSocket(const std::string& listen) {
    HostAndPort where = SplitListen(listen);
    AddressList list = Resolve(where, listen);
    const addrinfo* address = PickAddress(list);
    fd_ = socket(address->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) throw std::runtime_error("cannot listen on " + listen + ": " + Reason(errno));
    int on = 1;
    // This lets the port be bound again while old connections on it linger in TIME_WAIT.
    setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    // An IPv6 socket takes IPv6 only, so it does not also claim the same port for IPv4.
    if (address->ai_family == AF_INET6) setsockopt(fd_, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof(on));
    if (bind(fd_, address->ai_addr, address->ai_addrlen) != 0 || ::listen(fd_, kBacklog) != 0) {
        int error = errno;
        // The descriptor is closed here because a constructor that throws never reaches the
        // destructor.
        close(fd_);
        fd_ = -1;
        throw std::runtime_error("cannot listen on " + listen + ": " + Reason(error));
    }
    sockaddr_storage bound{};
    socklen_t length = sizeof(bound);
    // The address is read back after binding: with port 0, this is where the port the system chose
    // is learned.
    getsockname(fd_, reinterpret_cast<sockaddr*>(&bound), &length);
    urlHost_ = Numeric(reinterpret_cast<sockaddr*>(&bound), length, port_);
}

TListenSocket::~TListenSocket() {
    if (fd_ >= 0) close(fd_);
}

// Shutting a listening socket down ends the listening at once (pending and
// new connections are refused) while its number stays taken.
void TListenSocket::StopListening() { shutdown(fd_, SHUT_RDWR); }

}  // namespace platform::isapihost
