#pragma once

// HTTP routes of the demo backend: request parsing, the bearer check and the
// per-request log line. The state and its rules live in Store.

namespace httplib {
class Server;
}

namespace demo {

class Store;

void setUpRoutes(httplib::Server &server, Store &store);

} // namespace demo
