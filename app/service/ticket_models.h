#pragma once

#include "common/json.h"
#include "common/result.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

// Support tickets and the notices the service publishes.
namespace qm {

struct TicketResponse {
    QString from = QStringLiteral("user");
    std::int64_t time = 0;
    QString txt;

    static Result<TicketResponse> fromJson(const Json& json);
    Json toJson() const;
};

struct SupportTicket {
    std::int64_t id = 0;
    QString userId;
    QString subject;
    QString content;
    QString status = QStringLiteral("open");
    // None when the service sent something that is no list at all; written as [].
    std::optional<QList<TicketResponse>> responses;
    std::int64_t createdAt = 0;
    std::int64_t updatedAt = 0;

    static Result<SupportTicket> fromJson(const Json& json);
    Json toJson() const;
};

Json ticketCreateRequest(const QString& subject, const QString& content);
Json ticketReplyRequest(const QString& text);

struct Notice {
    QString id;
    QString title;
    QString content;
    QString status = QStringLiteral("published");
    std::int64_t created = 0;
    std::optional<std::int64_t> updated;
    bool read = false;

    // Lenient: every key has its fall-back.
    static Notice fromJson(const Json& json);
    Notice copyMarkedRead() const;
    bool operator==(const Notice&) const = default;
};

}  // namespace qm
