#ifndef QM_VELTRAX_H
#define QM_VELTRAX_H

/* The tunnel engine's C interface. Texts are NUL-terminated UTF-8. Texts passed in are borrowed
 * for the call; every non-null text the engine answers belongs to the caller, who releases it
 * with FreeString. Texts the engine passes to callbacks stay the engine's. */

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VELTRAX_EXPORT __attribute__((visibility("default")))

/* What the engine asks of its host. Any function pointer may be null. The structure must stay
 * alive and in place from NewService until ServiceClose of that service has returned. */
typedef struct PlatformInterface {
    int32_t underNetworkExtension;
    int32_t includeAllNetworks;
    int32_t useProcFS;
    int32_t usePlatformAutoDetectInterfaceControl;
    void (*writeLog)(const char* message);
    int32_t (*findConnectionOwner)(int32_t ipProtocol, const char* sourceAddress, int32_t sourcePort,
                                   const char* destinationAddress, int32_t destinationPort);
    const char* (*packageNameByUid)(int32_t uid);
    int32_t (*uidByPackageName)(const char* packageName);
    int32_t (*startInterfaceMonitor)(int64_t serviceId);
    int32_t (*stopInterfaceMonitor)(int64_t serviceId);
    int32_t (*autoDetectInterfaceControl)(int32_t socketFd);
    void (*sendNotification)(const char* notification);
    const char* (*readWifiState)(void);
    void (*clearDnsCache)(void);
    const char* (*getInterfaces)(void);
} PlatformInterface;

/* Forgets the last error. */
VELTRAX_EXPORT void ClearServiceError(void);

/* Sets the engine's directories; the working directory is created when missing. `flags` and
 * `reserved` must be 0. Null, or an error text. */
VELTRAX_EXPORT char* Setup(const char* basePath, const char* workingPath, const char* tempPath, int32_t flags,
                           int32_t reserved);

/* Sends the engine's standard error to `path` (appended, created mode 0600). Null, or an error text. */
VELTRAX_EXPORT char* RedirectStderr(const char* path);

/* Non-zero keeps the engine's memory use low, as a constrained extension process must. */
VELTRAX_EXPORT void SetMemoryLimit(int32_t enabled);

/* Derives the tunnel options (a JSON object text) from the configuration's tun inbound into
 * `*options`; route lists are included when `includeRoutes` is non-zero. A configuration without
 * a tun inbound leaves `*options` null. Null, or an error text. */
VELTRAX_EXPORT char* GetTunnelOptions(const char* config, int32_t includeRoutes, char** options);

/* A service for `config` on the tunnel descriptor `tunFd`, calling back through `platform`.
 * Answers its id (1 or more), or 0 with the reason in ReduzovidiGetLastError. */
VELTRAX_EXPORT int64_t NewService(const char* config, int32_t tunFd, PlatformInterface* platform);

/* The last failure's text, or null. */
VELTRAX_EXPORT char* ReduzovidiGetLastError(void);

VELTRAX_EXPORT char* ServiceStart(int64_t serviceId);
/* Stops and forgets the service; no callback of it runs after this returns. */
VELTRAX_EXPORT char* ServiceClose(int64_t serviceId);
VELTRAX_EXPORT bool ServiceNeedWIFIState(int64_t serviceId);
VELTRAX_EXPORT void ServicePause(int64_t serviceId);
VELTRAX_EXPORT void ServiceWake(int64_t serviceId);

/* The platform's default interface: an empty name and index -1 when there is none. */
VELTRAX_EXPORT void ReduzovidiUpdateDefaultInterface(int64_t serviceId, const char* name, int32_t index,
                                                     bool expensive, bool constrained);

VELTRAX_EXPORT void FreeString(char* text);

#ifdef __cplusplus
}
#endif

#endif
