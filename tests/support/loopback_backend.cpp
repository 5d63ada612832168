/*
 * Runs an HTTP server on its own thread and answers from scripts looked up by method and raw path.
 * Each request that reaches a handler is recorded first, then matched with a queued or lasting
 * script, perhaps delayed or held, and handed to one of three answer builders. Body providers set
 * up there run after the handler has returned, so they own their data. Test threads and server
 * workers share the scripts, the recordings and the release counter under one mutex, and one
 * condition variable wakes every wait. Shutdown sets the stopping flag before anything else, so
 * that held workers can finish and be joined.
 */
#include "support/loopback_backend.h"

#include <httplib.h>

#ifdef __linux__
#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace testsupport {

namespace {

using Key = std::pair<std::string, std::string>; // method, raw path

// Where a multipart Content-Type waits while the body is read (see preRouting).
constexpr const char *kParkedContentType = "X-Loopback-Parked-Content-Type";

// The four-iterator std::equal gives false for different lengths. The unsigned char parameters
// matter because std::tolower is undefined for negative char values.
bool equalsIgnoreCase(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
        [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// Used for a media type that may carry parameters: "Multipart/Form-Data; boundary=x" matches
// "multipart/form-data".
bool startsWithIgnoreCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && equalsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

// The server library adds the socket addresses to the request headers itself.
bool addedByServer(const std::string &name, const std::string &value, const httplib::Request &req)
{
    // The value is compared as well as the name, so a client header that happens to be called
    // REMOTE_ADDR but holds something else is still recorded.
    return (name == "REMOTE_ADDR" && value == req.remote_addr)
        || (name == "REMOTE_PORT" && value == std::to_string(req.remote_port))
        || (name == "LOCAL_ADDR" && value == req.local_addr)
        || (name == "LOCAL_PORT" && value == std::to_string(req.local_port));
}

RecordedRequest record(const httplib::Request &req)
{
    RecordedRequest rec;
    rec.method = req.method;
    // The library percent-decodes req.path; the target is the raw text.
    rec.target = req.target;
    // "/a%20b?x=1" gives the path "/a%20b" and the query "x=1". Without a '?', q is npos and the
    // whole target becomes the path. "/a?" and "/a" both give an empty query; the target still
    // tells them apart.
    const auto q = rec.target.find('?');
    rec.path = rec.target.substr(0, q);
    rec.query = q == std::string::npos ? std::string() : rec.target.substr(q + 1);
    for (const auto &[name, value] : req.headers) {
        if (addedByServer(name, value, req))
            continue;
        if (name == kParkedContentType)
            rec.headers.emplace_back("Content-Type", value);
        else
            rec.headers.emplace_back(name, value);
    }
    // Keep the library's order (sorted by name, case-insensitively) after un-parking.
    std::stable_sort(rec.headers.begin(), rec.headers.end(), [](const auto &a, const auto &b) {
        // Names that differ in case alone compare as equal here, so the stable sort leaves
        // repeated headers in the order they had.
        return std::lexicographical_compare(a.first.begin(), a.first.end(), b.first.begin(), b.first.end(),
            [](unsigned char x, unsigned char y) { return std::tolower(x) < std::tolower(y); });
    });
    rec.body = req.body;
    return rec;
}

// Builds the answers that involve no holding, dripping or endless sending. The first matching
// branch wins: dropConnection, then truncateAfter, then noContentLength, then a plain body.
void answer(const ScriptedResponse &script, httplib::Response &res)
{
    res.status = script.status;
    bool ownType = false;
    for (const auto &[name, value] : script.headers) {
        res.set_header(name, value);
        // When the script brings its own Content-Type header, the type passed on below is empty,
        // so contentType does not compete with it.
        ownType = ownType || equalsIgnoreCase(name, "Content-Type");
    }
    // An empty Content-Type value is removed after routing (see the constructor).
    const std::string type = ownType ? std::string() : script.contentType;

    if (script.dropConnection) {
        // Headers go out, then the connection closes before any of the body.
        res.set_content_provider(std::max<std::size_t>(script.body.size(), 1), type,
            [](std::size_t, std::size_t, httplib::DataSink &) { return false; });
    } else if (script.truncateAfter) {
        // Copied because the provider outlives the script, which is a local of handle(). With a
        // 10-byte body and truncateAfter 4, the headers announce 10 bytes, 4 go out and the
        // connection closes. A larger truncateAfter is clipped to the body size.
        const std::string body = script.body;
        const std::size_t sent = std::min(*script.truncateAfter, body.size());
        res.set_content_provider(std::max<std::size_t>(body.size(), 1), type,
            [body, sent](std::size_t, std::size_t, httplib::DataSink &sink) {
                if (sent > 0)
                    sink.write(body.data(), sent);
                return false; // the library closes the connection
            });
    } else if (script.noContentLength) {
        const std::string body = script.body;
        res.set_chunked_content_provider(type, [body](std::size_t, httplib::DataSink &sink) {
            // A zero-length chunk marks the end of a chunked body, so an empty body is not written
            // and done() alone ends it.
            if (!body.empty())
                sink.write(body.data(), body.size());
            sink.done();
            return true;
        });
    } else {
        res.body = script.body;
        // Set even when type is empty: the empty entry keeps the library from adding its default,
        // and the post-routing handler then removes it.
        res.set_header("Content-Type", type);
    }
}

// Idle keep-alive connections would hold the server's workers (and so the
// destructor) until the client closes them or the keep-alive timeout ends.
// Shutting down their read side ends them at once; answers being written still
// go out, because the write side stays open.
void endConnectionsTo(int port)
{
#ifdef __linux__
    DIR *dir = opendir("/proc/self/fd");
    if (!dir)
        return;
    while (const dirent *entry = readdir(dir)) {
        char *end = nullptr;
        // Entries are descriptor numbers, apart from "." and "..", which fail the parse. The
        // descriptor of the open directory itself is skipped too.
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || fd == dirfd(dir))
            continue;
        sockaddr_in local{};
        socklen_t length = sizeof(local);
        // getsockname fails for descriptors that are not sockets. A test client in the same
        // process has the backend's port as its peer port, not its local one, so its end is left
        // alone.
        if (getsockname(int(fd), reinterpret_cast<sockaddr *>(&local), &length) != 0 || local.sin_family != AF_INET
            || ntohs(local.sin_port) != port)
            continue;
        sockaddr_in peer{};
        length = sizeof(peer);
        // A listening socket has no peer, so this check passes over it and picks connected
        // sockets.
        if (getpeername(int(fd), reinterpret_cast<sockaddr *>(&peer), &length) == 0)
            shutdown(int(fd), SHUT_RD);
    }
    closedir(dir);
#else
    (void)port; // elsewhere the keep-alive timeout ends idle connections
#endif
}

} // namespace

// Returns a copy of the value. A header present with an empty value gives "", a missing one gives
// nothing.
std::optional<std::string> RecordedRequest::header(std::string_view name) const
{
    for (const auto &[key, value] : headers) {
        if (equalsIgnoreCase(key, name))
            return value;
    }
    return std::nullopt;
}

bool RecordedRequest::hasHeader(std::string_view name) const
{
    return header(name).has_value();
}

// The server's handlers and body providers keep raw pointers to this object, so the server thread
// must be joined before it is destroyed.
struct LoopbackBackend::Impl
{
    httplib::Server server;
    std::thread thread;
    // Set once listening returns, so that the constructor stops waiting if the server fails to
    // start.
    std::atomic<bool> listenEnded = false;
    // Written before the server thread starts and unchanged afterwards, so it is read without the
    // mutex.
    int port = 0;

    // Guards releaseGeneration, recorded, scripts and onceScripts.
    mutable std::mutex mutex;
    std::condition_variable wake; // release() and shutdown
    std::atomic<bool> stopping = false; // written under mutex, also read by endless writers
    // A counter rather than a flag: each request remembers the value at its arrival and is let go
    // when the value differs, so a later request needs a later release().
    std::uint64_t releaseGeneration = 0;
    std::vector<RecordedRequest> recorded;
    std::map<Key, ScriptedResponse> scripts;
    std::map<Key, std::deque<ScriptedResponse>> onceScripts;

    void handle(const httplib::Request &req, httplib::Response &res);
    void answerInTwoParts(const ScriptedResponse &script, httplib::Response &res, std::uint64_t generation);
    void answerAtLength(const ScriptedResponse &script, httplib::Response &res);
};

// Serves endless, dripped and falsely announced bodies. The library calls the provider repeatedly
// with the offset reached so far, and sendFrom derives the next piece from that offset alone.
void LoopbackBackend::Impl::answerAtLength(const ScriptedResponse &script, httplib::Response &res)
{
    res.status = script.status;
    // An empty body becomes one space, because sendFrom takes the offset modulo the size and the
    // doubling below needs something to double.
    std::string text = script.body.empty() ? std::string(" ") : script.body;
    // Endless bodies go out in large writes: many small ones crawl behind Nagle and delayed ACKs.
    while (script.endless && script.dripMs == 0 && text.size() < 64 * 1024)
        text += text;
    // Doubling keeps whole copies of the body, so wrapping round stays seamless: 3 bytes grow to
    // 98304. The shared pointer lets copies of the lambda use one buffer after this method
    // returns.
    const auto body = std::make_shared<const std::string>(std::move(text));
    const bool endless = script.endless;
    const int dripMs = script.dripMs;
    // Writes the body from offset, wrapping round; false (the connection closes) when the
    // backend stops or a single pass is done.
    const auto sendFrom = [this, body, endless, dripMs](std::uint64_t offset, std::uint64_t limit, httplib::DataSink &sink) {
        if (dripMs > 0) {
            std::unique_lock lock(mutex);
            // The pause comes before every byte, the first included. release() also wakes this
            // wait, but the predicate looks at stopping alone, so the drip keeps its pace.
            wake.wait_for(lock, std::chrono::milliseconds(dripMs), [this] { return stopping.load(); });
        }
        if (stopping || (!endless && offset >= body->size()))
            return false;
        // With a 5-byte body and offset 12, writing starts at byte 2 and covers at most 3 bytes,
        // so the next call starts at the beginning again.
        const std::size_t at = std::size_t(offset % body->size());
        std::size_t n = std::size_t(std::min<std::uint64_t>(body->size() - at, limit));
        if (dripMs > 0)
            n = 1;
        return sink.write(body->data() + at, n);
    };
    // An announced length wins over noContentLength. For "hello" announced as 100 bytes, a single
    // pass sends 5 and closes with 95 missing, while endless fills all 100.
    if (script.announcedLength || (!endless && !script.noContentLength)) {
        res.set_content_provider(script.announcedLength ? std::size_t(*script.announcedLength) : body->size(),
            script.contentType,
            [sendFrom](std::size_t offset, std::size_t length, httplib::DataSink &sink) {
                return sendFrom(offset, length, sink);
            });
    } else {
        const std::size_t size = body->size();
        res.set_chunked_content_provider(
            script.contentType, [sendFrom, endless, size](std::size_t offset, httplib::DataSink &sink) {
                // Must come before sendFrom, which returns false at this point and would cut the
                // connection instead of ending the chunked body properly.
                if (!endless && offset >= size) {
                    sink.done();
                    return true;
                }
                return sendFrom(offset, UINT64_MAX, sink);
            });
    }
}

// The caller must have checked that holdAfter is set. For a 10-byte body with holdAfter 4, the
// first provider call sends 4 bytes, the next waits at offset 4 and then sends the other 6.
void LoopbackBackend::Impl::answerInTwoParts(
    const ScriptedResponse &script, httplib::Response &res, std::uint64_t generation)
{
    res.status = script.status;
    const auto body = std::make_shared<const std::string>(script.body);
    // Clipped to the body, so a holdAfter at or past the end holds nothing back.
    const std::size_t first = std::min(*script.holdAfter, body->size());
    // Returns false when the backend stops while holding: the connection then closes.
    const auto sendFrom = [this, body, first, generation](std::size_t offset, httplib::DataSink &sink) {
        if (offset < first)
            return sink.write(body->data() + offset, first - offset);
        std::unique_lock lock(mutex);
        wake.wait(lock, [&] { return stopping || releaseGeneration != generation; });
        if (stopping)
            return false;
        // Written without the mutex, so a slow client does not block other requests or the test's
        // own calls.
        lock.unlock();
        return offset >= body->size() || sink.write(body->data() + offset, body->size() - offset);
    };
    if (script.noContentLength) {
        res.set_chunked_content_provider(script.contentType, [sendFrom, body](std::size_t offset, httplib::DataSink &sink) {
            // Checked before sendFrom, which would otherwise wait for release() when the first
            // part was already the whole body.
            if (offset >= body->size()) {
                sink.done();
                return true;
            }
            return sendFrom(offset, sink);
        });
    } else {
        res.set_content_provider(body->size(), script.contentType,
            [sendFrom](std::size_t offset, std::size_t, httplib::DataSink &sink) { return sendFrom(offset, sink); });
    }
}

void LoopbackBackend::Impl::handle(const httplib::Request &req, httplib::Response &res)
{
    // Taken before Accept-Encoding is erased below, so the test still sees that header.
    RecordedRequest rec = record(req);
    ScriptedResponse script{.status = 404, .body = "not scripted", .contentType = "text/plain"};
    std::uint64_t generation = 0;
    {
        // Script choice, recording and the generation are one step under the lock. Once a test
        // sees the request recorded, a release() is certain to count for it, even if the worker
        // has not begun to wait.
        std::lock_guard lock(mutex);
        const Key key{rec.method, rec.path};
        // A queue stays in the map after its last answer is taken, hence the check for empty; the
        // lasting script then applies, or the 404.
        if (auto once = onceScripts.find(key); once != onceScripts.end() && !once->second.empty()) {
            script = std::move(once->second.front());
            once->second.pop_front();
        } else if (auto always = scripts.find(key); always != scripts.end()) {
            script = always->second;
        }
        recorded.push_back(std::move(rec));
        generation = releaseGeneration;
    }

    // The library would otherwise gzip the answer behind the script's back.
    // The request object is not const where the library owns it, and it is recorded already.
    const_cast<httplib::Request &>(req).headers.erase("Accept-Encoding");

    std::unique_lock lock(mutex);
    // release() does not shorten the delay, but one made during it changes the generation, so a
    // noAnswer hold after it ends at once.
    if (script.delayMs > 0)
        wake.wait_for(lock, std::chrono::milliseconds(script.delayMs), [this] { return stopping.load(); });
    if (script.noAnswer && !stopping) {
        wake.wait(lock, [&] { return stopping || releaseGeneration != generation; });
        if (!stopping)
            script = ScriptedResponse{.status = 503, .body = "released", .contentType = "text/plain"};
    }
    if (stopping)
        script = ScriptedResponse{.status = 503, .body = "backend stopped", .contentType = "text/plain"};
    // The answer builders' providers lock the mutex themselves when the library calls them.
    lock.unlock();
    // holdAfter takes precedence over endless, announcedLength and dripMs, and all of these over
    // the options handled in answer().
    if (script.holdAfter)
        answerInTwoParts(script, res, generation);
    else if (script.endless || script.announcedLength || script.dripMs > 0)
        answerAtLength(script, res);
    else
        answer(script, res);
}

LoopbackBackend::LoopbackBackend()
    : d(std::make_unique<Impl>())
{
    // Held requests and idle keep-alive connections each take a worker.
    d->server.new_task_queue = [] { return new httplib::ThreadPool(16); };

    // A multipart body would be split into parts; park its Content-Type so the
    // library reads the raw bytes into req.body. record() puts it back.
    d->server.set_pre_routing_handler([](const httplib::Request &req, httplib::Response &) {
        // The value is copied out before the erase, which would destroy the original.
        if (startsWithIgnoreCase(req.get_header_value("Content-Type"), "multipart/form-data")) {
            auto &editable = const_cast<httplib::Request &>(req);
            const std::string value = editable.get_header_value("Content-Type");
            editable.headers.erase("Content-Type");
            editable.headers.emplace(kParkedContentType, value);
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // The library adds "text/plain" to a body without a type; a script with an
    // empty content type wants no Content-Type header at all.
    d->server.set_post_routing_handler([](const httplib::Request &, httplib::Response &res) {
        // A script with its own Content-Type header leaves two entries here, its own and the empty
        // one from answer(). Just the empty one is erased.
        for (auto it = res.headers.find("Content-Type");
             it != res.headers.end() && equalsIgnoreCase(it->first, "Content-Type");) {
            it = it->second.empty() ? res.headers.erase(it) : std::next(it);
        }
    });

    const auto handler
        = [impl = d.get()](const httplib::Request &req, httplib::Response &res) { impl->handle(req, res); };
    // Matches every decoded path, line breaks included.
    const std::string anyPath = R"([\s\S]*)";
    // The library sends HEAD requests to the Get handlers too; they are recorded and looked up as
    // "HEAD", so they need a script of their own.
    d->server.Get(anyPath, handler);
    d->server.Post(anyPath, handler);
    d->server.Put(anyPath, handler);
    d->server.Delete(anyPath, handler);
    d->server.Patch(anyPath, handler);
    d->server.Options(anyPath, handler);

    // Bound before the thread starts, so the port is known here and a failure can be thrown from
    // the constructor.
    d->port = d->server.bind_to_any_port("127.0.0.1");
    if (d->port <= 0)
        throw std::runtime_error("loopback backend: cannot bind 127.0.0.1");
    d->thread = std::thread([impl = d.get()] {
        impl->server.listen_after_bind();
        impl->listenEnded = true;
    });
    while (!d->server.is_running() && !d->listenEnded)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!d->server.is_running()) {
        // A throwing constructor does not run the destructor, and destroying a thread that is
        // still joinable ends the process.
        d->thread.join();
        throw std::runtime_error("loopback backend: the server did not start");
    }
}

LoopbackBackend::~LoopbackBackend()
{
    {
        // Setting the flag under the mutex keeps a worker from missing the wake-up between testing
        // its predicate and going to sleep.
        std::lock_guard lock(d->mutex);
        d->stopping = true;
    }
    d->wake.notify_all();
    d->server.stop(); // no new connections from here on
    // Comes after stop(), since a connection accepted after this pass would be missed.
    endConnectionsTo(d->port);
    d->thread.join();
}

std::string LoopbackBackend::baseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(d->port);
}

QString LoopbackBackend::baseUrlQ() const
{
    return QString::fromStdString(baseUrl());
}

QUrl LoopbackBackend::url(std::string_view pathAndQuery) const
{
    // The text counts as already encoded, so "%20" does not become "%2520". Strict mode gives an
    // invalid QUrl for malformed text instead of repairing it.
    return QUrl::fromEncoded(QByteArray::fromStdString(baseUrl() + std::string(pathAndQuery)), QUrl::StrictMode);
}

int LoopbackBackend::port() const
{
    return d->port;
}

void LoopbackBackend::script(const std::string &method, const std::string &path, ScriptedResponse response)
{
    std::lock_guard lock(d->mutex);
    // The path must be spelled as the client sends it, without the query: "/a%20b" and "/a b" are
    // different keys. The method is case-sensitive.
    d->scripts.insert_or_assign(Key{method, path}, std::move(response));
}

void LoopbackBackend::scriptOnce(const std::string &method, const std::string &path, ScriptedResponse response)
{
    std::lock_guard lock(d->mutex);
    // A lasting script for the same key is kept and answers again once the queue is empty.
    d->onceScripts[Key{method, path}].push_back(std::move(response));
}

void LoopbackBackend::release()
{
    {
        std::lock_guard lock(d->mutex);
        // With nothing held this has no lasting effect, because later requests start from the new
        // value.
        ++d->releaseGeneration;
    }
    d->wake.notify_all();
}

std::vector<RecordedRequest> LoopbackBackend::requests() const
{
    std::lock_guard lock(d->mutex);
    // Returns a copy, so the caller can go through it while new requests arrive.
    return d->recorded;
}

std::size_t LoopbackBackend::requestCount() const
{
    std::lock_guard lock(d->mutex);
    // Requests count from their arrival, so delayed and held ones are included.
    return d->recorded.size();
}

std::optional<RecordedRequest> LoopbackBackend::lastRequest() const
{
    std::lock_guard lock(d->mutex);
    if (d->recorded.empty())
        return std::nullopt;
    return d->recorded.back();
}

void LoopbackBackend::clear()
{
    // A held request already has its own copy of its script, and releaseGeneration is left alone,
    // so clearing does not disturb it.
    std::lock_guard lock(d->mutex);
    d->recorded.clear();
    d->scripts.clear();
    d->onceScripts.clear();
}

} // namespace testsupport
