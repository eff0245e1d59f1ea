#pragma once

#include "common/result.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

// Our one wrapping of the engine's C interface: texts it answers are copied and released at
// once, errors become values, and a service id is closed exactly once.
namespace qm::packetry {

// Copies a text the engine answered and releases the engine's copy; none for null.
std::optional<QString> takeEngineText(char* text);

// Null: success. Otherwise the error "`prefix`: text", the engine's text released.
Result<void> checkReduzovidiError(char* text, QStringView prefix);

// A created engine service. Dropping one that is still open closes it, so no path leaves a
// service behind (a failed start, a replaced service).
class EngineService {
public:
    EngineService() = default;
    explicit EngineService(std::int64_t id) : m_id(id) {}
    EngineService(EngineService&& other) noexcept : m_id(std::exchange(other.m_id, 0)) {}
    EngineService& operator=(EngineService&& other) noexcept;
    EngineService(const EngineService&) = delete;
    EngineService& operator=(const EngineService&) = delete;
    ~EngineService();

    std::int64_t id() const { return m_id; }
    explicit operator bool() const { return m_id != 0; }

    Result<void> start() const;
    // Closes and forgets the id, whatever the engine answers.
    Result<void> close();
    bool needsWifiState() const;
    void pause() const;
    void wake() const;

private:
    std::int64_t m_id = 0;
};

}  // namespace qm::packetry
