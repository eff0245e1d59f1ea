#pragma once

#include "common/json.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

// What the rule-set helper reads from outside: entries of the engine configuration, the saved
// addresses and the answers of a download.
namespace qm {

// A rule set's file name and the address it is downloaded from.
struct RuleSetUrl {
    QString fileName;
    QString url;
    friend bool operator==(const RuleSetUrl&, const RuleSetUrl&) = default;
};
// In the order the configuration names them; a name appears once.
using RuleSetUrls = QList<RuleSetUrl>;
// Sets the name's address, keeping its place when it is already there.
void putRuleSetUrl(RuleSetUrls& urls, const QString& fileName, const QString& url);
// The saved addresses: a JSON object of file name to address; entries that are not two
// texts are dropped.
RuleSetUrls readRuleSetUrls(QByteArrayView json);

// A name that can only ever mean a file directly inside the rule-set directory: ends in
// ".srs", and holds no path separator, "..", NUL or other control character.
bool isValidRuleSetFileName(const QString& name);
// The file name of a rule-set entry: the decoded last path segment of its "url", when valid.
std::optional<QString> ruleSetFileName(const Json& entry);

// At least four bytes, the first three "SRS".
bool startsAsRuleSet(QByteArrayView bytes);
// More than one entity tag: the header came more than once, and the client joined them with
// commas (commas inside a quoted tag do not count).
bool holdsSeveralEtags(QByteArrayView value);

}  // namespace qm
