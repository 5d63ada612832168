#pragma once

// Routes of the table QR screen: the restaurant profile and the outlet's payment QR image and
// UPI link.

namespace httplib {
class Server;
}

namespace demo {

class Store;

void setUpQrRoutes(httplib::Server &server, Store &store);

} // namespace demo
