/*
 * Serves the signed-in restaurant's profile and, for one outlet at a time, its payment QR image
 * and UPI link. The outlet handlers run the same chain: requireSession, then outletIdOf, then any
 * checks of the body, then one call to the Store. A step that fails has already written the error
 * response, so the handler only has to return. Nothing is kept here between requests; whatever
 * must last is handed to the Store.
 */
#include "qr_routes.h"

#include "store.h"

#include <httplib.h>

#include <optional>
#include <string>

namespace demo {

namespace {

using httplib::Request;
using httplib::Response;

// In bytes of the submitted text, before an ID is wrapped into a link.
constexpr std::size_t kMaxUpiLength = 200;

void respond(Response &res, const Reply &reply)
{
    res.status = reply.status;
    // With the replace handler, invalid UTF-8 in a string becomes U+FFFD; the default would make
    // dump throw.
    res.set_content(reply.body.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json; charset=utf-8");
}

// An empty result means the 401 is already in res, so the caller must return without writing to it
// again.
std::optional<int> requireSession(const Store &store, const Request &req, Response &res)
{
    const std::string header = req.get_header_value("Authorization");
    const std::string scheme = "Bearer ";
    std::optional<int> account;
    // A missing header reads as an empty string and fails this comparison, which leads to the same
    // 401 as an unknown token.
    if (header.compare(0, scheme.size(), scheme) == 0) {
        account = store.accountForToken(header.substr(scheme.size()));
    }
    if (!account) {
        respond(res, message(401, "Unauthorized"));
    }
    return account;
}

std::optional<std::int64_t> outletIdOf(const Request &req, Response &res)
{
    // The route pattern admits digits only, so what can fail here is a number too large for stoll.
    // It is answered with 404, like an outlet that does not exist.
    try {
        return std::stoll(req.matches[1].str());
    } catch (const std::exception &) {
        respond(res, message(404, "Outlet not found"));
        return std::nullopt;
    }
}

// The picture formats the payment QR may come in, by their first bytes.
std::optional<std::string> imageType(const std::string &bytes)
{
    // compare clamps the length to what is there, so empty or very short content simply does not
    // match.
    const auto starts = [&bytes](std::string_view magic) { return bytes.compare(0, magic.size(), magic) == 0; };
    if (starts("\x89PNG\r\n\x1a\n")) {
        return "image/png";
    }
    if (starts("\xFF\xD8\xFF")) {
        return "image/jpeg";
    }
    if (starts("GIF87a") || starts("GIF89a")) {
        return "image/gif";
    }
    if (starts("BM")) {
        return "image/bmp";
    }
    // RIFF is a container that WAV and AVI use too, so the format name at offset 8 decides. The
    // size check comes first because compare throws when its start lies past the end.
    if (starts("RIFF") && bytes.size() >= 12 && bytes.compare(8, 4, "WEBP") == 0) {
        return "image/webp";
    }
    // The explicit length of 4 keeps the zero byte; built from the bare literal, "MM\0*" would
    // shrink to "MM" and match far too much.
    if (starts(std::string_view("II*\0", 4)) || starts(std::string_view("MM\0*", 4))) {
        return "image/tiff";
    }
    return std::nullopt;
}

void putGpayQr(Store &store, const Request &req, Response &res)
{
    const auto account = requireSession(store, req, res);
    if (!account) {
        return;
    }
    const auto outletId = outletIdOf(req, res);
    if (!outletId) {
        return;
    }
    // Any further part beside "file" is refused as well, since exactly one entry is expected.
    if (!req.is_multipart_form_data() || !req.has_file("file") || req.files.size() != 1) {
        respond(res, message(400, "Send one image as the multipart field \"file\""));
        return;
    }
    const auto file = req.get_file_value("file");
    if (!imageType(file.content)) {
        respond(res, message(415, "The file is not a PNG, JPEG, GIF, BMP, WebP or TIFF image"));
        return;
    }
    respond(res, store.saveGpayQr(*account, *outletId, file.content));
}

void putGpayUpi(Store &store, const Request &req, Response &res)
{
    const auto account = requireSession(store, req, res);
    if (!account) {
        return;
    }
    const auto outletId = outletIdOf(req, res);
    if (!outletId) {
        return;
    }
    // With exceptions turned off, a syntax error gives a discarded value, which is not an object
    // and so ends in the 400 below.
    const Json body = Json::parse(req.body, nullptr, false);
    const auto upi = body.is_object() ? body.find("upi") : body.end();
    if (!body.is_object() || upi == body.end() || !upi->is_string()) {
        respond(res, message(400, "Missing or invalid field: upi"));
        return;
    }
    const std::string text = upi->get<std::string>();
    // rfind with position 0 looks only at the start of the text.
    const bool isLink = text.rfind("upi://", 0) == 0;
    const auto at = text.find('@');
    const bool isId = !isLink && at != std::string::npos && at > 0 && at + 1 < text.size()
        && text.find_first_of(" \t\r\n&?=/") == std::string::npos;
    if (text.empty() || text.size() > kMaxUpiLength || (!isLink && !isId)) {
        respond(res, message(400, "Enter a UPI ID (name@bank) or a upi:// link"));
        return;
    }
    respond(res, store.saveGpayUpi(*account, *outletId, isLink ? text : "upi://pay?pa=" + text + "&cu=INR"));
}

void getGpayQr(Store &store, const Request &req, Response &res)
{
    const auto account = requireSession(store, req, res);
    if (!account) {
        return;
    }
    const auto outletId = outletIdOf(req, res);
    if (!outletId) {
        return;
    }
    const auto image = store.gpayQrImage(*account, *outletId);
    if (!image) {
        respond(res, message(404, "No payment QR for this outlet"));
        return;
    }
    // The type is worked out again from the bytes, because saveGpayQr was given the content alone.
    res.set_content(*image, imageType(*image).value_or("application/octet-stream"));
}

} // namespace

// The handlers hold store by reference, so it must live as long as the server can call them.
void setUpQrRoutes(httplib::Server &server, Store &store)
{
    server.Get("/api/restaurants/me", [&store](const Request &req, Response &res) {
        if (const auto account = requireSession(store, req, res)) {
            respond(res, store.restaurantProfile(*account));
        }
    });
    // The digits in brackets become matches[1], which outletIdOf reads; another group placed
    // before them would shift it.
    server.Put(
        R"(/api/outlets/(\d+)/gpay-qr)", [&store](const Request &req, Response &res) { putGpayQr(store, req, res); });
    server.Get(
        R"(/api/outlets/(\d+)/gpay-qr)", [&store](const Request &req, Response &res) { getGpayQr(store, req, res); });
    server.Put(
        R"(/api/outlets/(\d+)/gpay-upi)", [&store](const Request &req, Response &res) { putGpayUpi(store, req, res); });
}

} // namespace demo
