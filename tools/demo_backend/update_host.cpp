/*
 * Serves a fake update for the console's update check: one route returns a version document, the
 * other a padded shell script as the installer. Both are built once at set-up and captured by the
 * handlers, so the hash in the document matches the bytes sent later. With the offer Off no route
 * is registered.
 */
#include "update_host.h"

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

namespace demo {

namespace {

// A harmless stand-in installer: on Linux the console starts it directly, and it only says so.
std::string installerBytes()
{
    std::string bytes = "#!/bin/sh\necho 'VORNEX demo installer: nothing to install'\nexit 0\n";
    // Padding, so that the download takes long enough to watch the percentage climb.
    bytes += "# ";
    bytes.append(2 * 1024 * 1024, '.');
    bytes += "\n";
    return bytes;
}

std::string sha256Hex(const std::string &bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    static const char *hex = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        // High four bits first, then the low four: byte 0xA5 becomes "a5", so 32 digest bytes give
        // 64 characters.
        text += hex[digest[i] >> 4];
        text += hex[digest[i] & 15];
    }
    return text;
}

} // namespace

UpdateOffer parseUpdateOffer(const std::string &text)
{
    if (text == "optional")
        return UpdateOffer::Optional;
    if (text == "mandatory")
        return UpdateOffer::Mandatory;
    return UpdateOffer::Off;
}

void setUpUpdateHost(httplib::Server &server, UpdateOffer offer, const std::string &baseUrl)
{
    if (offer == UpdateOffer::Off)
        return;
    // Shared ownership, because the handler and each running download use these bytes after this
    // function has returned.
    const auto installer = std::make_shared<const std::string>(installerBytes());
    nlohmann::ordered_json document = {
        {"build_number", 999999},
        {"min_supported_build", nullptr},
        {"force_update", offer == UpdateOffer::Mandatory},
        {"windows_exe_url", baseUrl + "/updates/update.exe"},
        {"windows_sha256", sha256Hex(*installer)},
    };
    const std::string versionJson = document.dump();

    server.Get("/updates/version.json", [versionJson](const httplib::Request &, httplib::Response &res) {
        res.set_content(versionJson, "application/json");
    });
    server.Get("/updates/update.exe", [installer](const httplib::Request &, httplib::Response &res) {
        // About 64 KiB every 200 ms: some seven seconds for the whole file.
        res.set_content_provider(installer->size(), "application/octet-stream",
            [installer](std::size_t offset, std::size_t, httplib::DataSink &sink) {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                // The last piece is shorter. 2 MiB makes 32 full pieces and the script's own text
                // a 33rd, hence 33 times 200 ms, about 6.6 s.
                const std::size_t piece = std::min<std::size_t>(64 * 1024, installer->size() - offset);
                return sink.write(installer->data() + offset, piece);
            });
    });
}

} // namespace demo
