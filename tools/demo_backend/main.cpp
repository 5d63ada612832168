// Loopback demo backend for trying the console by hand.
//
//   demo_backend [--host 127.0.0.1] [--port N]
//
// Port 0 picks any free port. Everything is kept in memory and starts afresh
// on every run; SIGINT or SIGTERM stops the server.

#include "server.h"
#include "store.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <chrono>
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
};

void printUsage(std::ostream &out)
{
    out << "Usage: demo_backend [--host 127.0.0.1] [--port N]\n"
           "  --host  loopback address to bind (default 127.0.0.1)\n"
           "  --port  TCP port, 0 for any free port (default "
        << kDefaultPort << ")\n";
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
        if ((arg == "--host" || arg == "--port") && i + 1 < argc) {
            const std::string value = argv[++i];
            if (arg == "--host") {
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

    std::mutex consoleMutex;
    demo::Store store(nowMs(), [&consoleMutex](const std::string &phone, const std::string &otp) {
        // The demo plays the guest's phone, so the code is shown here.
        const std::lock_guard lock(consoleMutex);
        std::cout << "Demo OTP for " << phone << ": " << otp << std::endl;
    });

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
    std::cerr << "Demo backend stopped\n";
    return ok ? 0 : 1;
}
