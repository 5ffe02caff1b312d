/*
 * Provides two loopback helpers for fetch tests: a single-threaded HTTP listener that keeps the
 * raw bytes of every request, and a function that gives a port where nothing listens. The
 * constructor binds port 0, reads back the port the system chose, then starts Serve on its own
 * thread. Serve takes one connection at a time and reads until the blank line that ends the
 * headers, so what is recorded is the headers plus whatever shared their last read. Close joins
 * that thread before the held sockets are closed, and the destructor calls it before closing the
 * listener.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <arpa/inet.h>
#include <atomic>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

// A loopback listener that records each request exactly as it arrived on the wire (header
// order included) and either answers with a fixed reply or keeps the connection open silently.
class RawHttpServer {
public:
    explicit RawHttpServer(QByteArray reply) : reply_(std::move(reply)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port; getsockname below reports which one was given,
        // and Port() hands it to the test.
        address.sin_port = 0;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 16);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~RawHttpServer() {
        Close();
        ::close(listener_);
    }

    // Stops taking connections and closes those held open, so a client waiting on one ends.
    void Close() {
        // After the first Close the thread is no longer joinable, so the destructor's second call
        // skips the join and only walks an already empty list.
        if (thread_.joinable()) {
            // Serve looks at this flag only between polls, so the join can wait up to 50 ms, or
            // longer while a request is still being read.
            stop_ = true;
            thread_.join();
        }
        for (int fd : open_)
            ::close(fd);
        open_.clear();
    }

    int Port() const { return port_; }
    QList<QByteArray> Requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    void Serve() {
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            // The 50 ms timeout keeps the loop waking to see stop_ even when no client ever
            // connects.
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0)
                continue;
            QByteArray request;
            char chunk[4096];
            // A client that stays silent for 2 s or closes ends the read early; the partial bytes
            // are still recorded below.
            while (!request.contains("\r\n\r\n")) {
                pollfd c{client, POLLIN, 0};
                if (::poll(&c, 1, 2000) <= 0)
                    break;
                const ssize_t n = ::recv(client, chunk, sizeof chunk, 0);
                if (n <= 0)
                    break;
                request.append(chunk, n);
            }
            {
                std::lock_guard lock(mutex_);
                requests_.append(request);
            }
            // An empty reply means the socket is kept open and never answered, so the client waits
            // until Close shuts it. MSG_NOSIGNAL makes a send to a client that has already gone
            // return an error instead of raising SIGPIPE in the test process.
            if (reply_.isEmpty()) {
                open_.push_back(client); // never answer
            } else {
                ::send(client, reply_.constData(), size_t(reply_.size()), MSG_NOSIGNAL);
                ::close(client);
            }
        }
    }

    QByteArray reply_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    QList<QByteArray> requests_;
    std::vector<int> open_;
};

// A loopback port on which nothing listens.
inline int ClosedLoopbackPort() {
    // Binding port 0 and then closing the socket gives a port that was free a moment ago and now
    // has no listener, so a connect there is expected to be refused.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}
