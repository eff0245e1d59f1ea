#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <map>

namespace qm::test {

// One picture of the road: which screen, in which language, look and window size.
struct Frame {
    QString screen;
    QString language;
    QString theme;
    QSize size;

    QString name() const;   // for the file it is kept in
    QString label() const;  // for the report
};

// The rules every frame keeps, checked against the driver's look-over of it. Findings are
// gathered over the whole road, so one run reports every screen that breaks a rule.
class FrameChecks {
public:
    void check(const Frame& frame, const nlohmann::ordered_json& audit);
    void fail(const Frame& frame, const QString& what);
    const QStringList& findings() const { return m_findings; }

private:
    void checkPrimaryColour(const Frame& frame, const nlohmann::ordered_json& buttons);
    void checkHeaderActions(const Frame& frame, const nlohmann::ordered_json& headers);

    QStringList m_findings;
    // The primary fill of each look, and the screen it was first seen on.
    std::map<QString, std::pair<QString, QString>> m_primary;
    // Where the header's actions stand for a language and window size, and on which tab first.
    std::map<QString, std::pair<QRect, QString>> m_actions;
};

}  // namespace qm::test
