#pragma once

// A real HTTP server on 127.0.0.1 for tests: it records every request the
// console sends and answers the way the test scripted it.

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testsupport {

struct RecordedRequest
{
    std::string method;
    std::string path; // raw, as sent: no percent-decoding, "//" kept, no query
    std::string query; // raw text after '?', "" when there is none
    std::string target; // raw request target: path + '?' + query
    // Names as sent. The server library keeps headers sorted by name
    // (case-insensitively), so this is NOT the wire order; repeated headers
    // keep their relative order.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // Case-insensitive, first match.
    std::optional<std::string> header(std::string_view name) const;
    bool hasHeader(std::string_view name) const;

    QByteArray bodyBytes() const { return QByteArray::fromStdString(body); }
};

// An aggregate, so tests can write {.status = 401, .body = R"({"error":"x"})"}.
struct ScriptedResponse
{
    // Every member has an initializer, so designated initializers may leave any out.
    int status = 200;
    std::string body = {};
    std::string contentType = "application/json; charset=utf-8"; // empty: no Content-Type at all
    std::vector<std::pair<std::string, std::string>> headers = {}; // extra headers
    bool noContentLength = false; // chunked transfer, no Content-Length
    int delayMs = 0; // wait before answering
    bool noAnswer = false; // hold until release() or destruction
    // Status line and headers announcing a body of max(body size, 1) bytes, then
    // close before any of it. Keep a status that has a body (not 204 or 304).
    bool dropConnection = false;
    // Announce a Content-Length of max(body size, 1), send this many bytes, close.
    std::optional<std::size_t> truncateAfter = {};
    // Send this many bytes of the body, hold until release() (the rest follows) or destruction
    // (the connection closes). With or without Content-Length, as noContentLength says.
    std::optional<std::size_t> holdAfter = {};
    // Send the body again and again until the client closes or the backend stops (chunked, or
    // under announcedLength when that is set).
    bool endless = false;
    // Announce this Content-Length whatever the body: with endless, send up to it; without, send
    // the body once and close.
    std::optional<std::uint64_t> announcedLength = {};
    // Send the body one byte at a time, this many milliseconds apart (a slow drip).
    int dripMs = 0;
};

class LoopbackBackend
{
public:
    // Binds 127.0.0.1 on a free port; returns once the server is listening.
    LoopbackBackend();
    // Releases held requests, stops the server and joins its thread.
    ~LoopbackBackend();

    LoopbackBackend(const LoopbackBackend &) = delete;
    LoopbackBackend &operator=(const LoopbackBackend &) = delete;

    std::string baseUrl() const; // "http://127.0.0.1:<port>"
    QString baseUrlQ() const;
    // baseUrl() + pathAndQuery, kept as written (e.g. url("/api/x%20y?a=1")).
    QUrl url(std::string_view pathAndQuery) const;
    int port() const;

    // Answers every request with this method and raw path (query ignored) until replaced.
    void script(const std::string &method, const std::string &path, ScriptedResponse response);
    // Queues an answer for the next such request; queued answers go first, in order.
    void scriptOnce(const std::string &method, const std::string &path, ScriptedResponse response);
    // Lets the requests held by noAnswer right now finish with 503 "released";
    // later ones are held again. On destruction held ones get 503 "backend stopped".
    void release();

    std::vector<RecordedRequest> requests() const; // in order of arrival
    std::size_t requestCount() const;
    std::optional<RecordedRequest> lastRequest() const;
    // Forgets recorded requests and all scripts (held requests stay held).
    void clear();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace testsupport
