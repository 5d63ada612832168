// Loopback demo backend for trying the console by hand.
//
//   demo_backend [--host 127.0.0.1] [--port N] [--key-file PATH]
//
// Port 0 picks any free port. Everything is kept in memory and starts afresh
// on every run, except the key that signs session tokens: it comes from the
// environment variable VORNEX_DEMO_TOKEN_KEY or from the key file (by default
// demo_backend.key beside the executable), which is written with a random key
// at the first start. With the same key, tokens issued before a restart stay
// valid. SIGINT or SIGTERM stops the server.

#include "log_text.h"
#include "server.h"
#include "store.h"
#include "update_host.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace {

constexpr int kDefaultPort = 8787;

struct Options
{
    std::string host = "127.0.0.1";
    int port = kDefaultPort;
    std::string keyFile;
    std::string updateOffer; // "optional" or "mandatory" switches the update host on
    bool liveFeedback = false;
    int liveFeedbackSeconds = 45; // how often a guest sends feedback while liveFeedback is on
};

void printUsage(std::ostream &out)
{
    out << "Usage: demo_backend [--host 127.0.0.1] [--port N] [--key-file PATH]\n"
           "  --host      loopback address to bind (default 127.0.0.1)\n"
           "  --port      TCP port, 0 for any free port (default "
        << kDefaultPort
        << ")\n"
           "  --key-file  file with the key that signs session tokens, created at first start\n"
           "              (default demo_backend.key beside the executable; the environment\n"
           "              variable VORNEX_DEMO_TOKEN_KEY takes precedence)\n"
           "  --update-host optional|mandatory\n"
           "              also serve /updates/version.json offering a newer build and a slow,\n"
           "              harmless /updates/update.exe (off by default)\n"
           "  --live-feedback\n"
           "              a guest of the demo restaurant sends feedback every 45 seconds, about\n"
           "              one in three unhappy (off by default)\n"
           "  --live-feedback-seconds N\n"
           "              with --live-feedback, every N seconds instead (1 to 3600)\n";
}

// Only loopback: this server hands out tokens for well-known demo passwords.
bool isLoopback(const std::string &host)
{
    in_addr address{};
    return inet_pton(AF_INET, host.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

std::optional<Options> parseArguments(int argc, char **argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            printUsage(std::cout);
            std::exit(0);
        }
        if (arg == "--live-feedback") {
            options.liveFeedback = true;
            continue;
        }
        if (arg == "--live-feedback-seconds" && i + 1 < argc) {
            const std::string value = argv[++i];
            const auto [end, error]
                = std::from_chars(value.data(), value.data() + value.size(), options.liveFeedbackSeconds);
            if (error != std::errc() || end != value.data() + value.size() || options.liveFeedbackSeconds < 1
                || options.liveFeedbackSeconds > 3600) {
                std::cerr << "demo_backend: --live-feedback-seconds needs a number from 1 to 3600\n";
                return std::nullopt;
            }
            continue;
        }
        if (arg == "--update-host" && i + 1 < argc) {
            options.updateOffer = argv[++i];
            if (demo::parseUpdateOffer(options.updateOffer) == demo::UpdateOffer::Off) {
                std::cerr << "demo_backend: --update-host needs optional or mandatory\n";
                return std::nullopt;
            }
            continue;
        }
        if ((arg == "--host" || arg == "--port" || arg == "--key-file") && i + 1 < argc) {
            const std::string value = argv[++i];
            if (arg == "--key-file") {
                options.keyFile = value;
            } else if (arg == "--host") {
                options.host = value == "localhost" ? "127.0.0.1" : value;
                if (!isLoopback(options.host)) {
                    std::cerr << "demo_backend: --host must be a loopback IPv4 address such as 127.0.0.1\n";
                    return std::nullopt;
                }
            } else {
                const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), options.port);
                if (error != std::errc() || end != value.data() + value.size() || options.port < 0
                    || options.port > 65535) {
                    std::cerr << "demo_backend: --port needs a number from 0 to 65535\n";
                    return std::nullopt;
                }
            }
            continue;
        }
        std::cerr << "demo_backend: unexpected argument '" << arg << "'\n";
        printUsage(std::cerr);
        return std::nullopt;
    }
    return options;
}

std::string defaultKeyFile()
{
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        return "demo_backend.key";
    }
    std::string exe(path, static_cast<std::size_t>(length));
    const auto slash = exe.rfind('/');
    return (slash == std::string::npos ? std::string(".") : exe.substr(0, slash)) + "/demo_backend.key";
}

std::string trimmedLine(const std::string &text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The token-signing key: from the environment, else from the key file, which a first start
// creates (owner-only) with 32 random bytes in hex. Nothing when the file can be neither read
// nor created.
std::optional<std::string> loadTokenKey(const std::string &keyFile)
{
    if (const char *fromEnv = std::getenv("VORNEX_DEMO_TOKEN_KEY"); fromEnv != nullptr && *fromEnv != '\0') {
        return std::string(fromEnv);
    }
    {
        std::ifstream in(keyFile);
        if (in) {
            std::stringstream content;
            content << in.rdbuf();
            std::string key = trimmedLine(content.str());
            if (!key.empty()) {
                return key;
            }
            std::cerr << "demo_backend: the key file " << keyFile << " is empty\n";
            return std::nullopt;
        }
    }
    std::random_device device;
    std::string key;
    static const char hex[] = "0123456789abcdef";
    for (int i = 0; i < 32; ++i) {
        const auto byte = device() & 0xFF;
        key += hex[byte >> 4];
        key += hex[byte & 0xF];
    }
    const int fd = open(keyFile.c_str(), O_WRONLY | O_CREAT | O_EXCL, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        std::cerr << "demo_backend: cannot create the key file " << keyFile << ": " << std::strerror(errno) << "\n";
        return std::nullopt;
    }
    const std::string line = key + "\n";
    const bool written = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    close(fd);
    if (!written) {
        std::cerr << "demo_backend: cannot write the key file " << keyFile << "\n";
        return std::nullopt;
    }
    return key;
}

demo::EpochMs nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace

int main(int argc, char **argv)
{
    const auto options = parseArguments(argc, argv);
    if (!options) {
        return 2;
    }

    // Block the stop signals before any thread starts, so that only the
    // watcher below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    const auto tokenKey = loadTokenKey(options->keyFile.empty() ? defaultKeyFile() : options->keyFile);
    if (!tokenKey) {
        return 1;
    }

    std::mutex consoleMutex;
    demo::Store store(
        nowMs(),
        [&consoleMutex](const std::string &phone, const std::string &otp) {
            // The demo plays the guest's phone, so the code is shown here, on its own console only.
            const std::lock_guard lock(consoleMutex);
            std::cout << "Demo OTP for " << demo::printable(phone) << ": " << demo::printable(otp) << std::endl;
        },
        *tokenKey);

    httplib::Server server;
    demo::setUpRoutes(server, store);
    // httplib's default sets SO_REUSEPORT, which lets a second demo quietly
    // share the port with the first; a busy port must be an error instead.
    server.set_socket_options([](socket_t sock) {
        const int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });

    int port = options->port;
    if (port == 0) {
        port = server.bind_to_any_port(options->host);
        if (port < 0) {
            port = 0;
        }
    } else if (!server.bind_to_port(options->host, port)) {
        port = 0;
    }
    if (port == 0) {
        std::cerr << "demo_backend: cannot listen on " << options->host << ":" << options->port << "\n";
        return 1;
    }

    demo::setUpUpdateHost(server, demo::parseUpdateOffer(options->updateOffer),
        "http://" + options->host + ":" + std::to_string(port));

    // New feedback now and then, so that the console's alerts and badge can be seen at work.
    std::mutex liveMutex;
    std::condition_variable liveStop;
    bool stopping = false;
    std::thread live;
    if (options->liveFeedback) {
        live = std::thread([&] {
            std::uint64_t seed = static_cast<std::uint64_t>(nowMs());
            std::unique_lock lock(liveMutex);
            const std::chrono::seconds every(options->liveFeedbackSeconds);
            while (!liveStop.wait_for(lock, every, [&] { return stopping; })) {
                const demo::FeedbackEntry entry = store.addArrivingFeedback(nowMs(), ++seed);
                const std::lock_guard consoleLock(consoleMutex);
                std::cout << "Live feedback: table " << demo::printable(entry.tableNumber) << ", food "
                          << entry.foodRating << ", service " << entry.serviceRating << std::endl;
            }
        });
    }

    std::atomic<bool> serving{true};
    std::thread watcher([&server, &serving, &stopSignals] {
        int received = 0;
        sigwait(&stopSignals, &received);
        // A signal may land before the accept loop runs; stop() only acts on a
        // running server.
        while (serving && !server.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        server.stop();
    });

    {
        const std::lock_guard lock(consoleMutex);
        std::cout << "Demo backend listening on http://" << options->host << ":" << port << std::endl;
    }
    const bool ok = server.listen_after_bind();

    // Wake the watcher if the server ended on its own. The signal is blocked
    // everywhere, so if the watcher has already gone it just stays pending.
    serving = false;
    kill(getpid(), SIGTERM);
    watcher.join();
    if (live.joinable()) {
        {
            const std::lock_guard lock(liveMutex);
            stopping = true;
        }
        liveStop.notify_all();
        live.join();
    }
    std::cerr << "Demo backend stopped\n";
    return ok ? 0 : 1;
}
