/*
 * Asks the transport for the server list, giving it a reader that builds Server values from
 * "servers".
 */
#include "app/service/server_api.h"

namespace qm {

QCoro::Task<Result<ApiResponse<QList<Server>>>> ServerApi::list() {
    return m_transport.sendRequest<QList<Server>>(QStringLiteral("/public/server"),
                                                  listReader<Server>(QStringLiteral("servers"), &Server::fromJson), QStringLiteral("GET"));
}

}  // namespace qm
