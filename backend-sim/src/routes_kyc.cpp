// Identity verification: "/kyc/status" and the document upload "/kyc/submit", and the control
// calls that read the stored documents and set a user's status.

#include "api_error.h"
#include "json_util.h"
#include "server.h"

namespace sim {

namespace {

// Connects identity verification requests to ctx.broker.kyc. Signed-in users read and submit for
// their own record through ctx.user, while control calls name a user by id, which controlUser
// resolves. Both sides work on the same store and report a status through statusOf.
Reply kycStatus(Context& ctx) {
    ctx.checkQueryUser();
    return Reply::ok(ctx.broker.kyc.statusOf(*ctx.user));
}

Reply kycSubmit(Context& ctx) {
    // The boundary that separates the form's parts is given in this header, so the raw body cannot
    // be split without it.
    const std::string type = ctx.req.get_header_value("Content-Type");
    const auto parts = parseMultipartForm(QByteArray::fromStdString(type),
                                          QByteArray::fromStdString(ctx.req.body));
    if (!parts)
        throw ApiError(400, QStringLiteral("Expected a multipart form"));
    return Reply::ok(
        ctx.broker.kyc.submit(*ctx.user, *parts, QString::fromStdString(type), ctx.now),
        QStringLiteral("Document received"));
}

// A missing id gives 400 and an unknown one 404. The result refers to the record that find()
// returned, not to a copy, so setKycStatus works on that record.
User& controlUser(Context& ctx, std::optional<qint64> id) {
    if (!id)
        throw ApiError(400, QStringLiteral("userId is required"));
    User* user = ctx.broker.users.find(*id);
    if (!user)
        throw ApiError(404, QStringLiteral("User not found"));
    return *user;
}

Reply kycDocuments(Context& ctx) {
    const User& user = controlUser(ctx, ctx.queryInteger("userId"));
    return Reply::ok(ctx.broker.kyc.documentsOf(user.id));
}

Reply setKycStatus(Context& ctx) {
    User& user = controlUser(ctx, optInteger(ctx.body, QStringLiteral("userId")));
    // The level is passed as a raw JSON value, which is undefined when the body has none.
    ctx.broker.kyc.setStatus(user, requireText(ctx.body, QStringLiteral("status")),
                             ctx.body.value(QStringLiteral("level")));
    return Reply::ok(ctx.broker.kyc.statusOf(user));
}

} // namespace

void registerKycRoutes(SimServer& server) {
    using A = SimServer::Access;
    server.route("GET", "/kyc/status", A::user, kycStatus);
    server.route("POST", "/kyc/submit", A::user, kycSubmit);
    // Decided once, at registration: with control switched off these two paths are not registered.
    if (server.config().control) {
        server.control("GET", "/kyc/documents", kycDocuments);
        server.control("POST", "/kyc", setKycStatus);
    }
}

} // namespace sim
