#pragma once

// An optional update host beside the demo backend, so the console's update prompt can be seen:
// "/updates/version.json" offers a newer build and "/updates/update.exe" serves a small
// installer slowly. Off unless the demo is started with --update-host.

#include <string>

namespace httplib {
class Server;
}

namespace demo {

enum class UpdateOffer { Off, Optional, Mandatory };

// "optional" or "mandatory"; Off for anything else.
UpdateOffer parseUpdateOffer(const std::string &text);

// baseUrl is the demo's own address ("http://127.0.0.1:8787"), used in the installer address.
void setUpUpdateHost(httplib::Server &server, UpdateOffer offer, const std::string &baseUrl);

} // namespace demo
