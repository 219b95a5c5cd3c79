// A tiny HTTP collector for tests: listens on 127.0.0.1 on an ephemeral port, answers each POST with
// the status it is told, records what it got, and can hold requests unanswered until released.
// Serves one connection at a time on its own thread; every wait is bounded.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

namespace Engine::Analytics::Testing {

// The test thread uses the public methods while Serve runs on _thread and passes each connection
// to Handle. _mutex guards _held, _arrived and _requests; _changed signals both a new arrival and
// a release. _stop and _status are atomic because they are read or written without that lock.
class LoopbackCollector {
public:
    struct Request {
        std::string RequestLine;
        std::map<std::string, std::string> Headers;  // names in lower case
        std::string Body;
        int AnsweredWith = 0;
    };

    // Any failed socket call returns early with _port still 0 and no thread started, so a test
    // should check IsListening before it uses Url.
    LoopbackCollector() {
        _listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port, which getsockname then writes back into
        // address.
        address.sin_port = 0;
        socklen_t length = sizeof address;
        if (_listener < 0 || ::bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(_listener, 16) != 0 ||
            ::getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        _port = ntohs(address.sin_port);
        _thread = std::thread([this] { Serve(); });
    }

    // The order matters. _stop is set before Release takes the lock and notifies, so a handler
    // waiting on a held request can't miss the wake-up. The thread is joined before the listener
    // is closed because Serve still polls it.
    ~LoopbackCollector() {
        _stop = true;
        Release();
        if (_thread.joinable()) _thread.join();
        if (_listener >= 0) ::close(_listener);
    }

    bool IsListening() const { return _port != 0; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(_port) + "/v1/events"; }

    void SetStatus(int status) { _status = status; }

    void Hold() {
        std::lock_guard lock(_mutex);
        _held = true;
    }
    void Release() {
        {
            std::lock_guard lock(_mutex);
            _held = false;
        }
        _changed.notify_all();
    }

    // True once `count` requests have arrived (answered or still held).
    bool WaitForRequests(size_t count, std::chrono::seconds timeout = std::chrono::seconds(20)) {
        std::unique_lock lock(_mutex);
        // _arrived only grows, so count is a total since construction, and requests that came
        // before this call count too.
        return _changed.wait_for(lock, timeout, [&] { return _arrived >= count; });
    }

    size_t ArrivedCount() const {
        std::lock_guard lock(_mutex);
        return _arrived;
    }

    // Returns a copy taken under the lock. A request that is still held is not in it yet, though
    // ArrivedCount already includes it.
    std::vector<Request> Requests() const {
        std::lock_guard lock(_mutex);
        return _requests;
    }

    // The events of every request answered 2xx, in arrival order.
    std::vector<nlohmann::json> AcceptedEvents() const {
        std::vector<nlohmann::json> events;
        // Each body is expected to be a JSON array of events and is flattened: accepted batches of
        // 2 and 3 give five entries. Bodies that are not arrays add nothing.
        for (const Request& request : Requests()) {
            if (request.AnsweredWith < 200 || request.AnsweredWith >= 300) continue;
            const nlohmann::json batch = nlohmann::json::parse(request.Body, nullptr, false);
            if (!batch.is_array()) continue;
            for (const nlohmann::json& event : batch)
                events.push_back(event);
        }
        return events;
    }

private:
    void Serve() {
        while (!_stop) {
            pollfd ready{_listener, POLLIN, 0};
            // The short timeout brings the loop back to check _stop about every 20 ms when no
            // client connects.
            if (::poll(&ready, 1, 20) <= 0) continue;
            const int connection = ::accept(_listener, nullptr, nullptr);
            if (connection < 0) continue;
            Handle(connection);
            ::close(connection);
        }
    }

    // Reads until `done` says the buffer is complete; gives up after two seconds of silence.
    template <class Done>
    bool ReadUntil(int connection, std::string& buffer, Done done) {
        char chunk[4096];
        while (!done()) {
            pollfd ready{connection, POLLIN, 0};
            if (::poll(&ready, 1, 2000) <= 0) return false;
            const ssize_t got = ::recv(connection, chunk, sizeof chunk, 0);
            if (got <= 0) return false;
            buffer.append(chunk, static_cast<size_t>(got));
        }
        return true;
    }

    void Handle(int connection) {
        std::string buffer;
        if (!ReadUntil(connection, buffer, [&] { return buffer.find("\r\n\r\n") != std::string::npos; }))
            return;
        const size_t headerEnd = buffer.find("\r\n\r\n");
        Request request;
        size_t lineStart = 0;
        while (lineStart < headerEnd) {
            // This search can't fail: the blank line found at headerEnd begins with the line break
            // that ends the last header. lineStart then moves to headerEnd + 2 and the loop stops.
            size_t lineEnd = buffer.find("\r\n", lineStart);
            const std::string line = buffer.substr(lineStart, lineEnd - lineStart);
            if (request.RequestLine.empty()) {
                request.RequestLine = line;
            } else if (const size_t colon = line.find(':'); colon != std::string::npos) {
                std::string name = line.substr(0, colon);
                std::transform(name.begin(), name.end(), name.begin(),
                               [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
                request.Headers[name] = line.substr(line.find_first_not_of(' ', colon + 1));
            }
            lineStart = lineEnd + 2;
        }
        // Without a Content-Length the body counts as empty and the next ReadUntil returns at
        // once.
        const size_t length =
            request.Headers.count("content-length") ? std::stoul(request.Headers["content-length"]) : 0;
        const size_t bodyStart = headerEnd + 4;
        // The first read may already have brought in part or all of the body, so the test is on
        // the whole buffer: headers ending at 100 with length 20 need 124 bytes.
        if (!ReadUntil(connection, buffer, [&] { return buffer.size() >= bodyStart + length; })) return;
        request.Body = buffer.substr(bodyStart, length);

        std::unique_lock lock(_mutex);
        // Counted before the wait below, so that WaitForRequests also sees a request that is being
        // held.
        ++_arrived;
        _changed.notify_all();
        _changed.wait(lock, [&] { return !_held || _stop; });
        // Read after the wait, so a SetStatus made while the request is held decides its answer.
        request.AnsweredWith = _status;
        _requests.push_back(request);
        // The request is recorded before the answer goes out, so a client that has its answer will
        // find it in Requests. Sending happens outside the lock so that a slow client can't block
        // the test thread.
        lock.unlock();

        const std::string answer = "HTTP/1.1 " + std::to_string(request.AnsweredWith) +
                                   " Test\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        ::send(connection, answer.data(), answer.size(), MSG_NOSIGNAL);
    }

    int _listener = -1;
    int _port = 0;
    std::atomic<bool> _stop{false};
    std::atomic<int> _status{200};
    mutable std::mutex _mutex;
    std::condition_variable _changed;
    bool _held = false;
    size_t _arrived = 0;
    std::vector<Request> _requests;
    std::thread _thread;
};

}  // namespace Engine::Analytics::Testing
